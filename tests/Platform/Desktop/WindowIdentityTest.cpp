#include "Platform/Desktop/WindowIdentity.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

TEST(WindowIdentityTest, TheIconIsMadeOnceTheFirstWindowIsShownAndEveryWindowHasIt) {
    QGuiApplication::setWindowIcon(QIcon());
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    const QIcon icon(pixmap);
    int made = 0;
    WindowIdentity::install(QStringLiteral("com.lorimel.identity-test"), [&] {
        ++made;
        return icon;
    });
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("com.lorimel.identity-test"));

    // A window made but not shown makes no icon.
    QWidget early;
    early.winId();
    TestSupport::processEvents();
    EXPECT_EQ(made, 0);

    QWidget first;
    first.show();
    // The first window is shown without waiting for the icon...
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(QGuiApplication::windowIcon().isNull());
    // ...which comes on the event loop's next turn, for every window, those made earlier too.
    ASSERT_TRUE(TestSupport::runUntil([&] { return made == 1; }));
    const QImage expected = pixmap.toImage();
    for (QWidget* window : {&first, &early}) {
        EXPECT_EQ(window->windowIcon().pixmap(16).toImage(), expected);
        ASSERT_TRUE(window->windowHandle());
        EXPECT_EQ(window->windowHandle()->icon().pixmap(16).toImage(), expected);
    }

    // Later windows have it without the icon being made again.
    QWidget second;
    second.show();
    TestSupport::processEvents();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(second.windowIcon().pixmap(16).toImage(), expected);

    QGuiApplication::setWindowIcon(QIcon());
    QGuiApplication::setDesktopFileName(QString());
}
