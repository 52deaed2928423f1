/*
 * Checks what a screen reader gets from the toolkit's controls through Qt's accessibility
 * interfaces: names, roles, states, actions, values, child lists and announcements. Most tests
 * build a widget under the fixture's window, fetch its interface once, change the widget and then
 * ask the same interface again, so they cover live updates as well as first answers. The naming
 * test is driven by a table of factories, while the others each follow one behaviour through a
 * fixed sequence in which later counts build on earlier steps. The announcement tests make windows
 * of their own, because their results depend on which window is active.
 */
#include "ControlsFixture.h"

#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3Announcement.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3CustomButton.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3EditableComboBox.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3MenuTableCells.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Toolkit/VQX3SectionControllers.h"
#include "Sources/Toolkit/VQX3SectionViews.h"
#include "Sources/Toolkit/VQX3Sliders.h"
#include "Sources/Toolkit/VQX3StatefulIconMenuItemView.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Toolkit/VQX3TextFieldCells.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <functional>

namespace {

// What a screen reader hears as the widget's name.
QString spokenName(QWidget* widget) {
    // The interface belongs to Qt, so it is not deleted here. A widget without one gives an empty
    // name, which then fails the comparison in the table test instead of crashing it.
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(QAccessible::Name) : QString();
}

// One control as a user meets it: the widget acted on, and how its title or tooltip
// changes later (none for controls whose title is fixed when made).
struct Built {
    // This can be an inner part of what the factory made: a plain button hands out its underlying
    // button and a labelled input its text field, because that part is what the user lands on.
    QWidget* control = nullptr;
    // The closure holds a plain pointer to the widget it changes, so it may run only while that
    // widget is alive. An empty function means the second name check is skipped.
    std::function<void()> retitle;
};

// One row of the naming table. `make` runs only when the loop reaches the row, `kind` serves just
// to label a failure, and `nameAfterRetitle` is not compared when the built control has no
// `retitle`.
struct Case {
    const char* kind;
    std::function<Built(QWidget* parent)> make;
    QString name;
    QString nameAfterRetitle;
};

} // namespace

