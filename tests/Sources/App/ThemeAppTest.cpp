// The launched program in the light and the dark theme and with a larger system font:
// the main window, the messaging window and the settings window take their colours
// from the table the palette chooses and their text sizes from the application font.
// With LORIMEL_GRAB_DIR set, each window is saved there to look at. The lists' rows and
// the settings window's categories grow with the font, so that no text in them is cut.

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/CallHistory/VQX3CallLogRowView.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsListViewController.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/ContactsUI/VQX3ContactListTableView.h"
#include "Sources/ContactsUI/VQX3ContactsListViewController.h"
#include "Sources/ContactsUI/VQX3ContactsTableViewBaseDataProvider.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/MeetingsUI/VQX3MeetingsListModel.h"
#include "Sources/MeetingsUI/VQX3MeetingsViewController.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"
#include "Sources/Settings/VQX3ConfigurationMenuTableView.h"
#include "Sources/Settings/VQX3ConfigurationViewController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3MenuTableCells.h"
#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The colour most of the picture has: the window's ground.
QColor groundOf(const QImage& image) {
    // One fixed format makes equal colours equal as keys: the alpha byte is the same for every
    // pixel, whatever the grabbed picture used.
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    // Every second pixel of every second row is enough for a majority and costs a quarter of the
    // work: a picture of 520 by 720 gives 260 times 360, or 93600 samples.
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) {
            ++counts[picture.pixel(x, y)];
        }
    }
    QRgb ground = 0;
    // Starting below zero lets the first colour win at once. On a tie the one met first stays, and
    // a hash has no fixed order; a picture without pixels gives black.
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    return QColor::fromRgb(ground);
}

// Does nothing unless the variable names a folder. The folder has to exist already, as it is not
// created here.
void save(QWidget* window, const QString& name) {
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        window->grab().save(QDir(folder).filePath(name));
    }
}

// The three windows in one look; the palette and the font are the application's for the
// launch and restored at the end.
void lookAt(const char* name, bool dark, double points) {
    using VQX3ColorExtension::Appearance;
    // The palette found at the start serves both as the light theme and as what is restored, so
    // this relies on the application starting with a light one.
    const QPalette light = QApplication::palette();
    const QFont font = QApplication::font();
    QApplication::setPalette(dark ? TestSupport::darkPalette() : light);
    QFont applicationFont = font;
    // Zero points means that the size stays as it is; a point size has to be greater than zero to
    // be set.
    if (points > 0) {
        applicationFont.setPointSizeF(points);
    }
    QApplication::setFont(applicationFont);
    const Appearance expected = dark ? Appearance::Dark : Appearance::Light;
    // The guard is set up before the first assertion, since a failed ASSERT returns from the
    // function at once and would otherwise leave the changed look to the tests that follow.
    const auto restore = qScopeGuard([&] {
        QApplication::setPalette(light);
        QApplication::setFont(font);
    });

    std::shared_ptr<VQX3AppDelegate> app;
    // A fatal failure inside the launch returns only from the launch. The wrapper stops this
    // function too, so that an app that was not set is not used below.
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    // Guards run in reverse order, so the signed-in run ends first and the palette and font are
    // put back only after it.
    const auto end = qScopeGuard([&] { DemoClientLaunch::endSignedInRun(app); });
    auto main = app->windowManager()->mainWindowController();
    ASSERT_TRUE(main);
    QWidget* mainWindow = main->mainWindow();
    mainWindow->resize(520, 720);
    TestSupport::processEvents();
    // The check goes from the window's picture to its most frequent colour and from there to light
    // or dark. It tests what was really painted, not which palette was set.
    EXPECT_EQ(VQX3ColorExtension::appearanceForWindowColor(groundOf(mainWindow->grab().toImage())), expected);
    save(mainWindow, QStringLiteral("theme-main-%1.png").arg(QLatin1String(name)));

    auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    auto messaging = connection ? connection->messagingManager() : nullptr;
    ASSERT_TRUE(messaging);
    // A conversation is started only once messaging has loaded; the wait allows for the sign-in
    // still being at work.
    ASSERT_TRUE(TestSupport::runUntil([&] { return messaging->state() == VQX3MessagingManagerState::Loaded; }, 10000));
    messaging->startMessagingForProviderType(0, {QStringLiteral("bob@demo.lorimel.test")}, {}, QString(), false,
                                             QString(), QUrl(), true);
    std::shared_ptr<VQX3QIBWindowController> conversations;
    // The controller is looked up anew in each round and kept in the outer variable, so that the
    // lines after the wait use the one that met all the conditions: right type, a conversation in
    // it, and its window visible.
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
    // The controller is checked for null in each round, because it need not be there as soon as
    // the window has been asked for.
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

// The font is looked up at each call, so this has to be called after the application font is set;
// a value taken earlier would describe the old size.
int lineHeight(const char* sizeKey) {
    return QFontMetrics(
               VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QString::fromLatin1(sizeKey)))
        .height();
}

