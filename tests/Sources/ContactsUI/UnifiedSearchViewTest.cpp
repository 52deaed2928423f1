// The unified search's own view: its rows' heights and Tab chains as tables, the call,
// video and message buttons of a typed address through their accessible press, and
// the enhanced search's location and department rows over a loaded contacts manager.

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/ContactsUI/VQX3ContactRowState.h"
#include "Sources/ContactsUI/VQX3ContactsTableViewDataProvider.h"
#include "Sources/ContactsUI/VQX3UnifiedSearchView.h"
#include "Sources/ContactsUI/VQX3UnifiedSearchViewController.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Toolkit/VQX3ContentOpacity.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "support/TestSupport.h"
#include "Sources/Contacts/ContactsTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTest>
#include <QVariantAnimation>

#include <functional>
#include <QToolButton>

using TestSupport::runUntil;

#include <gtest/gtest.h>

namespace unified_search {

using Config = VQX3UnifiedSearchEnhancedConfiguration;
using C = VQX3UnifiedSearchView::Control;
// The dial bar's field, which the search drives, stands in for the main window's own.
const QString FakeDialBarFieldName = QStringLiteral("fakeDialBarField");

// "Search" and "Cancel" fade as they are drawn: at every opacity and in every look they
// show exactly what the style draws of them (the button as the style paints a push
// button at that opacity), whether they draw their label's line again or the style.
TEST(UnifiedSearchViewTest, TheTextButtonsDrawWhatTheStyleDrawsAtEveryOpacity) {
    class StyleDrawn final : public QPushButton {
    public:
        using QPushButton::QPushButton;

    protected:
        void paintEvent(QPaintEvent*) override {
            QStylePainter painter(this);
            painter.setOpacity(VQX3ContentOpacity::of(this));
            QStyleOptionButton option;
            initStyleOption(&option);
            painter.drawControl(QStyle::CE_PushButton, option);
        }
    };
    QWidget window;
    window.resize(420, 80);
    auto* view = new VQX3UnifiedSearchView(&window);
    view->setGeometry(0, 0, 420, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto picture = [](QWidget* button) {
        QImage image(button->size(), QImage::Format_RGB32);
        image.fill(QColor(0xe4, 0xe6, 0xe9));
        button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    struct Look {
        const char* name;
        std::function<void(QPushButton*)> apply;
    } looks[] = {
        {"plain", [](QPushButton*) {}},
        {"under the mouse", [](QPushButton* b) { b->setAttribute(Qt::WA_UnderMouse); }},
        {"disabled", [](QPushButton* b) { b->setEnabled(false); }},
        {"pressed", [](QPushButton* b) { b->setDown(true); }},
        {"focused (underlined)", [](QPushButton* b) { b->setFocus(Qt::TabFocusReason); }},
        {"narrower than its text", [](QPushButton* b) { b->setFixedWidth(20); }},
    };
    for (QPushButton* button : {view->cancelButton(), view->searchRequestButton()}) {
        for (const Look& look : looks) {
            auto* reference = new StyleDrawn(button->text(), button->parentWidget());
            reference->setFlat(button->isFlat());
            reference->setFont(button->font());
            reference->setStyleSheet(button->styleSheet());
            reference->setGeometry(button->geometry());
            reference->show();
            const QSize size = button->size();
            // One of them at a time: only one can have the focus.
            const auto pictures = [&](QPushButton* b) {
                look.apply(b);
                QList<QImage> seen;
                for (const double opacity : {1.0, 0.73, 0.4, 0.12}) {
                    VQX3ContentOpacity::set(b, opacity);
                    seen << picture(b);
                }
                return seen;
            };
            const QList<QImage> drawn = pictures(button);
            const QList<QImage> styled = pictures(reference);
            for (qsizetype i = 0; i < drawn.size(); ++i) {
                EXPECT_EQ(drawn[i], styled[i]) << qPrintable(button->text()) << ", " << look.name << ", opacity #" << i;
            }
            delete reference;
            button->setAttribute(Qt::WA_UnderMouse, false);
            button->setEnabled(true);
            button->setDown(false);
            button->clearFocus();
            button->setMinimumWidth(0);
            button->setMaximumWidth(QWIDGETSIZE_MAX);
            button->resize(size);
        }
    }
}

TEST(UnifiedSearchViewTest, RowsHeightAndTabChainFollowTheConfiguration) {
    // n x 27 - 5: rows of 22 points, 5 apart.
    EXPECT_EQ(VQX3UnifiedSearchView::heightForConfiguration({}), 22) << "one row at least";
    EXPECT_EQ(VQX3UnifiedSearchView::heightForConfiguration({true, true, false}), 49);
    EXPECT_EQ(VQX3UnifiedSearchView::heightForConfiguration({true, true, true}), 76);

    struct Case {
        Config config;
        bool toggleOn;
        bool enabled;
        QList<C> chain;
    } cases[] = {
        {{true, true, true},
         true,
         true,
         {C::MainField, C::LocationField, C::DepartmentField, C::SearchButton, C::CancelButton, C::Toggle}},
        {{true, true, false},
         true,
         true,
         {C::MainField, C::LocationField, C::SearchButton, C::CancelButton, C::Toggle}},
        {{true, false, true},
         true,
         true,
         {C::MainField, C::DepartmentField, C::SearchButton, C::CancelButton, C::Toggle}},
        {{true, false, false}, true, true, {C::MainField, C::SearchButton, C::CancelButton, C::Toggle}},
        {{true, true, true}, false, true, {C::MainField, C::CancelButton, C::Toggle}},
        {{true, true, true}, true, false, {C::MainField, C::Toggle}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3UnifiedSearchView::focusChain(c.config, c.toggleOn, c.enabled), c.chain);
    }

    // Only location and department offered: the main row hides and the top row shows
    // its dismiss button.
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* field = new QLineEdit(&host);
    layout->addWidget(field);
    VQX3UnifiedSearchView view(&host);
    view.setSearchTextField(field, true);
    layout->addWidget(&view);
    host.show();
    view.configureWithEnhancedSearch({false, true, true});
    EXPECT_FALSE(view.searchFieldContainer()->isVisible());
    EXPECT_TRUE(view.locationEnhancedSearchButton()->isVisible());
    EXPECT_FALSE(view.departmentEnhancedSearchButton()->isVisible());
    view.configureWithEnhancedSearch({true, true, true});
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
    EXPECT_EQ(field->toolTip(), QStringLiteral("Search for someone by name"));
    EXPECT_FALSE(view.locationEnhancedSearchButton()->isVisible());
    // A delayed configuration keeps the toggle disabled until the rows change.
    view.configureWithEnhancedSearch({}, 0.2);
    EXPECT_FALSE(view.enhancedSearchButton()->isEnabled());
    EXPECT_TRUE(view.searchLocationFieldContainer()->isVisible());
    ASSERT_TRUE(TestSupport::runUntil([&] { return view.enhancedSearchButton()->isEnabled(); }, 2000));
    EXPECT_FALSE(view.searchLocationFieldContainer()->isVisible());
}

class UnifiedSearchControllerTest : public ContactsTestSupport::LoadedManagerTest {
protected:
    void SetUp() override {
        loadFor(QStringLiteral("alice@demo.lorimel.test"), QStringLiteral("search.sqlite"));
        VQX3ContactRowEnvironment environment;
        environment.messagingAvailable = true;
        VQX3ContactRowEnvironment::setProvider([environment] { return environment; });
        // The direct actions answer from the fixture.
        struct Actions final : VQX3UnifiedSearchViewController::Actions {
            explicit Actions(UnifiedSearchControllerTest& test) : test(test) {}
            VQXLApplicationMode applicationMode() override { return test.mode; }
            bool messagingConfigured() override { return true; }
            bool messagingAvailable() override { return true; }
            bool serviceAvailableForProviderType(unsigned type) override { return type == 1; }
            void startCall(const QString& n) override { test.calls << QStringLiteral("audio ") + n; }
            void startVideoCall(const QString& n) override { test.calls << QStringLiteral("video ") + n; }
            void validateAddress(const QString& address,
                                 std::function<void(const QHash<unsigned, QStringList>&)> done) override {
                test.validated << address;
                done(test.validation);
            }
            void startMessaging(unsigned type, const QString& a) override {
                test.calls << QStringLiteral("im %1 %2").arg(type).arg(a);
            }
            UnifiedSearchControllerTest& test;
        };
        actions = std::make_shared<Actions>(*this);
        layout = new QHBoxLayout(&bar);
        field = new QLineEdit(&bar);
        field->setObjectName(FakeDialBarFieldName);
        field->setPlaceholderText(QStringLiteral("Search or dial"));
        layout->addWidget(field, 1);
        bar.resize(520, 120);
    }
    void TearDown() override { search.reset(); }
    void make() {
        search = std::make_unique<VQX3UnifiedSearchViewController>(field, manager, actions, host);
        bar.show();
        bar.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&bar));
        field->setFocus();
    }
    static void press(QWidget* control) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    struct Host : VQX3UnifiedSearchViewControllerDelegate {
        QStringList heard;
        void didStartType() override { heard << QStringLiteral("type"); }
        void didStartSearch() override { heard << QStringLiteral("search"); }
        void didStartEnhancedSearch() override { heard << QStringLiteral("enhanced"); }
        void didDismissEnhancedSearch() override { heard << QStringLiteral("dismiss"); }
        void didCancelSearch() override { heard << QStringLiteral("cancel"); }
    };

    QWidget bar;
    QHBoxLayout* layout = nullptr;
    QLineEdit* field = nullptr;
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::unique_ptr<VQX3UnifiedSearchViewController> search;
    std::shared_ptr<VQX3UnifiedSearchViewController::Actions> actions;
    VQXLApplicationMode mode = VQXLApplicationMode::Full;
    QStringList calls;
    QStringList validated;
    QHash<unsigned, QStringList> validation;
};

// The call buttons widen over frames; each frame lays the row out before it is painted,
// so no frame shows a button over its neighbour.
TEST_F(UnifiedSearchControllerTest, EachFrameOfTheCallButtonsLaysOutTheRowBeforeItIsDrawn) {
    make();
    auto* view = search->searchView();
    auto* audio = view->callAudioButton();
    auto* video = view->callVideoButton();
    // The gap between the two buttons whenever one of them is drawn.
    struct Gaps : QObject {
        QWidget* audio = nullptr;
        QWidget* video = nullptr;
        QList<int> seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && audio->isVisible() && audio->width() > 0 &&
                audio->width() < VQX3UnifiedSearchView::ButtonWidth) {
                seen << video->x() - audio->geometry().right() - 1;
            }
            return false;
        }
    } gaps;
    gaps.audio = audio;
    gaps.video = video;
    audio->installEventFilter(&gaps);
    video->installEventFilter(&gaps);
    QTest::keyClicks(field, QStringLiteral("5"));
    ASSERT_TRUE(audio->property("lorimelVisibilityAnimation").value<QVariantAnimation*>()) << "the audio button widens";
    ASSERT_TRUE(runUntil([&] { return audio->width() == VQX3UnifiedSearchView::ButtonWidth; }));
    const QList<int> seen = gaps.seen;
    ASSERT_GE(seen.size(), 3) << "several frames";
    const int spacing = view->searchFieldContainer()->layout()->spacing();
    for (int gap : seen) {
        EXPECT_EQ(gap, spacing) << "a frame shows the buttons before the row was laid out";
    }
}

