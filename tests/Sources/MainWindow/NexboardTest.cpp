// The dashboard: its layouts per user in the local preferences, the screen that stacks
// the sections of the signed-in user's layout, the options that reorder, hide and
// reset them, and the user strip's presence badge.

#include "Sources/CallFeatures/CallFeaturesFixture.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3NexboardSettingsModel.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3NexboardSectionContainerView.h"
#include "Sources/MainWindow/VQX3NexboardSectionFooterButton.h"
#include "Sources/MainWindow/VQX3NexboardSectionHeaderView.h"
#include "Sources/MainWindow/VQX3NexboardSections.h"
#include "Sources/MainWindow/VQX3NexboardSettingsSectionRowView.h"
#include "Sources/MainWindow/VQX3NexboardSettingsStore.h"
#include "Sources/MainWindow/VQX3NexboardSettingsTableView.h"
#include "Sources/MainWindow/VQX3NexboardSettingsViewController.h"
#include "Sources/MainWindow/VQX3NexboardSettingsWindowController.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/MainWindow/VQX3PrukLoginButtonItemView.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The user's session over the test's default container at each ask.
VQX3MainWindowSession& nexboardUserSession() {
    static const auto session = TestSupport::defaultContainerMainWindowSession();
    return *session;
}

using Section = VQX3NexboardSectionModel;
using Layout = VQX3NexboardSettingsModel;

QList<qint64> typesOf(const Layout& layout) {
    QList<qint64> types;
    for (const auto& section : layout.sectionModels()) {
        types << section->sectionType();
    }
    return types;
}

QList<qint64> typesOf(const QList<VQX3NexboardSectionModelPtr>& sections) {
    QList<qint64> types;
    for (const auto& section : sections) {
        types << section->sectionType();
    }
    return types;
}

void grab(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

bool pressAccessibleAction(QWidget* widget, const QString& action) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face || face->object() != widget || !face->actionInterface()) {
        return false;
    }
    face->actionInterface()->doAction(action);
    return true;
}

// A section as the subsystems above the main window give one: three rows under the
// dashboard's header.
class TestSection : public QWidget {
public:
    TestSection(const VQX3NexboardSectionModelPtr& section, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("section-%1").arg(section->sectionType()));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        for (int row = 1; row <= 3; ++row) {
            auto* content = new QLabel(QStringLiteral("%1 item %2").arg(section->sectionType()).arg(row), this);
            content->setFixedHeight(VQX3NexboardViewController::ContentRowHeight);
            content->setIndent(12);
            column->addWidget(content);
        }
    }
};

// The meetings section: six meetings, three of them in the short list, so that its
// footer tells "3 more" or, with the full day shown, "3 less".
class TestMeetingsSection : public TestSection {
    Q_OBJECT
    Q_PROPERTY(qint64 footerCount READ footerCount NOTIFY footerCountChanged)
    Q_PROPERTY(int calendarScope READ calendarScope WRITE setCalendarScope)
public:
    TestMeetingsSection(const VQX3NexboardSectionModelPtr& section, QWidget* parent)
        : TestSection(section, parent), m_scope(int(section->calendarScope())) {}
    qint64 footerCount() const { return m_scope == Section::CalendarScopeAuto ? 3 : -3; }
    int calendarScope() const { return m_scope; }
    void setCalendarScope(int scope) {
        m_scope = scope;
        emit footerCountChanged();
    }
signals:
    void footerCountChanged();

private:
    int m_scope = 0;
};

// Switches of the main window the dashboard asks for.
class TabRecorder : public VQX3NexboardViewControllerDelegate {
public:
    QStringList calls;
    void switchToCalendarTab() override { calls << QStringLiteral("calendar"); }
    void switchToMessagingTab() override { calls << QStringLiteral("messaging"); }
    void switchToCallLogsTab() override { calls << QStringLiteral("history"); }
    void showNexboardCalendarFilter() override { calls << QStringLiteral("filter"); }
    void nexboardViewControllerDidOpenCallLogDetails() override { calls << QStringLiteral("details"); }
};