// The main window's meetings, history and contacts and the settings window's categories,
// at the default font or at a larger one: every row is tall enough for the lines it
// draws with the layout's padding about them, and no category's title is cut.
void rowsHoldTheirTexts(const char* name, double points) {
    // The palette is left alone here, as only sizes are checked.
    const QFont font = QApplication::font();
    QFont applicationFont = font;
    if (points > 0) {
        applicationFont.setPointSizeF(points);
    }
    QApplication::setFont(applicationFont);
    const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
    // Builds one picture name for each list and font, such as rows-meetings-14pt.png, so that the
    // runs do not overwrite each other's pictures.
    const auto file = [&](const char* what) {
        return QStringLiteral("rows-%1-%2.png").arg(QLatin1String(what), QLatin1String(name));
    };

    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    const auto end = qScopeGuard([&] { DemoClientLaunch::endSignedInRun(app); });
    // The tabs and lists used below are reached through the full-mode controller. If the launch
    // gave another kind, the cast is null and the test stops at the assertion.
    auto main =
        std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
    ASSERT_TRUE(main);
    QWidget* mainWindow = main->mainWindow();
    mainWindow->resize(520, 720);

    // Meetings: the title in the large size over the participants, 12 pixels above and
    // below at the layout's size.
    main->calendarTabClicked();
    // The view is searched for in each round, as it may not exist right after the click. Waiting
    // for at least one row matters too: with none, the loop below would pass without checking
    // anything.
    VQX3MeetingsViewController* meetings = nullptr;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            meetings = mainWindow->findChild<VQX3MeetingsViewController*>();
            return meetings && meetings->isVisible() && meetings->model()->rowCount() > 0;
        },
        30000));
    TestSupport::processEvents();
    // The least height is computed from the same fonts at their present size, not written down as
    // a number. With lines of 20 and 17 pixels, for example, a row needs 20 + 17 + 24 = 61.
    const int meetingText = QFontMetrics(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                                        QStringLiteral("VQX3DefaultLargeFontSize")))
                                .height() +
                            QFontMetrics(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                                        QStringLiteral("VQX3DefaultFontSize")))
                                .height();
    for (int row = 0; row < meetings->model()->rowCount(); ++row) {
        const QRect rect = meetings->tableView()->visualRect(meetings->model()->index(row));
        EXPECT_GE(rect.height(), meetingText + 24) << "meeting row " << row;
    }
    save(mainWindow, file("meetings"));

    // History: the name over the time, each label as tall as its font's line.
    QTest::mouseClick(main->tabBarViewController()->historyButton(), Qt::LeftButton);
    // A list controller of another type gives null here, which the assertion below catches before
    // its view is used.
    auto* history = qobject_cast<VQX3CallLogsListViewController*>(main->callLogs().callLogsListViewController());
    ASSERT_TRUE(history && history->listView());
    // The rows arrive some time after the tab is shown. Without this wait the loops could run over
    // an empty list and prove nothing.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !history->listView()->rows().isEmpty(); }, 10000));
    TestSupport::processEvents();
    for (VQX3CallLogRowView* row : history->listView()->rows()) {
        // A row may lack one of the labels or hide it; such a label shows no text that could be
        // cut, so it is passed over.
        for (QLabel* label : {row->nameLabelView(), row->timeLabel()}) {
            if (label && label->isVisible()) {
                EXPECT_GE(label->height(), label->fontMetrics().height()) << label->text().toStdString();
            }
        }
    }
    save(mainWindow, file("history"));

    // Contacts: the name over the note, in two halves with 3 pixels outside them.
    QTest::mouseClick(main->tabBarViewController()->contactsButton(), Qt::LeftButton);
    auto* contacts = qobject_cast<VQX3ContactsListViewController*>(main->contactsListViewController());
    ASSERT_TRUE(contacts);
    auto* provider = contacts->dataProvider();
    // The provider also has rows without a contact, so its row count would be too high. The
    // comparison adds 1 for a row with a contact and 0 for any other.
    const auto contactRows = [&] {
        int count = 0;
        for (const auto& row : provider->rows()) {
            count += row.contact != nullptr;
        }
        return count;
    };
    ASSERT_TRUE(TestSupport::runUntil([&] { return contactRows() >= 3; }, 10000));
    TestSupport::processEvents();
    // Both halves of a row are equally tall, so the taller of the two lines decides. With lines of
    // 17 and 15 pixels, each half needs 17 + 3, and the row 40.
    const int contactLine = std::max(lineHeight("VQX3DefaultFontSize"), lineHeight("VQX3DefaultMediumFontSize"));
    for (int row = 0; row < provider->rowCount(); ++row) {
        // The same number addresses the provider's row and its index in the table, so the contact
        // tested here belongs to the rectangle measured below.
        if (provider->rows()[std::size_t(row)].contact) {
            const QRect rect = contacts->tableView()->visualRect(provider->index(row));
            EXPECT_GE(rect.height(), 2 * (contactLine + 3)) << "contact row " << row;
        }
    }
    save(mainWindow, file("contacts"));

    // The settings window's categories show their whole titles.
    app->windowManager()->showConfigurationWindow();
    ASSERT_TRUE(TestSupport::runUntil([&] {
        auto* settings = app->windowManager()->configurationWindowController();
        return settings && settings->window()->isVisible();
    }));
    QWidget* settings = app->windowManager()->configurationWindowController()->window();
    TestSupport::processEvents();
    auto configuration = app->windowManager()->configurationWindowController()->configurationViewController();
    ASSERT_TRUE(configuration && configuration->leftMenuTableView());
    const auto cells = configuration->leftMenuTableView()->findChildren<VQX3MenuTableCellView*>();
    // Without a cell the loop would check nothing and the test would still pass.
    ASSERT_FALSE(cells.isEmpty());
    for (VQX3MenuTableCellView* cell : cells) {
        VQX3TextLabel* label = cell->menuItemLabel();
        // A hidden cell need not have been laid out, and a cell without a title has nothing to
        // cut.
        if (!cell->isVisible() || label->text().isEmpty()) {
            continue;
        }
        // Three checks together show that a title is whole: the text fits the label's width, the
        // label draws the text itself and not a shortened form, and the line fits its height.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
        EXPECT_EQ(label->shownText(), label->text());
        EXPECT_GE(label->height(), label->fontMetrics().height()) << label->text().toStdString();
    }
    save(settings, file("settings"));
    // Closed here, while the run is still signed in; the guards end the run and restore the font
    // only after this.
    settings->close();
}

} // namespace

// Zero keeps the application font as it is; the first argument only names the saved pictures.
TEST(ThemeAppTest, TheListsRowsAndTheSettingsCategoriesHoldTheirTextsAtTheDefaultFont) {
    rowsHoldTheirTexts("default", 0);
}

TEST(ThemeAppTest, TheListsRowsAndTheSettingsCategoriesHoldTheirTextsAtA14PointFont) { rowsHoldTheirTexts("14pt", 14); }

TEST(ThemeAppTest, TheWindowsInTheLightTheme) { lookAt("light", false, 0); }

// Only the palette differs from the light run, so a failure in this test alone points to the
// choice of colours.
TEST(ThemeAppTest, TheWindowsInTheDarkTheme) { lookAt("dark", true, 0); }

// The larger font is combined with the dark palette to see that the two changes do not disturb
// each other. The name keeps its pictures apart from those of the plain dark run.
TEST(ThemeAppTest, TheWindowsInTheDarkThemeWithA14PointFont) { lookAt("dark-14pt", true, 14); }