TEST_F(ControlsFixture, EveryKindOfControlIsNamedByItsTitleOrTooltip) {
    const Case cases[] = {
        {"hover button",
         [](QWidget* parent) {
             auto* button = new VQX3HoverButton(parent);
             button->setButtonTitle("Call");
             return Built{button, [button] { button->setButtonTitle("Hang up"); }};
         },
         "Call", "Hang up"},
        {"icon-only hover button",
         [](QWidget* parent) {
             auto* button = new VQX3HoverButton(parent);
             // With a picture and no title, the tooltip is the one text left to name the button
             // by.
             button->setNormalImage(swatch(Qt::red));
             button->setCustomToolTip("Mute");
             return Built{button, [button] { button->setCustomToolTip("Unmute"); }};
         },
         "Mute", "Unmute"},
        {"hover button with a platform tooltip",
         [](QWidget* parent) {
             auto* button = new VQX3DropDownButton(parent);
             button->setNormalImage(swatch(Qt::red));
             // This row sets its text through `setToolTip`, where the row before used
             // `setCustomToolTip`; the spoken name has to follow either route, at first and after
             // a change.
             button->setToolTip("More actions");
             return Built{button, [button] { button->setToolTip("Call actions"); }};
         },
         "More actions", "Call actions"},
        {"toggle button",
         [](QWidget* parent) {
             auto* button = new VQX3ToggleButton(parent);
             button->setButtonTitle("Video");
             return Built{button, {}};
         },
         "Video", "Video"},
        {"rounded button",
         [](QWidget* parent) {
             auto* button = new VQX3RoundedButton(parent);
             button->setButtonTitle("Join");
             return Built{button, {}};
         },
         "Join", "Join"},
        {"plain button",
         [](QWidget* parent) {
             auto* button = new VQX3PlainButton(parent);
             button->setTitle("Dial");
             // The title is set on the outer view but the name is read from the inner button, so
             // this row fails if a new title stops being passed inward.
             return Built{button->underlyingButton(), [button] { button->setTitle("Redial"); }};
         },
         "Dial", "Redial"},
        {"icon-only plain button",
         [](QWidget* parent) {
             auto* button = new VQX3PlainButton(parent);
             button->setNormalImage(swatch(Qt::green));
             button->setToolTipString("Settings");
             // The first text goes in through `setToolTipString` and the second through
             // `setCustomToolTip`. Both have to feed the same name, and the later call has to win.
             return Built{button->underlyingButton(), [button] { button->setCustomToolTip("Preferences"); }};
         },
         "Settings", "Preferences"},
        {"custom push button",
         [](QWidget* parent) {
             return Built{new VQX3CustomButton("Sign in", parent), {}};
         },
         "Sign in", "Sign in"},
        {"check box",
         [](QWidget* parent) {
             auto* box = new VQX3CustomCheckboxButton("Remember me", parent);
             return Built{box, [box] { box->setText("Keep me signed in"); }};
         },
         "Remember me", "Keep me signed in"},
        {"switch",
         [](QWidget* parent) {
             auto* control = new VQX3Switch(parent);
             control->setToolTip("Do not disturb");
             return Built{control, [control] { control->setToolTip("Forward calls"); }};
         },
         "Do not disturb", "Forward calls"},
        {"slider",
         [](QWidget* parent) {
             auto* slider = new VQX3DeviceSettingsSlider(parent);
             slider->setToolTip("Speaker volume");
             return Built{slider, [slider] { slider->setToolTip("Ringer volume"); }};
         },
         "Speaker volume", "Ringer volume"},
        {"text field with a tooltip",
         [](QWidget* parent) {
             auto* field = new VQX3TextField(parent);
             field->setCustomTooltip("Your SIP address");
             return Built{field, [field] { field->setCustomTooltip("Your phone number"); }};
         },
         "Your SIP address", "Your phone number"},
        {"text field with a placeholder",
         [](QWidget* parent) {
             auto* field = new VQX3TextField(parent);
             field->setPlaceholderText("Server address");
             field->show();
             return Built{field, {}};
         },
         "Server address", "Server address"},
        {"labelled input",
         [](QWidget* parent) {
             auto* input = new VQX3InputView(parent);
             input->setLabel("Server", QString());
             // The label is changed on the input view while the name is read from the text field
             // inside it, so relabelling has to reach that field too.
             return Built{input->inputTextField(), [input] { input->setLabel("Port", QString()); }};
         },
         "Server", "Port"},
        {"labelled input's clear button",
         [](QWidget* parent) {
             // No title or label is set here: the button has to bring its own name, as do the
             // search field and the editable combo box's buttons further down.
             return Built{(new VQX3InputView(parent))->clearTextButton(), {}};
         },
         "Clear", "Clear"},
        {"search field",
         [](QWidget* parent) {
             return Built{new VQX3CustomSearchField(parent), {}};
         },
         "Search", "Search"},
        {"combo box",
         [](QWidget* parent) {
             auto* box = new VQX3CustomComboBox(parent);
             box->setComboBoxMenu(new VQX3CustomComboBoxMenu);
             // The second argument picks the selected item, and the box is named by that item.
             // Choosing "Headset", the second entry, shows that the name is not simply the first
             // one in the list; the retitle keeps the list and moves only the selection.
             box->setItemsArray({"Speaker", "Headset"}, "Headset");
             return Built{box, [box] { box->setItemsArray({"Speaker", "Headset"}, "Speaker"); }};
         },
         "Headset", "Speaker"},
        {"combo box list row",
         [](QWidget* parent) {
             auto* row = new VQX3CustomComboBoxTableCellView(true, parent);
             row->setTitle("Headset");
             return Built{row, [row] { row->setTitle("Speaker"); }};
         },
         "Headset", "Speaker"},
        {"editable combo box's clear button",
         [](QWidget* parent) {
             auto* controller = new VQX3EditableComboBoxViewController(false, parent);
             return Built{controller->editableComboBoxView()->clearTextFieldButton(), {}};
         },
         "Clear", "Clear"},
        {"editable combo box's list button",
         [](QWidget* parent) {
             auto* controller = new VQX3EditableComboBoxViewController(false, parent);
             return Built{controller->editableComboBoxView()->showListButton(), {}};
         },
         "Show list", "Show list"},
        {"menu row",
         [](QWidget* parent) {
             VQX3MenuNode::Values values;
             values.title = "Forward calls";
             values.automationIdentifier = "ForwardCallsItemUnderTest";
             // The factory takes no parent, so the row is put under the test window in a separate
             // step afterwards. The label-button row below is handled the same way.
             auto* row = VQX3MenuItemViewFactory::viewForMenuNode(VQX3MenuNode::make(values));
             row->setParent(parent);
             return Built{row, {}};
         },
         "Forward calls", "Forward calls"},
        {"settings row",
         [](QWidget* parent) {
             auto* row = new VQX3MenuTableCellView(parent);
             row->setMenuLabel("Audio");
             return Built{row, [row] { row->setMenuLabel("Video"); }};
         },
         "Audio", "Video"},
        {"settings button row",
         [](QWidget* parent) {
             auto* row = new VQX3MenuTableButtonCellView(parent);
             row->configureWithConfigurationItem("Reset", {});
             return Built{row->button(), [row] { row->configureWithConfigurationItem("Restore", {}); }};
         },
         "Reset", "Restore"},
        {"platform menu item",
         [](QWidget* parent) {
             auto* item = new VQX3StatefulIconMenuItemView("Revert automatically", QImage(), QImage(), {}, parent);
             return Built{item, {}};
         },
         "Revert automatically", "Revert automatically"},
        {"label-button row",
         [](QWidget* parent) {
             auto* row = VQX3LabelButtonItemView::viewWithTitle("Voicemail", swatch(Qt::blue), {});
             row->setParent(parent);
             return Built{row, {}};
         },
         "Voicemail", "Voicemail"},
        {"disclosure triangle",
         [](QWidget* parent) {
             return Built{(new VQX3DisclosureViewController("Audio", 1, parent))->toggleButton(), {}};
         },
         "Audio", "Audio"},
        {"continuous action",
         [](QWidget* parent) {
             auto* action = new VQX3ContinuousActionController(parent);
             action->setActionTitle("Check for updates");
             action->setProgressTitle("Checking");
             // The name follows whichever title is showing: the action title while idle, the
             // progress title once `setInProgress(true)` has run. Neither title is changed by this
             // closure.
             return Built{action->clickView(), [action] { action->setInProgress(true); }};
         },
         "Check for updates", "Checking"},
    };
    for (const Case& c : cases) {
        const Built built = c.make(&window);
        // A null control ends the whole test here, so the rows after it are not tried. The name
        // checks are expectations instead, so one wrong name still lets the other kinds be
        // checked.
        ASSERT_TRUE(built.control) << c.kind;
        EXPECT_EQ(spokenName(built.control), c.name) << c.kind;
        // Calling an empty `std::function` throws, so kinds with a fixed title have to be skipped
        // here.
        if (built.retitle) {
            built.retitle();
            EXPECT_EQ(spokenName(built.control), c.nameAfterRetitle) << c.kind;
        }
    }
}