// A key that changes none of the row's buttons (a second digit of a number) starts no
// fade of them and draws none of them again.
TEST_F(UnifiedSearchControllerTest, AKeyThatChangesNoButtonLeavesTheButtonsAsTheyStand) {
    make();
    auto* view = search->searchView();
    QTest::keyClicks(field, QStringLiteral("5"));
    const QList<QWidget*> buttons{view->enhancedSearchButton(), view->cancelButton(), view->callAudioButton(),
                                  view->callVideoButton(), view->searchRequestButton()};
    const auto running = [&] {
        int count = 0;
        for (QWidget* button : buttons) {
            count += button->property("lorimelVisibilityAnimation").value<QVariantAnimation*>() ? 1 : 0;
        }
        return count;
    };
    ASSERT_TRUE(runUntil([&] { return running() == 0; }));
    TestSupport::processEvents();
    TestSupport::PaintCount paints;
    for (QWidget* button : buttons) {
        button->installEventFilter(&paints);
    }
    QTest::keyClicks(field, QStringLiteral("6"));
    EXPECT_EQ(running(), 0) << "a button that stands as asked is not faded again";
    TestSupport::processEvents();
    EXPECT_EQ(paints.count, 0) << "the buttons were drawn again for a key that changed none of them";
    EXPECT_TRUE(view->cancelButton()->isVisible());
    EXPECT_TRUE(view->callAudioButton()->isVisible());
    EXPECT_FALSE(view->enhancedSearchButton()->isVisible());
}

