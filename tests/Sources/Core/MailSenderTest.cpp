/*
 * Sends mail through the desktop's own xdg tools into a small mail program made by the test. SetUp
 * writes a shell script that stores its first argument in a file and makes it the mailto handler;
 * the tests then read the link back and compare its parts with the message. The sender answers
 * later through completions, so answerOf() runs the main loop until the answer is there.
 */
#include "Sources/Core/VQX3MailMessage.h"
#include "Sources/Core/VQX3MailSender.h"

#include "support/LaunchTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// A mail program of the test's own: it writes the link it was started with to a file.
class MailSenderTest : public testing::Test {
protected:
    void SetUp() override {
        LaunchTestSupport::useGenericDesktop();
        // The xdg tools honour BROWSER, which could draw the link away from the test's handler.
        qunsetenv("BROWSER");
        // xdg-open hands links to scheme handlers only inside a graphical session.
        m_display = qgetenv("DISPLAY");
        if (m_display.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            qputenv("DISPLAY", ":lorimel-test");
        }
        const QString home = TestSupport::homeDirectory();
        received = home + QStringLiteral("/received.txt");
        const QString script = home + QStringLiteral("/mailer.sh");
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // arg() fills only %1, so the %s is left for the shell. printf '%s' writes the link as it
        // is, with no newline added and no escapes interpreted.
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(received).toUtf8());
        file.close();
        // The desktop entry starts the script directly, so it needs the execute bit.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        LaunchTestSupport::installApplication(QStringLiteral("testmail.desktop"), {"mailto"},
                                              script + QStringLiteral(" %u"));
        // Being able to open mailto links is not enough; the entry also has to be the default,
        // which is what the sender's lookup reports.
        QProcess::execute(QStringLiteral("xdg-mime"), {"default", "testmail.desktop", "x-scheme-handler/mailto"});
    }
    void TearDown() override {
        // Only a DISPLAY that was empty before is removed, so the value of a real session survives
        // the test.
        if (m_display.isEmpty()) {
            qunsetenv("DISPLAY");
        }
    }
    // Runs the sender's operation until it answers; it never answers inside the call.
    template <typename T>
    static T answerOf(const std::function<void(std::function<void(T)>)>& operation) {
        // The optional keeps "no answer yet" apart from answers such as false or an empty string.
        std::optional<T> result;
        operation([&result](T value) { result = value; });
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        // xdg-email is a chain of shell scripts; on a loaded machine it takes seconds.
        EXPECT_TRUE(TestSupport::runUntil([&] { return result.has_value(); }, 60000));
        // After a time-out the caller gets false or a null string; the expectation above has
        // already recorded the failure.
        return result.value_or(T());
    }
    static bool send(const std::shared_ptr<const VQX3MailMessage>& message) {
        // The type is named because it cannot be deduced from a generic lambda. The sender is a
        // temporary that is destroyed when this statement ends, before the answer comes, so a
        // pending operation must not depend on it.
        return answerOf<bool>([&](auto completion) { VQX3MailSender().sendMail(message, completion); });
    }
    static QString defaultMailAppName() {
        return answerOf<QString>([](auto completion) { VQX3MailSender().findDefaultMailAppName(completion); });
    }
    static bool isOutlookTheDefault() {
        return answerOf<bool>([](auto completion) { VQX3MailSender().isMicrosoftOfficeDefaultMailClient(completion); });
    }
    // A successful answer from the sender does not prove that the mail program has finished
    // writing, hence the wait. A missing file has size 0, and a new QFileInfo is made on each poll
    // because an existing one may keep a cached size.
    QUrl receivedLink() const {
        // xdg-email is a chain of shell scripts; on a loaded machine it takes seconds.
        TestSupport::runUntil([this] { return QFileInfo(received).size() > 0; }, 60000);
        return QUrl(LaunchTestSupport::readFile(received));
    }
    QString received;
    QByteArray m_display;
};

} // namespace

TEST_F(MailSenderTest, FieldsReachTheMailProgramUnchanged) {
    auto message = std::make_shared<VQX3MailMessage>();
    message->setTo(QStringLiteral("support@example.com"));
    message->setSubject(QStringLiteral("Crash report \"3.6\" isn't here"));
    // A shell that parsed this text again would act on the quotes, the ampersand, $(...) and the
    // backticks, so an unchanged body shows that none of them was interpreted on the way.
    message->setBody(QStringLiteral("line one\nline 'two' & $(rm -rf x) `x`"));
    ASSERT_TRUE(send(message));
    const QUrl link = receivedLink();
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), QStringLiteral("support@example.com"));
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), message->subject());
    // Line breaks in mailto links are written as CR LF, so the carriage returns are removed before
    // comparing.
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).remove(QLatin1Char('\r')), message->body());
}

TEST_F(MailSenderTest, ARecipientThatLooksLikeAnOptionStaysARecipient) {
    auto message = std::make_shared<VQX3MailMessage>();
    // xdg-email has an --attach option, so this recipient would turn into an attachment if it were
    // read as one. It has to end up in the link's path.
    message->setTo(QStringLiteral("--attach=/etc/passwd"));
    ASSERT_TRUE(send(message));
    const QUrl link = receivedLink();
    EXPECT_EQ(link.path(), QStringLiteral("--attach=/etc/passwd"));
    EXPECT_FALSE(QUrlQuery(link).hasQueryItem(QStringLiteral("attach")));
}

TEST_F(MailSenderTest, NoMessageAndAMissingAttachmentFail) {
    TestSupport::LogCapture log;
    // Even a null message is answered through the completion and not inside the call, as
    // answerOf() checks.
    EXPECT_FALSE(send(nullptr));
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3MailSender] Could not send message. Message object is nil")));
    auto message = std::make_shared<VQX3MailMessage>();
    message->setAttachment(TestSupport::homeDirectory() + QStringLiteral("/missing.zip"));
    EXPECT_FALSE(send(message));
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3MailSender] Failed to execute sendmail script: ")));
}

TEST_F(MailSenderTest, TheDefaultMailProgramIsNamedByItsDesktopEntry) {
    // The name is the entry's file name without its suffix: testmail.desktop gives "testmail".
    EXPECT_EQ(defaultMailAppName(), QStringLiteral("testmail"));
    EXPECT_FALSE(isOutlookTheDefault());
    LaunchTestSupport::installApplication(QStringLiteral("Microsoft Outlook.desktop"), {"mailto"});
    QProcess::execute(QStringLiteral("xdg-mime"), {"default", "Microsoft Outlook.desktop", "x-scheme-handler/mailto"});
    // The space comes back percent-encoded, so code that compares these names has to expect "%20".
    EXPECT_EQ(defaultMailAppName(), QStringLiteral("Microsoft%20Outlook"));
    EXPECT_TRUE(isOutlookTheDefault());
}