TEST_F(ControlsFixture, AutomationIdentifiersAreObjectNamesNotSpokenNames) {
    VQX3MenuNode::Values values;
    // Title, description and identifier are three different strings, so the name check below can
    // tell which of them is spoken.
    values.title = "Record";
    values.description = "Records the call";
    const QString recordItem = QStringLiteral("RecordItemUnderTest");
    values.automationIdentifier = recordItem;
    values.type = 3; // a row with its description
    auto* row = VQX3MenuItemViewFactory::viewForMenuNode(VQX3MenuNode::make(values));
    row->setParent(&window);
    EXPECT_EQ(row->objectName(), recordItem);
    // `findChild` searches only below the window, so this works because the row was given its
    // parent first. It shows that the identifier can be used to find the row by type and object
    // name.
    EXPECT_EQ(window.findChild<VQX3MenuItemView*>(recordItem), row);
    EXPECT_EQ(spokenName(row), "Record");
    // The inner parts are checked as well: an identifier copied into a label's or icon's
    // accessible name would be read aloud even though the row itself is named correctly.
    for (QWidget* part : row->findChildren<QWidget*>()) {
        EXPECT_NE(part->accessibleName(), recordItem) << part->objectName().toStdString();
    }
}

// A switch is a check box to a screen reader: it reads its state, and its toggle action
// and the Space key flip it and run its action as a click does.
TEST_F(ControlsFixture, ASwitchIsToggledByAScreenReaderAndTheKeyboard) {
    auto* control = new VQX3Switch(&window);
    control->setToolTip("Do not disturb");
    int actions = 0;
    control->setAction([&actions](VQX3Switch*) { ++actions; });
    // The same interface is used to the end of the test, so it has to report the switch's present
    // state on every call and not a copy taken now.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->role(), QAccessible::CheckBox);
    EXPECT_FALSE(spoken->state().checked);
    ASSERT_TRUE(spoken->actionInterface());
    // The first flip turns the switch on, and the Space key below turns it off again. Each runs
    // the action once, which gives the count of 2.
    spoken->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(control->checked());
    EXPECT_TRUE(spoken->state().checked);
    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_FALSE(control->checked());
    EXPECT_EQ(actions, 2);
    control->setEnabled(false);
    EXPECT_TRUE(spoken->actionInterface()->actionNames().isEmpty());
    // While disabled the switch offers no actions, and a direct `toggleByUser` call changes
    // neither the state nor the count, so the refusal does not depend on the caller asking first.
    control->toggleByUser();
    EXPECT_FALSE(control->checked());
    EXPECT_EQ(actions, 2);
}

