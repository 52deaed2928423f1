#include "Sources/Core/VQX3RichObjectsDescriptions.h"

#include "Platform/Foundation/CocoaFormat.h"

#include <QNetworkRequest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace VQX3RichObjectsDescriptions;

TEST(VQX3RichObjectsDescriptionsTest, RequestsShowOnlyTheirAddressWithQueryValuesMasked) {
    const struct {
        const char* url;
        const char* logged;
    } cases[] = {
        {"https://portal.example.com/api/v1/meetings", "https://portal.example.com/api/v1/meetings"},
        {"https://portal.example.com:8443/join?MeetingPasscode=1234&CorrelationToken=abc&session_id=",
         "https://portal.example.com:8443/join?MeetingPasscode=*****&CorrelationToken=*****&session_id=*****"},
        {"https://bob:secret@idp.example.com/cb?code=xyz#access_token=t",
         "https://idp.example.com/cb?code=*****#*****"},
        {"vornu:config?https://prov.example.com/cfg.xml&reset", "vornu:config?*****&*****"},
        {"https://a.example.com/p?&x=1", "https://a.example.com/p?&x=*****"},
    };
    for (const auto& c : cases) {
        QNetworkRequest request{QUrl(QString::fromUtf8(c.url))};
        request.setRawHeader("Authorization", "Bearer secret");
        EXPECT_EQ(requestDescription(request), QStringLiteral("{ URL='%1' }").arg(QString::fromUtf8(c.logged)))
            << c.url;
    }
    EXPECT_EQ(responseDescription(QUrl("https://h.example.com/r?token=t")),
              "{ URL='https://h.example.com/r?token=*****' }");
    EXPECT_EQ(requestDescription(QNetworkRequest()), "{ URL='(null)' }");
}

TEST(VQX3RichObjectsDescriptionsTest, TaskShowsItsOwnTextOrAMissingObject) {
    const QString request = requestDescription(QNetworkRequest(QUrl("https://mail.example.com/ews")));
    EXPECT_EQ(cocoaFormat("Task: %@", taskDescription(request + " ")), "Task: " + request + " ");
    EXPECT_EQ(cocoaFormat("Task: %@", taskDescription(QString())), "Task: (null)");
}