// A key typed while the buttons fade draws the field again, not the whole view: the
// fading buttons are drawn by their own frames only.
TEST_F(UnifiedSearchControllerTest, AKeyTypedWhileTheButtonsFadeDrawsNoneOfThem) {
    make();
    auto* view = search->searchView();
    QTest::keyClicks(field, QStringLiteral("5"));
    // What the first key changed is drawn; the fades have not moved on yet.
    QCoreApplication::sendPostedEvents();
    struct Paints : QObject {
        int buttons = 0;
        int field = 0;
        QObject* watchedField = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                (watched == watchedField ? field : buttons) += 1;
            }
            return false;
        }
    } paints;
    paints.watchedField = field;
    field->installEventFilter(&paints);
    const QList<QWidget*> buttons{view->enhancedSearchButton(), view->cancelButton(), view->callAudioButton(),
                                  view->callVideoButton()};
    for (QWidget* button : buttons) {
        ASSERT_TRUE(button->property("lorimelVisibilityAnimation").value<QVariantAnimation*>())
            << qPrintable(button->objectName()) << " fades";
        button->installEventFilter(&paints);
    }
    // The key's own pass alone: no frame of the fades runs in between.
    QTest::keyClicks(field, QStringLiteral("6"));
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(paints.field, 1) << "the new text is drawn";
    EXPECT_EQ(paints.buttons, 0) << "the key drew the fading buttons again";
}