// A running time is read as its time: the name says what it is, the text is what shows,
// and the number behind it is the time in seconds (a screen reader's value is a number).
TEST_F(ControlsFixture, ARunningTimeIsReadAsItsTimeAndACountAsItsNumber) {
    // Shown times are minutes and seconds, with hours in front if needed: "12:05" is 12 * 60 + 5 =
    // 725 and "1:02:03" is 3600 + 120 + 3 = 3723. No value results when the seconds have one digit
    // or reach 60, when there is no colon or there are four parts, or when the first part is
    // negative or missing. That differs from "0:00", which is a real time of 0.
    const struct {
        const char* shown;
        std::optional<int> seconds;
    } times[] = {{"0:27", 27}, {"12:05", 725}, {"1:02:03", 3723},  {"0:00", 0},   {"Calling...", {}}, {"1:5", {}},
                 {"1:60", {}}, {"27", {}},     {"1:02:03:04", {}}, {"-1:00", {}}, {":30", {}},        {"", {}}};
    for (const auto& time : times) {
        EXPECT_EQ(VQX3Accessibility::secondsOfShownTime(time.shown), time.seconds) << time.shown;
    }

    auto* timer = new QLabel(QStringLiteral("0:27"), &window);
    // Qt names a plain label by its text. After this call the name stays "Call time", and the
    // changing text is reached through the text and value interfaces instead.
    VQX3Accessibility::nameWithValue(timer, QStringLiteral("Call time"));
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(timer);
    ASSERT_TRUE(spoken && spoken->valueInterface() && spoken->textInterface());
    EXPECT_EQ(spoken->text(QAccessible::Name), "Call time");
    EXPECT_EQ(spoken->valueInterface()->currentValue().toDouble(), 27.0);
    // An end offset of -1 means up to the end of the text. The check after the change passes the
    // character count instead, so both ways of asking for the whole text are covered.
    EXPECT_EQ(spoken->textInterface()->text(0, -1), "0:27");
    timer->setText(QStringLiteral("1:00:01"));
    // The value is worked out from the new text: 1 * 3600 + 0 * 60 + 1 = 3601. The interface
    // fetched before the change has to give it.
    EXPECT_EQ(spoken->valueInterface()->currentValue().toDouble(), 3601.0);
    EXPECT_EQ(spoken->textInterface()->text(0, spoken->textInterface()->characterCount()), "1:00:01");

    auto* count = new QLabel(QStringLiteral("4"), &window);
    VQX3Accessibility::nameWithValue(count, QStringLiteral("Participants"));
    // "4" has no colon, so by the table above it is not a time; the value is then the number
    // itself.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(count)->valueInterface()->currentValue().toInt(), 4);
}