// The signed-in user "alice" of the call-features fixture, with the dashboard's
// sections installed; the provisioned values and the messaging answer are the test's.
class NexboardTest : public CallFeaturesTest {
protected:
    void SetUp() override {
        CallFeaturesTest::SetUp();
        for (qint64 type = 0; type <= 3; ++type) {
            VQX3NexboardSections::setSectionFactory(
                type,
                [](const VQX3NexboardSectionModelPtr& section, VQX3NexboardSectionHost*, QWidget* parent) -> QWidget* {
                    if (section->sectionType() == Section::MeetingsSection) {
                        return new TestMeetingsSection(section, parent);
                    }
                    return new TestSection(section, parent);
                });
        }
        VQX3CallEngineSettings::setConfigurationValueProvider([this](const QString& keyPath) -> QVariant {
            if (keyPath == QStringLiteral("conferenceConfiguration.showLorimelMeetingPanelInNxb")) {
                return showMeetingPanel;
            }
            return QVariant();
        });
        struct Messaging : VQX3MainWindowHosts::NeutralContactsAndDevices {
            explicit Messaging(const bool& enabled) : enabled(enabled) {}
            bool anyMessagingProviderEnabled() override { return enabled; }
            const bool& enabled;
        };
        VQX3MainWindowHosts::install(std::make_shared<Messaging>(messaging));
    }
    void TearDown() override {
        VQX3NexboardSections::reset();
        CallFeaturesTest::TearDown();
    }
    static QString configPath() { return VQX3FileManager().configurationFilePath(); }
    // The file as an outside reader of property lists sees it.
    static QJsonObject readConfigFromOutside() {
        QProcess reader;
        reader.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import json, plistlib, sys; print(json.dumps(plistlib.load(open(sys.argv[1], "
                                     "'rb')).get('nexboardSettings', {})))"),
                      configPath()});
        EXPECT_TRUE(reader.waitForFinished(10000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    }

    bool messaging = false;
    bool showMeetingPanel = true;
};

} // namespace

TEST(NexboardLayoutTest, LayoutsReadAndWriteEverySectionAndSkipWhatIsNotOne) {
    const QVariantMap stored = {
        {Layout::UserExtensionKey, QStringLiteral("alice")},
        {Layout::SectionModelsKey,
         QVariantList{
             QVariantMap{{Section::SectionTypeKey, 2}, {Section::EnabledKey, true}}, QStringLiteral("not a section"),
             QVariantMap{{Section::SectionTypeKey, 7}, {Section::EnabledKey, false}, {Section::CalendarScopeKey, 1}},
             QVariantMap{}}}};
    const Layout layout(stored);
    EXPECT_EQ(layout.userExtension(), QStringLiteral("alice"));
    ASSERT_EQ(typesOf(layout), (QList<qint64>{2, 7, 0})) << "the text is skipped, a missing type reads as 0";
    EXPECT_TRUE(layout.sectionModels().at(0)->enabled());
    EXPECT_FALSE(layout.sectionModels().at(2)->enabled()) << "a missing flag reads as NO";
    const QVariantList written = layout.dictionary().value(Layout::SectionModelsKey).toList();
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written.at(1).toMap(), (QVariantMap{{Section::SectionTypeKey, qint64(7)},
                                                  {Section::EnabledKey, false},
                                                  {Section::CalendarScopeKey, qint64(1)}}))
        << "an unknown type survives with all three keys";
    EXPECT_TRUE(Layout(QVariantMap{{Layout::SectionModelsKey, QStringLiteral("x")}}).sectionModels().isEmpty());
}

TEST(NexboardLayoutTest, TheDefaultsFollowTheModeAndWhatIsProvisioned) {
    using Mode = VQXLApplicationMode;
    struct Case {
        Mode mode;
        bool messaging, panel, cloud;
        QList<qint64> types;
        QList<bool> enabled;
    } cases[] = {
        {Mode::Full, false, false, false, {0, 2, 3}, {true, true, false}},
        {Mode::Full, true, true, false, {0, 2, 1, 3}, {true, true, true, true}},
        {Mode::NamedMeetingOnly, true, false, true, {0, 3, 2, 1}, {true, true, true, true}},
        {Mode::Guest, true, true, false, {0, 3, 2}, {true, true, true}},
    };
    for (const Case& c : cases) {
        const auto layout = Layout::defaultSettingsModelWithUserExtension(QStringLiteral("7001"),
                                                                          {c.mode, c.messaging, c.panel, c.cloud});
        EXPECT_EQ(typesOf(*layout), c.types) << "mode " << static_cast<int>(c.mode);
        QList<bool> enabled;
        for (const auto& section : layout->sectionModels()) {
            enabled << section->enabled();
        }
        EXPECT_EQ(enabled, c.enabled) << "mode " << static_cast<int>(c.mode);
        EXPECT_EQ(layout->userExtension(), QStringLiteral("7001"));
    }
}

TEST(NexboardLayoutTest, ReconcilingKeepsTheUsersOrderAndFollowsTheDefaultsSections) {
    Layout stored;
    stored.sectionModels() = {std::make_shared<Section>(2, false), std::make_shared<Section>(7, true),
                              std::make_shared<Section>(0, true, 1)};
    const auto defaults =
        Layout::defaultSettingsModelWithUserExtension(QString(), {VQXLApplicationMode::Full, false, true, false});
    stored.reconcileWithDefault(*defaults);
    EXPECT_EQ(typesOf(stored), (QList<qint64>{2, 0, 3}));
    EXPECT_FALSE(stored.sectionModels().at(0)->enabled()) << "the user's visibility stays";
    EXPECT_EQ(stored.sectionModels().at(1)->calendarScope(), 1) << "and the user's scope";

    // Messaging providers come and go: the messages section follows them.
    EXPECT_TRUE(stored.adjustToMessagingProviders(true));
    EXPECT_EQ(typesOf(stored), (QList<qint64>{2, 0, 3, 1}));
    EXPECT_FALSE(stored.adjustToMessagingProviders(true));
    EXPECT_TRUE(stored.adjustToMessagingProviders(false));
    EXPECT_EQ(typesOf(stored), (QList<qint64>{2, 0, 3}));
}

TEST(NexboardLayoutTest, TheFooterAndBadgeCountsReadAsTheirFormatsSay) {
    const VQX3NexboardBadgeCounterValueTransformer footer(QColor(), QStringLiteral("%lu more"),
                                                          QStringLiteral("%lu less"));
    const VQX3NexboardBadgeCounterValueTransformer positiveOnly(QColor(), QStringLiteral("%lu more"));
    const VQX3NexboardBadgeCounterValueTransformer badge{QColor(), QString()};
    EXPECT_EQ(footer.textColor(), QColor(Qt::black)) << "no colour is black";
    const struct {
        const VQX3NexboardBadgeCounterValueTransformer& transformer;
        qint64 value;
        QString text;
    } cases[] = {{footer, 4, QStringLiteral("4 more")},        {footer, -4, QStringLiteral("4 less")},
                 {positiveOnly, -4, QStringLiteral("4 more")}, {badge, 99, QStringLiteral("99")},
                 {badge, 150, QStringLiteral("99+")},          {badge, 0, QStringLiteral("0")}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.transformer.transformedValue(c.value), c.text) << c.value;
    }
}

