#pragma once

// The sign-in window as a person meets it again after a sign-out: whether it asks with
// a given header, its fields by name, and typing into one in place of what it holds.

#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginViews.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace SignInWindowSteps {

inline VQX3LoginConfigurationWindowController* window(const VQX3AppDelegate& app) {
    return app.windowManager()->signInWindows().loginWindowController();
}

inline bool asks(const VQX3AppDelegate& app, const QString& header) {
    return TestSupport::runUntil([&] {
        auto* shown = window(app);
        return shown && shown->isVisible() && shown->loginHeaderView()->labelTextField()->text() == header;
    });
}

inline QLineEdit* field(const VQX3AppDelegate& app, const QString& name) {
    return window(app)->contentContainerView()->findChild<QLineEdit*>(name);
}

inline void type(QLineEdit* field, const QString& text) {
    ASSERT_TRUE(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace SignInWindowSteps