// A typed number shows the call buttons in place of the toggle; each button calls the
// text as typed and empties the field; an address shows the message button too.
TEST_F(UnifiedSearchControllerTest, TheFieldsButtonsCallOrMessageTheTypedAddress) {
    make();
    auto* view = search->searchView();
    ASSERT_EQ(view->parentWidget(), &bar) << "the view takes the field's place";
    EXPECT_EQ(field->parentWidget(), view->searchFieldContainer());
    EXPECT_TRUE(view->enhancedSearchButton()->isVisible()) << "the directory allows the enhanced search";
    QTest::keyClicks(field, QStringLiteral("555 1234"));
    // The cancel button fades in as it is drawn: no opacity effect renders it off the
    // screen on each frame.
    EXPECT_LT(VQX3ContentOpacity::of(view->cancelButton()), 1.0) << "fading in";
    EXPECT_FALSE(view->cancelButton()->graphicsEffect());
    EXPECT_TRUE(view->callAudioButton()->isVisible());
    EXPECT_TRUE(view->callVideoButton()->isVisible());
    EXPECT_FALSE(view->imButton()->isVisible());
    // The buttons come and go in 0.2 s: the toggle fades out and gives its width up.
    EXPECT_TRUE(view->enhancedSearchButton()->isVisible()) << "still fading";
    EXPECT_TRUE(runUntil([&] { return !view->enhancedSearchButton()->isVisible(); }));
    EXPECT_EQ(view->callAudioButton()->width(), VQX3UnifiedSearchView::ButtonWidth);
    EXPECT_DOUBLE_EQ(VQX3ContentOpacity::of(view->callAudioButton()), 1.0);
    EXPECT_TRUE(view->cancelButton()->isVisible());
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_TRUE(view->enhancedSearchButton()->isVisible());
    EXPECT_LT(VQX3ContentOpacity::of(view->enhancedSearchButton()), 1.0) << "fading in";
    EXPECT_TRUE(runUntil([&] { return !view->callAudioButton()->isVisible(); })) << "a letter makes it no number";
    EXPECT_TRUE(view->enhancedSearchButton()->isVisible());
    EXPECT_EQ(view->enhancedSearchButton()->width(), VQX3UnifiedSearchView::ButtonWidth);
    EXPECT_DOUBLE_EQ(VQX3ContentOpacity::of(view->enhancedSearchButton()), 1.0);
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_TRUE(view->callVideoButton()->isEnabled());
    if (const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        bar.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/unified-search-number-buttons.png"));
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view->callVideoButton())->text(QAccessible::Name),
              QStringLiteral("Video Call"));
    // The tooltips only explain desk-phone and other-phone mode.
    EXPECT_TRUE(view->callAudioButton()->customTooltipMessage().isEmpty());
    EXPECT_TRUE(view->callVideoButton()->customTooltipMessage().isEmpty());
    const VQX3ContactRowEnvironment gates = actions->rowEnvironment();
    VQX3ContactRowEnvironment deskPhone = gates;
    deskPhone.sharedControlEnabled = true;
    deskPhone.sharedControlConnected = false;
    VQX3ContactRowEnvironment::setProvider([deskPhone] { return deskPhone; });
    EXPECT_EQ(view->callAudioButton()->customTooltipMessage(),
              QStringLiteral("Desk phone is not available, switch to computer mode to enable calling"));
    EXPECT_EQ(view->callVideoButton()->customTooltipMessage(), QStringLiteral("Video is disabled in the current mode"));
    VQX3ContactRowEnvironment::setProvider([gates] { return gates; });
    press(view->callVideoButton());
    EXPECT_EQ(calls, QStringList{QStringLiteral("video 555 1234")});
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(runUntil([&] { return !view->callVideoButton()->isVisible(); }));
    EXPECT_EQ(search->searchState(), VQX3UnifiedSearchViewController::Idle);
    // Blanks around the number pass the check and do not reach the call engine.
    QTest::keyClicks(field, QStringLiteral(" 555 1234 "));
    ASSERT_TRUE(view->callAudioButton()->isVisible());
    press(view->callAudioButton());
    EXPECT_EQ(calls.last(), QStringLiteral("audio 555 1234"));

    // A messaging address: calls and messages; the first provider whose service is
    // available takes the conversation; none that is gives the alert and no start.
    const QString bob = QStringLiteral("bob@demo.lorimel.test");
    validation = {{0, {bob}}, {1, {bob}}};
    QTest::keyClicks(field, bob);
    EXPECT_TRUE(view->imButton()->isVisible());
    EXPECT_TRUE(view->callAudioButton()->isVisible());
    press(view->imButton());
    EXPECT_EQ(validated, QStringList{bob});
    EXPECT_EQ(calls.last(), QStringLiteral("im 1 ") + bob) << "provider 0's service is not available";
    QTest::keyClicks(field, QStringLiteral(" ") + bob + QStringLiteral(" "));
    press(view->imButton());
    EXPECT_EQ(validated.last(), bob) << "the address is validated without its blanks";
    EXPECT_TRUE(field->text().isEmpty());
    validation = {{0, {bob}}, {1, {}}};
    QTest::keyClicks(field, bob);
    TestSupport::LogCapture log;
    const int before = int(calls.size());
    press(view->imButton());
    EXPECT_EQ(calls.size(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot find suitable IM provider")));

    // Outside the full client the call buttons are disabled and nothing is called.
    mode = VQXLApplicationMode::NamedMeetingOnly;
    search->updateAudioButtonState();
    QTest::keyClicks(field, QStringLiteral("1002"));
    EXPECT_FALSE(view->callAudioButton()->isEnabled());
    search->callAudio();
    EXPECT_EQ(calls.size(), before);
    EXPECT_EQ(field->text(), QStringLiteral("1002")) << "a refused call leaves the search";
}

// The toggle opens the location and department rows; Tab walks the rows' chain;
// typing then searches nothing, Return searches all three fields; closing keeps the
// enhanced state, and the next character opens the rows again; Escape ends it all.
TEST_F(UnifiedSearchControllerTest, TheEnhancedRowsOpenSearchAllThreeFieldsAndCloseWithTheSearch) {
    make();
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), manager);
    auto* view = search->searchView();
    QTest::keyClicks(field, QStringLiteral("car"));
    host->heard.clear();
    press(view->enhancedSearchButton());
    EXPECT_EQ(host->heard, (QStringList{QStringLiteral("search"), QStringLiteral("type"), QStringLiteral("enhanced")}));
    EXPECT_EQ(search->searchState(), VQX3UnifiedSearchViewController::Enhanced);
    EXPECT_TRUE(view->searchLocationFieldContainer()->isVisible());
    EXPECT_TRUE(view->searchDepartmentFieldContainer()->isVisible());
    EXPECT_TRUE(view->searchRequestButton()->isVisible());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
    EXPECT_GE(bar.sizeHint().height(), view->preferredEnhancedSearchHeight());

    // Once the buttons have come in (0.2 s), the keyboard walks the rows' chain.
    ASSERT_TRUE(runUntil([&] {
        return VQX3ContentOpacity::of(view->cancelButton()) == 1.0 &&
               VQX3ContentOpacity::of(view->searchRequestButton()) == 1.0 &&
               view->enhancedSearchButton()->width() == VQX3UnifiedSearchView::ButtonWidth;
    }));
    QStringList order;
    field->setFocus();
    for (int i = 0; i < 6; ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused) << i;
        order << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{FakeDialBarFieldName, VQX3AutomationTabBarSearchLocationFieldIdentifier,
                                  VQX3AutomationTabBarSearchDepartmentFieldIdentifier,
                                  VQX3AutomationTabBarSearchRequestButtonIdentifier,
                                  VQX3AutomationTabBarCancelButtonIdentifier,
                                  VQX3AutomationTabBarEnhancedSearchButtonIdentifier}));

    field->clear();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !search->isSearchPending(); }, 2000));
    QTest::keyClicks(view->searchLocationTextField(), QStringLiteral("Madrid"));
    EXPECT_FALSE(search->isSearchPending()) << "typing in the rows searches nothing";
    if (const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        bar.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/unified-search-enhanced.png"));
    }
    QTest::keyClick(view->searchLocationTextField(), Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            for (const auto& row : provider.rows()) {
                if (row.contact && row.contact->displayName() == QStringLiteral("Carol Castillo")) {
                    return true;
                }
            }
            return false;
        },
        10000))
        << "Carol works in Madrid";

    // Closing with the toggle leaves the enhanced state; a character reopens the rows.
    press(view->enhancedSearchButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view->searchLocationFieldContainer()->isVisible(); }, 2000));
    EXPECT_EQ(search->searchState(), VQX3UnifiedSearchViewController::Enhanced);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_TRUE(view->searchLocationFieldContainer()->isVisible());
    EXPECT_EQ(view->searchLocationTextField()->text(), QStringLiteral("Madrid"));

    host->heard.clear();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(search->searchState(), VQX3UnifiedSearchViewController::Idle);
    EXPECT_TRUE(view->searchLocationTextField()->text().isEmpty());
    EXPECT_TRUE(host->heard.contains(QStringLiteral("cancel")));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view->searchLocationFieldContainer()->isVisible(); }, 2000));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search or dial"));
}