TEST_F(NexboardTest, TwoUsersKeepTheirOwnLayoutsInThePreferencesFile) {
    // A user who never changed anything has no entry and gets the mode's default.
    auto alice = VQX3NexboardSettingsStore::settingsModelOfSignedInUser(nexboardUserSession());
    EXPECT_EQ(alice->userExtension(), QStringLiteral("alice"));
    EXPECT_EQ(typesOf(*alice), (QList<qint64>{0, 2, 3}));
    EXPECT_FALSE(VQX3NexboardSettingsStore::storedSettingsModel(nexboardUserSession(), QStringLiteral("alice")));

    std::swap(alice->sectionModels()[0], alice->sectionModels()[1]);
    int posted = 0;
    VQX3NexboardSettingsModelPtr postedLayout;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3NexboardSettingsDidChangeNotification, [&](const Notification& n) {
            ++posted;
            postedLayout = n.object.value<VQX3NexboardSettingsModelPtr>();
            EXPECT_TRUE(n.userInfo.value(QStringLiteral("me")).toBool());
        });
    ASSERT_TRUE(VQX3NexboardSettingsStore::saveSettingsModel(nexboardUserSession(), alice, QStringLiteral("me")));
    EXPECT_EQ(postedLayout, alice) << "the notification carries the saved layout";
    // Every holder gets the stored object itself and sees a change made in place.
    EXPECT_EQ(VQX3NexboardSettingsStore::storedSettingsModel(nexboardUserSession(), QStringLiteral("alice")), alice);
    EXPECT_EQ(VQX3NexboardSettingsStore::settingsModelOfSignedInUser(nexboardUserSession()), alice);

    VQX3NexboardSettingsStore::setUserExtensionProvider([] { return QStringLiteral("bob"); });
    auto bob = VQX3NexboardSettingsStore::settingsModelOfSignedInUser(nexboardUserSession());
    EXPECT_EQ(typesOf(*bob), (QList<qint64>{0, 2, 3})) << "another user starts from the default";
    bob->sectionModels().at(1)->setEnabled(false);
    ASSERT_TRUE(VQX3NexboardSettingsStore::saveSettingsModel(nexboardUserSession(), bob, QStringLiteral("me")));
    EXPECT_EQ(posted, 2);

    // Without an extension nothing is stored and nothing is told.
    EXPECT_FALSE(VQX3NexboardSettingsStore::saveSettingsModel(nexboardUserSession(), std::make_shared<Layout>(),
                                                              QStringLiteral("me")));
    EXPECT_EQ(posted, 2);

    const QJsonObject file = readConfigFromOutside();
    ASSERT_EQ(file.keys(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
    const auto sectionsOf = [&file](const QString& user) {
        QStringList sections;
        for (const QJsonValue& section :
             file.value(user).toObject().value(QStringLiteral("sectionModelsKey")).toArray()) {
            const QJsonObject s = section.toObject();
            sections << QStringLiteral("%1%2%3")
                            .arg(s.value(QStringLiteral("sectionTypeKey")).toInt())
                            .arg(s.value(QStringLiteral("enabledKey")).toBool() ? QStringLiteral("+")
                                                                                : QStringLiteral("-"))
                            .arg(s.value(QStringLiteral("calendarScopeKey")).toInt());
        }
        return sections;
    };
    EXPECT_EQ(file.value(QStringLiteral("alice")).toObject().value(QStringLiteral("userExtensionKey")).toString(),
              QStringLiteral("alice"));
    EXPECT_EQ(sectionsOf(QStringLiteral("alice")), (QStringList{"2+0", "0+0", "3+0"}));
    EXPECT_EQ(sectionsOf(QStringLiteral("bob")), (QStringList{"0+0", "2-0", "3+0"}));

    // Read again from the file, each user finds his own layout.
    VQX3NexboardSettingsStore::setUserExtensionProvider([] { return QStringLiteral("alice"); });
    EXPECT_EQ(typesOf(*VQX3NexboardSettingsStore::settingsModelOfSignedInUser(nexboardUserSession())),
              (QList<qint64>{2, 0, 3}));
}

TEST_F(NexboardTest, TheDashboardStacksTheShownSectionsAndTheFooterSwitchesTheMeetingsList) {
    messaging = true;
    TabRecorder tabs;
    QWidget window;
    window.resize(360, 620);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* dashboard =
        new VQX3NexboardViewController(TestSupport::defaultContainerMainWindowSession(), &tabs, nullptr, &window);
    column->addWidget(dashboard);
    window.show();
    EXPECT_EQ(typesOf(dashboard->shownSections()), (QList<qint64>{0, 2, 1, 3}));
    for (QWidget* view : dashboard->sectionViews()) {
        ASSERT_TRUE(view && view->isVisible());
    }
    QTest::qWait(50);
    grab(&window, QStringLiteral("nexboard-all-sections"));

    // Every section under its header: title and picture of its type.
    for (QWidget* view : dashboard->sectionViews()) {
        auto* container = qobject_cast<VQX3NexboardSectionContainerView*>(view);
        ASSERT_TRUE(container);
        const qint64 type = container->sectionModel()->sectionType();
        auto* header = container->headerView();
        EXPECT_EQ(header->sectionTitleButton()->buttonTitle(),
                  VQX3NexboardSectionHeaderView::titleForSectionType(type));
        EXPECT_FALSE(header->sectionTitleButton()->normalImage().isNull()) << type;
        EXPECT_EQ(header->chevronImageView()->isVisible(), type != Section::MyMeetingRoomSection) << type;
        EXPECT_EQ(container->footer() != nullptr, type == Section::MeetingsSection)
            << "only rows with a footer count get a footer";
    }
    auto* meetingsContainer = qobject_cast<VQX3NexboardSectionContainerView*>(dashboard->sectionViews().at(0));
    EXPECT_EQ(meetingsContainer->headerView()->sectionTitleButton()->buttonTitle(), QStringLiteral("Next Meetings"));

    // The headers open their tabs a moment later: the title button's own action, a click
    // anywhere on the header; the meeting room has no tab.
    ASSERT_TRUE(pressAccessibleAction(meetingsContainer->headerView()->sectionTitleButton(),
                                      QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(tabs.calls.isEmpty());
    ASSERT_TRUE(TestSupport::runUntil([&] { return tabs.calls == QStringList{QStringLiteral("calendar")}; }));
    auto* historyHeader =
        qobject_cast<VQX3NexboardSectionContainerView*>(dashboard->sectionViews().at(1))->headerView();
    QTest::mouseClick(historyHeader, Qt::LeftButton, {}, QPoint(historyHeader->width() - 4, 10));
    QTest::mouseClick(qobject_cast<VQX3NexboardSectionContainerView*>(dashboard->sectionViews().at(3))->headerView(),
                      Qt::LeftButton);
    auto* messagesHeader =
        qobject_cast<VQX3NexboardSectionContainerView*>(dashboard->sectionViews().at(2))->headerView();
    QTest::mouseClick(messagesHeader->sectionTitleButton(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return tabs.calls.size() == 3; }));
    TestSupport::processEvents();
    EXPECT_EQ(tabs.calls, (QStringList{"calendar", "history", "messaging"}));
    tabs.calls.clear();

    // The meetings footer: the full day, saved with the dashboard's own mark, so the
    // dashboard is not rebuilt; the rows are told the scope; again, the short list.
    auto* footer = meetingsContainer->footer();
    auto* meetings = qobject_cast<TestMeetingsSection*>(meetingsContainer->contentView());
    ASSERT_TRUE(footer && meetings);
    EXPECT_EQ(footer->title(), QStringLiteral("3 more"));
    EXPECT_EQ(footer->button()->accessibleName(), QStringLiteral("3 more"));
    const int builds = dashboard->buildCount();
    QTest::mouseClick(footer->button(), Qt::LeftButton);
    EXPECT_EQ(footer->title(), QStringLiteral("3 less"));
    EXPECT_EQ(meetings->calendarScope(), Section::CalendarScopeFullDay);
    EXPECT_EQ(dashboard->buildCount(), builds) << "its own save does not rebuild the dashboard";
    auto stored = VQX3NexboardSettingsStore::storedSettingsModel(nexboardUserSession(), QStringLiteral("alice"));
    ASSERT_TRUE(stored) << "the first change writes the whole layout";
    EXPECT_EQ(typesOf(*stored), (QList<qint64>{0, 2, 1, 3}));
    EXPECT_EQ(stored->sectionModels().at(0)->calendarScope(), Section::CalendarScopeFullDay);
    // Back with the keyboard.
    footer->button()->setFocus();
    QTest::keyClick(footer->button(), Qt::Key_Space);
    EXPECT_EQ(footer->title(), QStringLiteral("3 more"));
    EXPECT_EQ(meetings->calendarScope(), Section::CalendarScopeAuto);
    EXPECT_EQ(VQX3NexboardSettingsStore::storedSettingsModel(nexboardUserSession(), QStringLiteral("alice"))
                  ->sectionModels()
                  .at(0)
                  ->calendarScope(),
              Section::CalendarScopeAuto);

    // A layout saved elsewhere rebuilds it: a hidden section leaves, its place stays.
    stored->sectionModels().at(1)->setEnabled(false);
    VQX3NexboardSettingsStore::saveSettingsModel(nexboardUserSession(), stored,
                                                 VQX3NexboardSettingsViewControllerNotificationIndetifier);
    EXPECT_EQ(dashboard->buildCount(), builds + 1);
    EXPECT_EQ(typesOf(dashboard->shownSections()), (QList<qint64>{0, 1, 3}));

    // A section asks for its tab: a moment later the main window switches.
    dashboard->shouldSwitchToTabForSectionType(Section::HistorySection);
    dashboard->shouldSwitchToTabForSectionType(Section::MyMeetingRoomSection);
    EXPECT_TRUE(tabs.calls.isEmpty());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !tabs.calls.isEmpty(); }));
    TestSupport::processEvents();
    EXPECT_EQ(tabs.calls, QStringList{QStringLiteral("history")}) << "the meeting room has no tab";

    // An unknown section shows as an empty one; a type without a section shows nothing.
    VQX3NexboardSections::setSectionFactory(Section::MessagesSection, nullptr);
    stored->sectionModels().append(std::make_shared<Section>(7, true));
    VQX3NexboardSettingsStore::saveSettingsModel(nexboardUserSession(), stored,
                                                 VQX3NexboardSettingsViewControllerNotificationIndetifier);
    EXPECT_EQ(typesOf(dashboard->shownSections()), (QList<qint64>{0, 1, 3, 7}));
    EXPECT_FALSE(dashboard->sectionViews().at(1)) << "an empty slot shows nothing";
    ASSERT_TRUE(dashboard->sectionViews().at(3));
    EXPECT_EQ(dashboard->sectionViews().at(3)->sizeHint().height(),
              VQX3NexboardViewController::HeaderHeight + VQX3NexboardViewController::ContentRowHeight);
}