// The continuous action is a button to a screen reader, read by the title it shows; its
// press action and Space or Return reach the delegate as a click does, and while it takes
// no presses it offers none.
TEST_F(ControlsFixture, AContinuousActionIsPressedByAScreenReaderAndTheKeyboard) {
    struct Counter : VQX3ContinuousActionControllerDelegate {
        int presses = 0;
        void continuousActionControllerDidTriggerAction(VQX3ContinuousActionController*) override { ++presses; }
    };
    // The test keeps its own shared pointer, so the counter stays alive to the last check whatever
    // kind of reference the controller holds.
    auto counter = std::make_shared<Counter>();
    auto* control = new VQX3ContinuousActionController(&window);
    control->setActionTitle("Search for Endpoints");
    control->setProgressTitle("Searching for Endpoints...");
    control->setDelegate(counter);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(spoken && spoken->actionInterface());
    EXPECT_EQ(spoken->role(), QAccessible::Button);
    EXPECT_EQ(spoken->text(QAccessible::Name), "Search for Endpoints");
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(counter->presses, 1);
    // `QTest::keyClick` hands the key straight to the given widget, so the key presses below would
    // pass even if Tab could not reach the control. That is why the focus policy is checked
    // separately.
    EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0);
    QTest::keyClick(control, Qt::Key_Space);
    QTest::keyClick(control, Qt::Key_Return);
    // One press came from the accessibility action, one from Space and one from Return.
    EXPECT_EQ(counter->presses, 3);
    control->setInProgress(true);
    EXPECT_EQ(spoken->text(QAccessible::Name), "Searching for Endpoints...");
    EXPECT_TRUE(spoken->state().busy);
    // Being in progress changes the name and the busy state, while this call is what stops
    // presses. Afterwards the action list is empty, and neither the press action nor Space moves
    // the count from 3.
    control->setUserInteractionEnabled(false);
    EXPECT_TRUE(spoken->actionInterface()->actionNames().isEmpty());
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_EQ(counter->presses, 3);
}

// A screen reader that counted a container's children before one of them went away asks
// for a child past the last one: it gets none, and the program goes on.
TEST_F(ControlsFixture, AChildAskedForPastTheLastOneOfAContainerIsNone) {
    // Qt keeps the interface it first made for an object, so anything that affects how interfaces
    // are made has to run before the first query.
    VQX3Accessibility::installButtonActions();
    auto* container = new QWidget(&window);
    auto* first = new QWidget(container);
    auto* second = new QWidget(container);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(container);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->role(), QAccessible::Client);
    ASSERT_EQ(spoken->childCount(), 2);
    EXPECT_EQ(spoken->child(1)->object(), second);
    // Deleting a widget takes it out of its parent's children, so index 1, valid a moment ago, is
    // now past the end. The remaining child keeps index 0, and a negative index is answered with
    // none as well.
    delete second;
    EXPECT_EQ(spoken->childCount(), 1);
    EXPECT_EQ(spoken->child(0)->object(), first);
    EXPECT_FALSE(spoken->child(1));
    EXPECT_FALSE(spoken->child(-1));
}

