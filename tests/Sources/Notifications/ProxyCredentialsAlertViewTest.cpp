/*
 * Exercises the proxy credentials alert as a widget of its own, together with the name and
 * password view embedded in it. An error code selects message, emblem and colours; a press on the
 * main button locks the view in a progress state, and the next error unlocks it for another
 * attempt. The last test takes the embedded view alone and follows its clear buttons and change
 * reports as text comes and goes.
 */
#include "Platform/Foundation/Error.h"
#include "Sources/ConfigurationUI/VQX3CredentialAlertCustomView.h"
#include "Sources/Notifications/VQX3ProxyCredentialsAlertView.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Looks expected colours up by theme key, so a changed theme value does not break the tests.
static QColor proxyViewTheme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

TEST(ProxyCredentialsAlertViewTest, TheMessageEmblemAndFieldsFollowTheError) {
    using View = VQX3ProxyCredentialsAlertView;
    const QString prompt = QStringLiteral("Please enter your proxy server credentials");
    struct Case {
        // No value means no error has occurred yet. That differs from code 0, which is an error
        // with a text and emblem of its own.
        std::optional<qint64> code;
        QString server;
        QString message;
        bool emblem;
        bool redFields;
    };
    const QList<Case> cases{
        {std::nullopt, QString(), prompt, false, false},
        {std::nullopt, QStringLiteral("proxy.demo.lorimel.test"),
         QStringLiteral("Please enter your proxy server credentials for proxy.demo.lorimel.test"), false, false},
        {0, QString(), QStringLiteral("An unknown proxy error occured"), true, false},
        {1, QString(), QStringLiteral("Incorrect username or password for the proxy server."), true, true},
        {2, QString(),
         QStringLiteral("Proxy server is not currently available. If the problem persists, please contact your "
                        "support team."),
         true, false},
        {3, QString(),
         QStringLiteral("The proxy server sign in method is not supported. Please contact your support team."), false,
         false},
        // Any other code keeps the prompt.
        {7, QString(), prompt, true, false},
    };
    for (const Case& c : cases) {
        // The trace shows -1 for the cases without an error.
        SCOPED_TRACE(c.code ? *c.code : -1);
        const std::optional<Error> error =
            c.code ? std::optional<Error>(Error(QStringLiteral("VQX3ProxyErrorDomain"), *c.code)) : std::nullopt;
        // An empty but non-null password still gets its row; a null string would leave the row
        // out.
        auto* fields = new VQX3CredentialAlertCustomView(QStringLiteral("pat"), QStringLiteral(""));
        View view(error, c.server, QImage(), {VQX3AlertButtonModel(QStringLiteral("SIGN IN"), false, true)}, fields, {},
                  [](qint64) {});
        view.show();
        EXPECT_EQ(view.proxyMessageLabel()->text(), c.message);
        EXPECT_EQ(view.errorImageView()->isVisibleTo(&view), c.emblem);
        // Fails if the link shows for any code but 2, or with no error at all. For code 2 the
        // condition is false either way, so its visibility there is not checked.
        EXPECT_FALSE(view.infoButton()->isVisibleTo(&view) && c.code != 2) << "the settings link is for code 2 only";
        // Any error turns the message red, including codes 3 and 7, which differ from each other
        // in showing the emblem.
        EXPECT_EQ(view.proxyMessageLabel()->palette().color(QPalette::WindowText),
                  proxyViewTheme(c.code ? "VQX3PresenceRed" : "VQX3BlueGray"));
        // The field view on its own starts with a minimum of 170, so 148 shows that the alert
        // applies its own width.
        EXPECT_EQ(fields->usernameTextField()->minimumWidth(), 148);
        // Only code 1, the rejected login, tints the fields. The style sheet is searched for the
        // colour's #rrggbb name, so the rest of the sheet may change freely.
        EXPECT_TRUE(fields->usernameTextField()->styleSheet().contains(
            proxyViewTheme(c.redFields ? "VQX3ProxyCredentialsErrorFill" : "VQX3White").name()));
    }
}