TEST_F(NexboardTest, TheOptionsReorderHideAndResetTheSectionsAndTheDashboardFollows) {
    TabRecorder tabs;
    VQX3NexboardViewController dashboard(TestSupport::defaultContainerMainWindowSession(), &tabs, nullptr);
    VQX3NexboardSettingsViewController options(TestSupport::defaultContainerMainWindowSession(), nullptr);
    options.show();
    const auto rowTitles = [&options] {
        QStringList titles;
        for (auto* row : options.rows()) {
            titles << row->titleTextField()->text();
        }
        return titles;
    };
    EXPECT_EQ(rowTitles(), (QStringList{"Next Meetings", "History", "Lorimel Meetings"}));
    grab(&options, QStringLiteral("nexboard-options"));
    // A gap under every row but the last.
    QList<bool> separators;
    for (auto* row : options.rows()) {
        auto* frame = qobject_cast<VQX3NexboardSettingsSectionRowView*>(row->parentWidget());
        ASSERT_TRUE(frame);
        separators << frame->drawSeparator();
    }
    EXPECT_EQ(separators, (QList<bool>{true, true, false}));

    // Where a dragged section lands: before the drop row, the dragged one taken out.
    const struct {
        int from, drop, landing;
    } drops[] = {{0, 3, 2}, {3, 0, 0}, {1, 1, 1}, {1, 2, 1}, {0, 4, 3}};
    for (const auto& d : drops) {
        EXPECT_EQ(VQX3NexboardSettingsViewController::insertionIndexForDrop(d.from, d.drop), d.landing)
            << d.from << " to " << d.drop;
    }

    // A drag starts only on a row's handle.
    auto* handle = options.rows().at(0)->dragImageView();
    EXPECT_TRUE(options.canDragRowAtPoint(handle->mapTo(&options, handle->rect().center())));
    const QPoint onHandle = handle->mapTo(options.tableView(), handle->rect().center());
    EXPECT_FALSE(options.tableView()->canDragRowsWithIndexes({0, 1}, onHandle)) << "one row at a time";
    EXPECT_FALSE(options.tableView()->canDragRowsWithIndexes({1}, onHandle)) << "the row under the pointer";
    auto* title = options.rows().at(0)->titleTextField();
    EXPECT_FALSE(options.canDragRowAtPoint(title->mapTo(&options, title->rect().center())));
    // The drag itself asks the rule for the pressed row and point before it starts (the
    // offscreen platform's drag ends at once, the row back in its place).
    EXPECT_FALSE(options.startDragOfRow(0, title->mapTo(options.tableView(), title->rect().center())));
    EXPECT_FALSE(options.startDragOfRow(1, onHandle));
    EXPECT_TRUE(options.startDragOfRow(0, onHandle));
    EXPECT_EQ(options.dropGapRow(), -1);
    EXPECT_EQ(rowTitles(), (QStringList{"Next Meetings", "History", "Lorimel Meetings"}));
    EXPECT_EQ(options.dropRowForPoint(options.rows().at(2)->mapTo(&options, QPoint(5, 30))), 3)
        << "the lower half of the last row drops behind it";

    // Dropping the meetings behind the meeting room: saved, the dashboard rebuilt.
    EXPECT_TRUE(options.acceptDrop(0, 3));
    EXPECT_EQ(rowTitles(), (QStringList{"History", "Lorimel Meetings", "Next Meetings"}));
    EXPECT_EQ(typesOf(dashboard.shownSections()), (QList<qint64>{2, 3, 0}));
    // The keyboard moves a section with the arrow keys on its handle.
    options.rows().at(2)->dragImageView()->setFocus();
    QTest::keyClick(options.rows().at(2)->dragImageView(), Qt::Key_Up);
    EXPECT_EQ(rowTitles(), (QStringList{"History", "Next Meetings", "Lorimel Meetings"}));
    EXPECT_EQ(typesOf(*VQX3NexboardSettingsStore::storedSettingsModel(nexboardUserSession(), QStringLiteral("alice"))),
              (QList<qint64>{2, 0, 3}));

    // Hiding the history through the toggle's own action: saved, the dashboard drops it.
    auto* toggle = options.rows().at(0)->visibilityToggleButton();
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Hide"));
    ASSERT_TRUE(pressAccessibleAction(toggle, QAccessibleActionInterface::toggleAction()));
    EXPECT_EQ(toggle->text(), QStringLiteral("Show"));
    EXPECT_FALSE(VQX3NexboardSettingsStore::storedSettingsModel(nexboardUserSession(), QStringLiteral("alice"))
                     ->sectionModels()
                     .at(0)
                     ->enabled());
    EXPECT_EQ(typesOf(dashboard.shownSections()), (QList<qint64>{0, 3}));
    TestSupport::processEvents();
    grab(&options, QStringLiteral("nexboard-options-history-hidden"));

    // Reset: the mode's default at once, for the dashboard too.
    QTest::mouseClick(options.resetToDefaultsButton(), Qt::LeftButton);
    EXPECT_EQ(rowTitles(), (QStringList{"Next Meetings", "History", "Lorimel Meetings"}));
    EXPECT_EQ(typesOf(*VQX3NexboardSettingsStore::storedSettingsModel(nexboardUserSession(), QStringLiteral("alice"))),
              (QList<qint64>{0, 2, 3}));
    EXPECT_EQ(typesOf(dashboard.shownSections()), (QList<qint64>{0, 2, 3}));

    // The dashboard's own scope change reloads the open options list.
    dashboard.settingsModel()->sectionModels().at(0)->setCalendarScope(1);
    dashboard.calendarScopeDidChange();
    EXPECT_EQ(options.settingsModel()->sectionModels().at(0)->calendarScope(), 1);
    // In the full client every row offers its toggle.
    for (auto* row : options.rows()) {
        EXPECT_FALSE(row->visibilityToggleButton()->isHidden());
    }
}