// A reader that counted a scroll area's children while its scroll bars were shown asks
// for them after they went: it gets none (Qt's own interface read past its list). Every
// kind of scroll area without an interface of its own is covered, and the children keep
// their numbers both ways.
TEST_F(ControlsFixture, AScrollAreaAnswersAChildPastItsLastOneWithNone) {
    VQX3Accessibility::installButtonActions();
    // The header only refers to this model, so the model is declared outside the loop and outlives
    // each area built there.
    QStandardItemModel model(3, 3);
    const std::vector<std::pair<const char*, std::function<QAbstractScrollArea*()>>> kinds = {
        {"scroll area",
         [&] {
             auto* area = new QScrollArea(&window);
             auto* content = new QWidget;
             // Content far larger than the 200 by 150 area makes both scroll bars appear by
             // themselves. The other two kinds force theirs on by policy. `setWidget` hands the
             // content over to the area, which deletes it.
             content->setMinimumSize(2000, 2000);
             area->setWidget(content);
             return area;
         }},
        {"graphics view",
         [&] {
             auto* view = new QGraphicsView(&window);
             view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
             view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
             return view;
         }},
        {"header",
         [&] {
             auto* header = new QHeaderView(Qt::Horizontal, &window);
             header->setModel(&model);
             header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
             return header;
         }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        QAbstractScrollArea* area = make();
        area->setGeometry(0, 0, 200, 150);
        area->show();
        // Layout and the showing of scroll bars are partly done by posted events, so these have to
        // be handled before children are counted. The same holds after the policies change below.
        QApplication::processEvents();
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(area);
        ASSERT_TRUE(spoken);
        EXPECT_EQ(spoken->role(), QAccessible::Client);
        const int shown = spoken->childCount();
        // Two is the least that serves all kinds, since the header turns on only its horizontal
        // bar. With fewer children, nothing would disappear later and the past-the-end requests
        // would prove nothing.
        ASSERT_GE(shown, 2) << "the viewport and a scroll bar";
        EXPECT_EQ(spoken->child(0)->object(), area->viewport());
        for (int i = 0; i < shown; ++i) {
            // Index to child and child back to index have to agree, and each child has to name the
            // area's own interface as its parent; otherwise a reader walking the tree up and down
            // would lose its place.
            EXPECT_EQ(spoken->indexOfChild(spoken->child(i)), i);
            EXPECT_EQ(spoken->child(i)->parent(), spoken);
        }

        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QApplication::processEvents();
        EXPECT_EQ(spoken->childCount(), 1);
        // Only the viewport, index 0, is left. If three children were shown before, the indexes
        // asked are -1, 1, 2, 3 and 8: the two that were valid earlier, the old end, and values
        // outside both counts.
        for (const int asked : {-1, 1, shown - 1, shown, shown + 5}) {
            EXPECT_FALSE(spoken->child(asked)) << asked;
        }
        // A scroll bar sits inside a small container widget, and that container is what the area
        // lists as its child. Once hidden it has to give -1, in step with `child`, which no longer
        // returns it.
        EXPECT_EQ(
            spoken->indexOfChild(QAccessible::queryAccessibleInterface(area->horizontalScrollBar()->parentWidget())),
            -1);
        delete area;
    }
}

TEST(AnnouncementTest, ATextIsANamedNotificationOfTheActiveWindowThatTakesNothing) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    // The host window is chosen by what is active, and activation arrives asynchronously from the
    // window system. Without this wait the checks below could run before any window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The field takes the focus before anything is announced, so the last check can show that two
    // announcements did not move it.
    field->setFocus();
    ASSERT_EQ(VQX3Announcement::hostWindow(), &window);

    VQX3Announcement::announce(QStringLiteral("Incoming call from Ann Lee"));
    QWidget* view = VQX3Announcement::announcementView(&window);
    ASSERT_TRUE(view);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Notification);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Incoming call from Ann Lee"));
    VQX3Announcement::announce(QString()); // nothing to say: the last text stays
    VQX3Announcement::announce(QStringLiteral("Call with Ann Lee ended"));
    // The view is reused for the second text, which is also why the interface fetched after the
    // first one can be asked for the new name.
    EXPECT_EQ(VQX3Announcement::announcementView(&window), view) << "one notification per window";
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Call with Ann Lee ended"));
    EXPECT_EQ(VQX3Announcement::lastAnnouncement(&window), QStringLiteral("Call with Ann Lee ended"));

    // The notification must stay out of the user's way: it cannot take the focus, mouse events
    // pass through it, and it covers at most one pixel.
    EXPECT_FALSE(accessible->state().focusable);
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_LE(view->width() * view->height(), 1);
    EXPECT_TRUE(field->hasFocus());
}

// The main window is shown but the panel is the active one, so this separates "active" from
// "host". A tool panel is passed over while an ordinary window is visible and becomes the host
// only when no other is left.
TEST(AnnouncementTest, APanelThatHasTheFocusLeavesTheAnnouncementToTheWindowBehindIt) {
    QWidget main;
    main.show();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    EXPECT_EQ(VQX3Announcement::hostWindow(), &main);
    main.hide();
    EXPECT_EQ(VQX3Announcement::hostWindow(), &panel) << "the only window on screen";
}
