// The launched program in the light and the dark theme and with a larger system font:
// the main window, the messaging window and the settings window take their colours
// from the table the palette chooses and their text sizes from the application font.
// With LORIMEL_GRAB_DIR set, each window is saved there to look at.

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// The colour most of the picture has: the window's ground.
QColor groundOf(const QImage& image) {
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) {
            ++counts[picture.pixel(x, y)];
        }
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    return QColor::fromRgb(ground);
}

void save(QWidget* window, const QString& name) {
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        window->grab().save(QDir(folder).filePath(name));
    }
}

// The three windows in one look; the palette and the font are the application's for the
// launch and restored at the end.
void lookAt(const char* name, bool dark, double points) {
    using VQX3ColorExtension::Appearance;
    const QPalette light = QApplication::palette();
    const QFont font = QApplication::font();
    QApplication::setPalette(dark ? TestSupport::darkPalette() : light);
    QFont applicationFont = font;
    if (points > 0) {
        applicationFont.setPointSizeF(points);
    }
    QApplication::setFont(applicationFont);
    const Appearance expected = dark ? Appearance::Dark : Appearance::Light;
    const auto restore = qScopeGuard([&] {
        QApplication::setPalette(light);
        QApplication::setFont(font);
    });

    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    const auto end = qScopeGuard([&] { DemoClientLaunch::endSignedInRun(app); });
    auto main = app->windowManager()->mainWindowController();
    ASSERT_TRUE(main);
    QWidget* mainWindow = main->mainWindow();
    mainWindow->resize(520, 720);
    TestSupport::processEvents();
    EXPECT_EQ(VQX3ColorExtension::appearanceForWindowColor(groundOf(mainWindow->grab().toImage())), expected);
    save(mainWindow, QStringLiteral("theme-main-%1.png").arg(QLatin1String(name)));

    auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    auto messaging = connection ? connection->messagingManager() : nullptr;
    ASSERT_TRUE(messaging);
    ASSERT_TRUE(TestSupport::runUntil([&] { return messaging->state() == VQX3MessagingManagerState::Loaded; }, 10000));
    messaging->startMessagingForProviderType(0, {QStringLiteral("bob@demo.lorimel.test")}, {}, QString(), false,
                                             QString(), QUrl(), true);
    std::shared_ptr<VQX3QIBWindowController> conversations;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            conversations = std::dynamic_pointer_cast<VQX3QIBWindowController>(
                app->windowManager()->conversationsWindowController());
            return conversations && conversations->messagingConversation() && conversations->window()->isVisible();
        },
        10000));
    TestSupport::processEvents();
    EXPECT_EQ(VQX3ColorExtension::appearanceForWindowColor(groundOf(conversations->window()->grab().toImage())),
              expected);
    save(conversations->window(), QStringLiteral("theme-messaging-%1.png").arg(QLatin1String(name)));

    app->windowManager()->showConfigurationWindow();
    ASSERT_TRUE(TestSupport::runUntil([&] {
        auto* settings = app->windowManager()->configurationWindowController();
        return settings && settings->window()->isVisible();
    }));
    QWidget* settings = app->windowManager()->configurationWindowController()->window();
    TestSupport::processEvents();
    EXPECT_EQ(VQX3ColorExtension::appearanceForWindowColor(groundOf(settings->grab().toImage())), expected);
    save(settings, QStringLiteral("theme-settings-%1.png").arg(QLatin1String(name)));
    settings->close();
}

} // namespace

TEST(ThemeAppTest, TheWindowsInTheLightTheme) { lookAt("light", false, 0); }

TEST(ThemeAppTest, TheWindowsInTheDarkTheme) { lookAt("dark", true, 0); }

TEST(ThemeAppTest, TheWindowsInTheDarkThemeWithA14PointFont) { lookAt("dark-14pt", true, 14); }