TEST(ProxyCredentialsAlertViewTest, TheMainButtonShowsProgressUntilTheNextError) {
    auto* fields = new VQX3CredentialAlertCustomView(QStringLiteral("pat"), QStringLiteral("pw"));
    QList<qint64> pressed;
    VQX3ProxyCredentialsAlertView view(
        std::nullopt, QString(), QImage(),
        {VQX3AlertButtonModel(QStringLiteral("SIGN IN"), false, true), VQX3AlertButtonModel(QStringLiteral("CANCEL"))},
        fields, {}, [&](qint64 index) { pressed << index; });
    view.show();
    ASSERT_TRUE(view.progressAnimationButton());
    EXPECT_EQ(view.progressAnimationButton()->size(), QSize(108, 24));
    {
        // Drawn as a pill: its colour (the disabled one here) along its edge, nothing in
        // its corners.
        const QImage drawn = view.progressAnimationButton()->grab().toImage();
        // The point (54, 1) is the middle of the top edge of a 108 by 24 button. Using rgb()
        // leaves alpha out of the comparison.
        EXPECT_EQ(drawn.pixelColor(54, 1).rgb(), proxyViewTheme("VQX3MidGray").rgb());
        for (const QPoint corner : {QPoint(0, 0), QPoint(107, 0), QPoint(0, 23), QPoint(107, 23)}) {
            // A limit of 64 out of 255 tolerates smoothed edge pixels while still failing on a
            // filled corner.
            EXPECT_LT(drawn.pixelColor(corner).alpha(), 64) << corner.x() << "," << corner.y();
        }
    }
    EXPECT_FALSE(view.progressAnimationView()->isVisibleTo(&view));
    // Index 0 is SIGN IN. The handler here only records the index, so the progress state that
    // follows is the view's own doing and needs no answer from the caller.
    view.buttonClicked(0);
    EXPECT_EQ(pressed, QList<qint64>{0});
    EXPECT_TRUE(view.isInProgress());
    EXPECT_TRUE(view.progressAnimationView()->isVisibleTo(&view));
    EXPECT_EQ(view.progressAnimationButton()->title(), QStringLiteral("Signing in..."));
    EXPECT_FALSE(fields->usernameTextField()->isEnabled());
    EXPECT_FALSE(fields->passwordTextField()->isEnabled());
    // The lock covers all of the alert's buttons, not just the one pressed, so a second press
    // cannot start another attempt meanwhile.
    for (VQX3PlainButton* button : view.buttons()) {
        EXPECT_FALSE(button->isEnabled());
    }
    // An error is what ends the progress state: title and fields come back for a retry, and code 1
    // also changes the message and tints the fields.
    view.updateWithError(Error(QStringLiteral("VQX3ProxyErrorDomain"), 1));
    if (const QString folder = qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR"); !folder.isEmpty()) {
        // The picture is optional and checks nothing. The height is taken anew because the error
        // has replaced the message.
        view.resize(VQX3AlertView::AlertWidth, view.preferredHeight());
        view.grab().save(folder + QStringLiteral("/proxy-alert-retry.png"));
    }
    EXPECT_FALSE(view.isInProgress());
    EXPECT_EQ(view.progressAnimationButton()->title(), QStringLiteral("SIGN IN"));
    EXPECT_TRUE(fields->passwordTextField()->isEnabled());
    EXPECT_EQ(view.proxyMessageLabel()->text(), QStringLiteral("Incorrect username or password for the proxy server."));
    EXPECT_TRUE(
        fields->passwordTextField()->styleSheet().contains(proxyViewTheme("VQX3ProxyCredentialsErrorFill").name()));
}

TEST(CredentialAlertCustomViewTest, ClearButtonsFollowTheirFieldsAndReportEachChangeOnce) {
    // Braces are needed: with parentheses this line would declare a function. Two null strings
    // give a view without any rows.
    VQX3CredentialAlertCustomView none{QString(), QString()};
    EXPECT_TRUE(none.isFilled()) << "no rows count as filled";
    EXPECT_FALSE(none.usernameTextField());

    VQX3CredentialAlertCustomView view(QStringLiteral("pat"), QStringLiteral(""));
    int changes = 0;
    view.setValueChangeHandler([&] { ++changes; });
    view.show();
    EXPECT_EQ(view.textFieldMinWidth(), 170.0);
    // A clear button shows only while its field holds text, so "pat" has one and the empty
    // password does not.
    EXPECT_TRUE(view.clearUsernameButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.clearPasswordButton()->isVisibleTo(&view));
    EXPECT_EQ(view.clearUsernameButton()->toolTip(), QStringLiteral("Clear username"));
    EXPECT_EQ(view.clearPasswordButton()->toolTip(), QStringLiteral("Clear password"));
    // One empty row is enough to make the view unfilled, although the username has text.
    EXPECT_FALSE(view.isFilled());
    // Real key events are sent, so the change report is tested along the path that typing takes.
    QTest::keyClick(view.passwordTextField(), Qt::Key_X);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(view.clearPasswordButton()->isVisibleTo(&view));
    EXPECT_TRUE(view.isFilled());
    QTest::keyClick(view.passwordTextField(), Qt::Key_Backspace);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(view.clearPasswordButton()->isVisibleTo(&view));
    view.clearUsernameButton()->click();
    EXPECT_EQ(changes, 3) << "a clear is one change";
    EXPECT_TRUE(view.usernameTextField()->text().isEmpty());
    EXPECT_FALSE(view.clearUsernameButton()->isVisibleTo(&view));
    // The width is passed as a double and applied to both fields as whole pixels.
    view.updateTextFieldMinWidth(150.0);
    EXPECT_EQ(view.usernameTextField()->minimumWidth(), 150);
    EXPECT_EQ(view.passwordTextField()->minimumWidth(), 150);
}