// The field's clear button is the user's own clear: the results go at once, and an
// enhanced search whose rows were closed opens them again with the keyboard in the field.
TEST_F(UnifiedSearchControllerTest, TheFieldsClearButtonDropsTheResultsAndReopensAClosedEnhancedSearch) {
    field->setClearButtonEnabled(true);
    make();
    auto* view = search->searchView();
    auto* clear = field->findChild<QToolButton*>(VQX3AutomationTabBarClearButtonIdentifier);
    ASSERT_TRUE(clear && clear->defaultAction());
    // What the manager keeps of the last search.
    const auto results = [&] {
        return manager->sortedLocalSearchedContacts().size() + manager->sortedEnterpriseSearchedContacts().size();
    };
    const auto typeAndWait = [&](const QString& text) {
        QTest::keyClicks(field, text);
        ASSERT_TRUE(TestSupport::runUntil([&] { return !search->isSearchPending(); }, 2000));
        ASSERT_TRUE(TestSupport::runUntil(
            [&] { return results() > 0 && !manager->isEnterpriseSearching() && !manager->isLocalSearching(); }, 10000));
    };
    typeAndWait(QStringLiteral("car"));
    clear->click();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(results(), 0) << "the results go with the text";

    typeAndWait(QStringLiteral("car"));
    press(view->enhancedSearchButton());
    press(view->enhancedSearchButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view->searchLocationFieldContainer()->isVisible(); }, 2000));
    ASSERT_EQ(search->searchState(), VQX3UnifiedSearchViewController::Enhanced);
    view->enhancedSearchButton()->setFocus();
    clear->click();
    EXPECT_EQ(results(), 0);
    EXPECT_TRUE(view->searchLocationFieldContainer()->isVisible()) << "the rows open again";
    EXPECT_TRUE(view->enhancedSearchButton()->state());
    EXPECT_TRUE(field->hasFocus());
}