TEST_F(NexboardTest, TheOptionsPopoverAndListLookAsDrawn) {
    // The popover casts a shadow.
    VQX3NexboardSettingsWindowController popover(TestSupport::defaultContainerMainWindowSession(), nullptr);
    EXPECT_TRUE(popover.popoverWindow()->hasShadow());
    EXPECT_FALSE(popover.popoverWindow()->windowFlags().testFlag(Qt::NoDropShadowWindowHint));

    VQX3NexboardSettingsViewController options(TestSupport::defaultContainerMainWindowSession(), nullptr);
    options.show();
    TestSupport::processEvents();
    // A light gray line of one pixel on every side, the white list within.
    const QImage drawn = options.grab().toImage();
    const QColor lightGray = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray"));
    const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    const int w = drawn.width(), h = drawn.height();
    for (const QPoint& edge : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)}) {
        EXPECT_EQ(drawn.pixelColor(edge), lightGray) << edge.x() << "," << edge.y();
    }
    EXPECT_EQ(drawn.pixelColor(1, h / 2), white);

    // The rows carry the identifiers of their kinds.
    ASSERT_EQ(options.rows().size(), 3);
    EXPECT_EQ(options.rows().at(0)->objectName(), VQX3NexboardSettingsSectionView::CalendarRowIdentifier);
    EXPECT_EQ(options.rows().at(1)->objectName(), VQX3NexboardSettingsSectionView::RowIdentifier);

    // The camera settings: two lines, disabled without the alternate look.
    auto* camera = options.cameraSettingsButton();
    (void)camera->grab();
    EXPECT_EQ(camera->shownTitleLines(),
              (QStringList{"Default camera and microphone", "settings when joining a meeting"}));
    camera->setEnabled(false);
    EXPECT_FALSE(camera->disabledTextFieldLabel()->isVisible());
    camera->setEnabled(true);

    // The check box: 28 under the camera settings and 40 high while video is provisioned,
    // no room at all without; the open list follows each change.
    auto* checkBox = options.startWithCameraCheckBox();
    ASSERT_TRUE(nexboardUserSession().videoFeatureManager().isVideoProvisioned());
    EXPECT_EQ(checkBox->height(), 40);
    EXPECT_EQ(checkBox->geometry().top() - camera->geometry().bottom() - 1, 28);
    EXPECT_EQ(options.startWithCameraCheckBoxTopMargin(), 28);
    const int provisionedHeight = options.sizeHint().height();
    // Signing out of the call server takes video away.
    user->stop();
    ASSERT_TRUE(
        TestSupport::runUntil([] { return !nexboardUserSession().videoFeatureManager().isVideoProvisioned(); }));
    NotificationCenter::defaultCenter().post(VQX3NotificationVideoCallCanBeStarted);
    EXPECT_TRUE(checkBox->isHidden());
    EXPECT_EQ(options.startWithCameraCheckBoxTopMargin(), 0);
    EXPECT_EQ(options.startWithCameraCheckboxHeight(), 0);
    EXPECT_EQ(options.sizeHint().height(), provisionedHeight - 68);
    user->start();
    ASSERT_TRUE(TestSupport::runUntil([] { return nexboardUserSession().videoFeatureManager().isVideoProvisioned(); }));
    NotificationCenter::defaultCenter().post(VQX3NotificationVideoCallCanBeStarted);
    EXPECT_FALSE(checkBox->isHidden());
    EXPECT_EQ(options.sizeHint().height(), provisionedHeight);
}

