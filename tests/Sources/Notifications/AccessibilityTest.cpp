#include "Platform/Foundation/CocoaFormat.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Notifications/VQX3ErrorNotificationView.h"

#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

QString spokenName(QWidget* widget) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(QAccessible::Name) : QString();
}

} // namespace

TEST(NotificationsAccessibility, AlertButtonsReadTheirTitlesAndAreFoundByIdentifier) {
    VQX3BaseWindow window;
    window.setObjectName(VQX3MainWindowIdentifier);
    window.resize(480, 320);
    window.show();
    auto alert = VQX3AlertHandler::sharedInstance().showAlertWithTitle(
        "Connection problem", "The phone service could not be reached.", QStringList{"Retry", "Dismiss"},
        VQX3MainWindowIdentifier, "", [](qint64, bool) {}, [](qint64) {});
    ASSERT_TRUE(alert->isShown());
    VQX3AlertView* panel = alert->panel();
    ASSERT_EQ(panel->buttons().size(), 2);
    for (const QString& title : {QStringLiteral("Retry"), QStringLiteral("Dismiss")}) {
        SCOPED_TRACE(title.toStdString());
        const QString identifier = cocoaFormat(VQX3AutomationAlertViewIdentifierFormat, title);
        auto* pressed = panel->findChild<QPushButton*>(identifier);
        ASSERT_TRUE(pressed);
        EXPECT_EQ(spokenName(pressed), title);
        EXPECT_EQ(pressed->accessibleDescription(), "Button Alert");
        auto* button = panel->findChild<VQX3PlainButton*>(identifier);
        ASSERT_TRUE(button);
        EXPECT_EQ(spokenName(button), title);
    }
    // The check box reads its title, the texts read themselves.
    ASSERT_TRUE(panel->checkboxButton());
    EXPECT_EQ(spokenName(panel->checkboxButton()), "Don't show me this again");
    QStringList texts;
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << spokenName(label);
        }
    }
    EXPECT_TRUE(texts.contains("Connection problem")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("The phone service could not be reached.")) << texts.join("|").toStdString();
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
}

TEST(NotificationsAccessibility, ErrorListRowsReadTheirEntriesAndHaveIdentifiers) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    center.addNotification(13);
    center.addNotification(22);
    VQX3ErrorCenterViewController list(VQX3AlertHandler::sharedInstance(), VQX3ErrorCenter::sharedInstance());
    list.reloadData();
    ASSERT_EQ(list.numberOfRows(), 2);
    QSet<QString> identifiers;
    for (int row = 0; row < list.numberOfRows(); ++row) {
        VQX3ErrorNotificationView* view = list.rowViewAtRow(row);
        ASSERT_TRUE(view);
        const QString shown = view->descriptionTextField()->text();
        SCOPED_TRACE(shown.toStdString());
        // The row reads the entry as plain text, without the markup it is drawn with.
        const QString name = spokenName(view);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(name, QTextDocumentFragment::fromHtml(shown).toPlainText().simplified());
        EXPECT_EQ(view->objectName(), cocoaFormat(VQX3AutomationErrorCenterRowViewIdentifierFormat,
                                                  list.errorNotificationAtRow(row)->type()));
        EXPECT_EQ(list.findChild<VQX3ErrorNotificationView*>(view->objectName()), view);
        identifiers.insert(view->objectName());
    }
    EXPECT_EQ(identifiers.size(), 2);
}