// The spinner of a message search shows while the messaging server searches and goes
// when its answer is in, a failed one included.
TEST_F(UnifiedSearchControllerTest, TheSpinnerShowsWhileTheMessagingManagerSearches) {
    make();
    auto service = std::make_shared<KXMessagingService>(QStringLiteral("alice@demo.lorimel.test"));
    service->start();
    auto messaging = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
    ASSERT_TRUE(TestSupport::runUntil([&] { return messaging->state() == VQX3MessagingManagerState::Loaded; }));
    struct Search final : VQX3UnifiedSearchViewController::MessageSearch {
        explicit Search(std::shared_ptr<VQX3QIBMessagingManager> messaging) : messaging(std::move(messaging)) {}
        void searchPhrase(const QString& phrase) override { messaging->searchPhrase(phrase); }
        void clearSearchResultAndData() override { messaging->clearSearchResultAndData(); }
        void cancelSearch() override { messaging->cancelSearch(); }
        std::shared_ptr<VQX3QIBMessagingManager> messaging;
    };
    search->setMessageSearch(std::make_shared<Search>(messaging));
    search->setQibMessagesSearchActive(true);
    QProgressBar* spinner = search->searchView()->progressIndicator();
    EXPECT_FALSE(spinner->isVisibleTo(&bar));
    // Typed into the field: the messaging server searches it, and the spinner goes with its answer.
    QTest::keyClicks(field, QStringLiteral("plan"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return messaging->searchHistoryPhrases().value(0) == "plan"; }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return messaging->finishedLoadingSearchResults(); }));
    EXPECT_FALSE(spinner->isVisibleTo(&bar));
    // While the server has not answered, it spins.
    messaging->searchPhrase(QStringLiteral("again"));
    EXPECT_TRUE(spinner->isVisibleTo(&bar));
    ASSERT_TRUE(TestSupport::runUntil([&] { return messaging->finishedLoadingSearchResults(); }));
    EXPECT_FALSE(spinner->isVisibleTo(&bar));
    messaging->searchPhrase(QStringLiteral("once more"));
    EXPECT_TRUE(spinner->isVisibleTo(&bar));
    messaging->cancelSearch();
    EXPECT_FALSE(spinner->isVisibleTo(&bar));
}

} // namespace unified_search