TEST_F(NexboardTest, ASectionTitleIsCutAtItsTailAndToldInAToolTipOnlyWhenCut) {
    VQX3NexboardSettingsSectionView row;
    row.configureWithSectionModel(std::make_shared<Section>(Section::MyMeetingRoomSection, true), 0, nullptr);
    row.show();
    const struct {
        int width;
        bool cut;
    } cases[] = {{400, false}, {110, true}, {300, false}};
    for (const auto& c : cases) {
        row.resize(c.width, 32);
        TestSupport::processEvents();
        auto* title = row.titleTextField();
        EXPECT_EQ(title->text(), QStringLiteral("Lorimel Meetings"));
        EXPECT_EQ(title->shownText().endsWith(QChar(0x2026)), c.cut) << c.width;
        EXPECT_EQ(title->toolTip(), c.cut ? title->text() : QString()) << c.width;
    }
}

TEST_F(NexboardTest, ADraggedRowLeavesAGapWhereItWouldLandAndLandsThere) {
    VQX3NexboardSettingsViewController options(TestSupport::defaultContainerMainWindowSession(), nullptr);
    options.show();
    TestSupport::processEvents();
    const auto rowTitles = [&options] {
        QStringList titles;
        for (auto* row : options.rows()) {
            titles << row->titleTextField()->text();
        }
        return titles;
    };
    ASSERT_EQ(rowTitles(), (QStringList{"Next Meetings", "History", "Lorimel Meetings"}));
    const int listHeight = options.tableView()->height();
    // A point of the list in a row's upper or lower half, where the rows stand before the drag.
    const auto pointIn = [&options](int row, bool lowerHalf) {
        auto* cell = options.rows().at(row);
        const QRect frame(cell->mapTo(&options, QPoint(0, 0)), cell->size());
        return QPoint(20, lowerHalf ? frame.bottom() - 4 : frame.top() + 4);
    };
    const struct {
        int dragged;
        int overRow;
        bool lowerHalf;
        int gapRow;
        QStringList order;
    } cases[] = {
        {0, 2, true, 3, {"History", "Lorimel Meetings", "Next Meetings"}},
        {1, 0, false, 0, {"Lorimel Meetings", "History", "Next Meetings"}},
        {2, 2, false, 2, {"Lorimel Meetings", "History", "Next Meetings"}}, // its own place
        {1, 2, true, 3, {"Lorimel Meetings", "Next Meetings", "History"}},
    };
    for (const auto& c : cases) {
        const QStringList before = rowTitles();
        const QPoint to = pointIn(c.overRow, c.lowerHalf);
        auto* draggedFrame = options.rows().at(c.dragged)->parentWidget();
        const int draggedHeight = draggedFrame->height();
        options.beginRowDrag(c.dragged);
        ASSERT_TRUE(options.dropGapView());
        EXPECT_EQ(options.dropGapRow(), c.dragged) << "at first the row's own place";
        EXPECT_TRUE(draggedFrame->isHidden());
        // The gap takes the dragged row's room: the list keeps its height, and the pointer
        // held still keeps the gap where it is.
        options.dragMovedToPoint(to);
        options.dragMovedToPoint(to);
        EXPECT_EQ(options.dropGapRow(), c.gapRow) << c.dragged;
        EXPECT_EQ(options.dropGapView()->height(), draggedHeight);
        EXPECT_EQ(options.tableView()->height(), listHeight);
        if (c.dragged == 0) {
            grab(&options, QStringLiteral("nexboard-options-drag-gap"));
        }
        // The gap stands where the row lands: after the rows that end above it.
        const int gapTop = options.dropGapView()->mapTo(&options, QPoint(0, 0)).y();
        for (auto* row : options.rows()) {
            if (row->parentWidget()->isHidden()) {
                continue;
            }
            const int top = row->mapTo(&options, QPoint(0, 0)).y();
            EXPECT_TRUE(top < gapTop ? options.rows().indexOf(row) < c.gapRow : options.rows().indexOf(row) >= c.gapRow)
                << c.dragged << " " << row->titleTextField()->text().toStdString();
        }
        options.dropDraggedRowAtPoint(to);
        EXPECT_FALSE(options.dropGapView());
        TestSupport::processEvents();
        EXPECT_EQ(rowTitles(), c.order) << c.dragged << " from " << before.join(',').toStdString();
        EXPECT_EQ(options.tableView()->height(), listHeight);
    }
    // A drag that ends elsewhere puts the row back and moves nothing.
    const QStringList before = rowTitles();
    options.beginRowDrag(0);
    options.dragMovedToPoint(pointIn(2, true));
    options.endRowDrag();
    TestSupport::processEvents();
    EXPECT_EQ(rowTitles(), before);
    EXPECT_FALSE(options.dropGapView());
    for (auto* row : options.rows()) {
        EXPECT_FALSE(row->parentWidget()->isHidden());
    }
}

