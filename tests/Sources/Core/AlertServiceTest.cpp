// The engines' alerts before the alerts' library installs its service: nothing shows
// and every caller still hears back.

#include "Sources/Core/VQX3AlertService.h"

#include "Platform/Foundation/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(AlertService, WithoutAServiceNothingShowsAndEveryHandlerHearsThatItDidNot) {
    ASSERT_FALSE(VQX3AlertService::isInstalled());
    auto& alerts = VQX3AlertService::shared();
    QList<qint64> answers;
    const auto answer = [&](qint64 index) { answers << index; };
    alerts.showAlertWithTitle(QStringLiteral("Title"), QStringLiteral("Message"), QString(), answer);
    alerts.showAlertWithMessage(QStringLiteral("Message"), VQX3AlertImageType::Error, {QStringLiteral("OK")}, QString(),
                                answer);
    alerts.handleError(Error(QStringLiteral("test"), 1), answer);
    alerts.showAlertWithTitle(QStringLiteral("No handler"));
    EXPECT_FALSE(alerts.showProgressAlertWithTitle(QString(), QStringLiteral("Working..."), false));
    EXPECT_TRUE(answers.isEmpty()) << "answered later, never from inside the call";
    ASSERT_TRUE(TestSupport::runUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, QList<qint64>(3, VQX3AlertService::NotShownIndex));

    EXPECT_EQ(VQX3AlertService::titleForButtonType(VQX3AlertButtonType::Dismiss), QStringLiteral("Dismiss"));
    EXPECT_EQ(VQX3AlertService::titleForButtonType(VQX3AlertButtonType(7)), QString());
}