TEST_F(NexboardTest, TheStripsTabButtonOpensTheOptionsAndItsBadgeFollowsSendAllCallsAndForwarding) {
    provision({KXCallFeatureService::SendAllCalls, KXCallFeatureService::CallForwarding});
    VQX3UserDashboardViewController strip(TestSupport::defaultContainerMainWindowSession(),
                                          VQX3UserDashboardViewController::FullModeNibName, mainWindow.get());
    strip.resize(480, VQX3UserDashboardViewController::StripHeight);
    strip.show();
    const QString presence = strip.presenceBadgeImageName();
    EXPECT_FALSE(presence.startsWith(QStringLiteral("icf-")));

    manager->enableSendAllCalls(true, QString());
    manager->enableCallForwarding(true, QString(), QStringLiteral("5550123"));
    settle();
    ASSERT_TRUE(manager->isSendAllCallsEnabled() && manager->isCallForwardingEnabled());
    EXPECT_EQ(strip.presenceBadgeImageName(), QStringLiteral("icf-presence-icon-sac"));
    manager->enableSendAllCalls(false, QString());
    settle();
    EXPECT_EQ(strip.presenceBadgeImageName(), QStringLiteral("icf-presence-icon-cf"));
    manager->enableCallForwarding(false, QString(), QString());
    settle();
    EXPECT_EQ(strip.presenceBadgeImageName(), presence);

    // The voicemail button shows a waiting message as the server reports it.
    ASSERT_TRUE(strip.voiceMailButton());
    EXPECT_EQ(strip.voiceMailImageName(), QStringLiteral("message-waiting-indicator-normal"));
    server->setMessageWaiting(Alice, true, 2);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return strip.voiceMailImageName() == QStringLiteral("message-waiting-indicator-active-normal"); }));
    EXPECT_EQ(strip.voiceMailButton()->accessibleDescription(), QStringLiteral("New messages"));
    strip.setActiveTab(VQX3DashboardTab::Home);
    grab(&strip, QStringLiteral("user-dashboard-strip"));
    server->setMessageWaiting(Alice, false);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return strip.voiceMailImageName() == QStringLiteral("message-waiting-indicator-normal"); }));

    // The home tab's button opens the options popover and closes it again.
    strip.setActiveTab(VQX3DashboardTab::Home);
    auto* tabButton = strip.activeTabButton();
    EXPECT_EQ(tabButton->accessibleName(), QStringLiteral("Nexboard"));
    QTest::mouseClick(tabButton, Qt::LeftButton);
    ASSERT_TRUE(strip.nexboardSettingsWindowController());
    EXPECT_TRUE(strip.nexboardSettingsWindowController()->isVisible());
    EXPECT_TRUE(tabButton->state());
    grab(strip.nexboardSettingsWindowController()->popoverWindow(), QStringLiteral("nexboard-options-popover"));
    // Asking again while it is open does nothing.
    strip.showNexboardSettingsPopup();
    EXPECT_TRUE(strip.nexboardSettingsWindowController()->isVisible());
    QTest::mouseClick(tabButton, Qt::LeftButton);
    EXPECT_FALSE(tabButton->state());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !strip.nexboardSettingsWindowController()->isVisible(); }));

    // Compact mode has no title; a tab without options switches the button off.
    strip.setActiveTab(VQX3DashboardTab::None);
    EXPECT_TRUE(tabButton->isHidden());
    strip.setActiveTab(VQX3DashboardTab::Favorites);
    QTest::mouseClick(tabButton, Qt::LeftButton);
    EXPECT_FALSE(tabButton->state());
}

TEST(CloudSignInRowTest, TheRowShowsItsTitleInRedAndEveryWayOfPressingItReachesTheDelegate) {
    struct Presses : VQX3MouseClickHandlerViewDelegate {
        int count = 0;
        void mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView*) override { ++count; }
    };
    auto presses = std::make_shared<Presses>();
    std::unique_ptr<VQX3PrukLoginButtonItemView> row(VQX3PrukLoginButtonItemView::viewWithTitle(
        QStringLiteral("Sign in to Lorimel Meetings"), QStringLiteral("Your own meeting room, wherever you are"),
        QImage(), presses));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->descriptionLabel()->text(), QStringLiteral("Your own meeting room, wherever you are"));
    EXPECT_EQ(row->titleLabel()->palette().color(QPalette::WindowText),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed")));
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Sign in to Lorimel Meetings"));
    row->resize(320, 52);
    row->show();
    grab(row.get(), QStringLiteral("cloud-sign-in-row"));

    QTest::mouseClick(row.get(), Qt::LeftButton);
    row->setFocus();
    QTest::keyClick(row.get(), Qt::Key_Return);
    QTest::keyClick(row.get(), Qt::Key_Space);
    ASSERT_TRUE(pressAccessibleAction(row.get(), QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(presses->count, 4);

    // Without a title or a description both read "Unknown", the title still in red.
    std::unique_ptr<VQX3PrukLoginButtonItemView> bare(
        VQX3PrukLoginButtonItemView::viewWithTitle(QString(), QString(), QImage(), {}));
    EXPECT_EQ(bare->titleLabel()->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(bare->descriptionLabel()->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(bare->titleLabel()->palette().color(QPalette::WindowText),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed")));
    bare->press(); // no delegate: nothing happens
}

TEST_F(NexboardTest, TheHistoryTabButtonFiltersTheCallHistoryAndNamesTheFilter) {
    qint64 filter = -1;
    int removals = 0;
    struct History : VQX3MainWindowHosts::NeutralCallHistory {
        History(qint64& filter, int& removals) : filter(filter), removals(removals) {}
        qint64 callLogActionFilter() override { return filter; }
        void setCallLogActionFilter(qint64 f) override { filter = f; }
        bool removeCallLogAllowed() override { return true; }
        void removeAllCallLogs() override { ++removals; }
        qint64& filter;
        int& removals;
    };
    VQX3MainWindowHosts::install(std::make_shared<History>(filter, removals));
    VQX3UserDashboardViewController strip(TestSupport::defaultContainerMainWindowSession(),
                                          VQX3UserDashboardViewController::FullModeNibName, mainWindow.get());
    strip.show();
    strip.setActiveTab(VQX3DashboardTab::CallHistory);
    auto* button = strip.activeTabButton();
    EXPECT_EQ(button->accessibleName(), QStringLiteral("History"));
    EXPECT_TRUE(strip.descriptionLabel()->text().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu* menu = strip.callLogActionFilterMenu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* item : menu->actions()) {
        titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    EXPECT_EQ(titles, (QStringList{"All History", "Missed Calls", "Outgoing Calls", "Incoming Calls", "-",
                                   "Delete All History"}));
    EXPECT_TRUE(menu->actions().at(0)->isChecked());

    // Missed calls: the history's filter is 1 and the strip says so; all of it again
    // clears the description.
    menu->actions().at(1)->trigger();
    menu->hide();
    EXPECT_FALSE(button->state());
    EXPECT_EQ(filter, 1);
    EXPECT_EQ(strip.descriptionLabel()->text(), QStringLiteral("Missed Calls"));
    QTest::mouseClick(button, Qt::LeftButton);
    menu = strip.callLogActionFilterMenu();
    EXPECT_TRUE(menu->actions().at(1)->isChecked()) << "made anew, with the current filter";
    menu->actions().at(0)->trigger();
    EXPECT_EQ(filter, -1);
    EXPECT_TRUE(strip.descriptionLabel()->text().isEmpty());
    menu->actions().last()->trigger();
    EXPECT_EQ(removals, 1);
}

// The dashboard as the main view's list, held while the call stack grows or shrinks under
// it and let go at its new height: the screen shows what a whole new drawing shows, and of
// the dashboard only the strip it gains and its scroller are drawn, since nothing in it
// moved. Scrolled to its end, a taller dashboard moves its sections, and the screen follows.
TEST_F(NexboardTest, TheDashboardLetGoAtAnotherHeightDrawsOnlyWhatItGains) {
    TabRecorder tabs;
    QWidget window;
    window.resize(420, 500);
    auto* view = new VQX3ClientMainViewController(&window);
    view->setGeometry(0, 0, 420, 500);
    auto* dashboard =
        new VQX3NexboardViewController(TestSupport::defaultContainerMainWindowSession(), &tabs, nullptr, nullptr);
    auto* stack = new QWidget;
    stack->setAutoFillBackground(true);
    stack->setFixedHeight(0);
    view->setDataView(dashboard);
    view->setCallStackView(stack);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TestSupport::processEvents();
    TestSupport::PaintedRegion paints(dashboard);
    QCoreApplication::instance()->installEventFilter(&paints);
    const auto onScreen = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto drawn = [&] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QScrollBar* bar = dashboard->scrollView()->verticalScrollBar();

    ASSERT_GT(bar->maximum(), 0) << "the sections are taller than the dashboard";
    int previous = 0;
    for (int height : {46, 110, 20, 0, 200, 0}) {
        const bool scrolled = std::exchange(previous, height) == 200;
        if (scrolled) {
            bar->setValue(bar->maximum());
            TestSupport::processEvents();
        }
        view->lockDataContainerHeight();
        stack->setFixedHeight(height);
        TestSupport::processEvents();
        const int before = dashboard->height();
        paints.painted = QRegion();
        view->unlockDataContainerHeight();
        TestSupport::processEvents();
        QWidget* scroller = bar->parentWidget();
        const QRegion gained = QRegion(0, before, dashboard->width(), std::max(0, dashboard->height() - before)) +
                               QRect(scroller->mapTo(dashboard, QPoint()), scroller->size());
        if (scrolled) {
            EXPECT_EQ(bar->value(), bar->maximum()) << "the end still shows";
        } else {
            EXPECT_EQ(bar->value(), 0);
            EXPECT_TRUE((paints.painted - gained).isEmpty())
                << "drawn outside the strip gained, " << before << " -> " << dashboard->height() << ": "
                << (paints.painted - gained).boundingRect().height() << " rows of pixels";
        }
        EXPECT_EQ(onScreen(), drawn()) << "let go with the stack at " << height;
        EXPECT_EQ(TestSupport::layoutDifferences(&window), QStringList()) << "with the stack at " << height;
    }
    QCoreApplication::instance()->removeEventFilter(&paints);
}

#include "NexboardTest.moc"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
