// The small views a person picks contacts and numbers with: a contact menu's row
// (title, description, the chosen-entry mark and the highlighted icon), the row of a
// contact with its number in the add-participant lists (dimmed without a number, the
// number menu, the number chosen there), and the view contacts are dropped on.

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/ContactsUI/VQX3ContactContextMenuItemView.h"
#include "Sources/ContactsUI/VQX3ContactWithNumberRowView.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ContactDragandDropView.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace contact_picking {

using VQX3ColorExtension::colorForKeyPath;

// Builds menu nodes, contacts and drag data by hand, feeds them to the picking views and reads
// back what the widgets then show. The menu row comes from the factory and follows its node, so
// changing the node is enough to change the row. The contact row is driven through its own hover,
// press and configure methods, while a recorder takes its tooltips and a node's click handler is
// run to choose a number. The drop view gets its drag calls straight from the test, and a
// recording delegate supplies the answers and notes the order in which it was asked.
std::shared_ptr<VQX3MenuNode> node(const QString& title, const QString& description, bool enabled, bool chosen,
                                   const QString& icon = QString()) {
    VQX3MenuNode::Values values;
    values.title = title;
    values.description = description;
    values.type = VQX3ContactContextMenuItemView::MenuNodeType;
    values.enabled = enabled;
    // The chosen flag travels as the node's represented feature; the tests see it again as the
    // thumbnail's opacity, 1.0 when set and 0.0 when not.
    values.representedFeatureEnabled = chosen;
    values.highlightedIconName = icon;
    return VQX3MenuNode::make(values);
}

TEST(ContactContextMenuItemViewTest, ShowsTitleInCapitalsTheMarkOfTheChosenEntryAndTheIconOnlyWhileHighlighted) {
    // Has to come before the first viewForMenuNode call, because the factory finds the view class
    // by the type the node carries.
    VQX3ContactContextMenuItemView::registerWithMenuItemViewFactory();
    const QColor white = colorForKeyPath(QStringLiteral("VQX3White"));
    const QColor orange = colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    QColor dimmed = white;
    // White at half alpha is the colour expected of a disabled row's title and description, even
    // while the row is highlighted.
    dimmed.setAlphaF(0.5);
    struct Case {
        const char* what;
        std::shared_ptr<VQX3MenuNode> node;
        bool highlighted;
        QString title;
        double thumbnailOpacity;
        QColor colour;
        bool iconShown;
    };
    // The icon needs three things at once: an enabled node, the highlight and an icon name. "Work"
    // has them all and shows it, "Home" has the name and the highlight but is disabled, and "Cell"
    // lacks the name. The mark does not depend on enabling: "Home" is disabled yet chosen, so its
    // opacity is still 1.0.
    const Case cases[] = {
        {"no title or description", node(QString(), QString(), true, false), false, QString(), 0.0, white, false},
        {"a title is upper-cased", node(QStringLiteral("Call"), QStringLiteral("+1 555"), true, true), false,
         QStringLiteral("CALL"), 1.0, white, false},
        {"highlighted shows the icon", node(QStringLiteral("Work"), QStringLiteral("7000"), true, false, "us-voice-h"),
         true, QStringLiteral("WORK"), 0.0, orange, true},
        {"a disabled row stays dimmed", node(QStringLiteral("Home"), QStringLiteral("7001"), false, true, "us-voice-h"),
         true, QStringLiteral("HOME"), 1.0, dimmed, false},
        {"no icon name, no icon", node(QStringLiteral("Cell"), QStringLiteral("7002"), true, false), true,
         QStringLiteral("CELL"), 0.0, orange, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made as the menus make it: through the factory, by the node's type.
        auto* view = dynamic_cast<VQX3ContactContextMenuItemView*>(VQX3MenuItemViewFactory::viewForMenuNode(c.node));
        ASSERT_NE(view, nullptr);
        // Owns the view for this pass of the loop, so it is deleted before the next case makes its
        // own.
        std::unique_ptr<QWidget> owner(view);
        view->updateStateWithHighlightedState(c.highlighted);
        EXPECT_EQ(view->titleTextField()->text(), c.title);
        // Unlike the title, the description is expected exactly as the node holds it.
        EXPECT_EQ(view->descriptionTextField()->text(), c.node->menuNodeDescription());
        EXPECT_FALSE(view->thumbnailImageView()->image().isNull()) << "a node without one shows default-endpoint";
        EXPECT_DOUBLE_EQ(view->thumbnailImageView()->opacity(), c.thumbnailOpacity);
        EXPECT_EQ(view->titleTextField()->textColor(), c.colour);
        EXPECT_EQ(view->descriptionTextField()->textColor(), c.colour);
        // The view is never shown here, so isVisible would be false in every case; isVisibleTo
        // tells whether the icon would appear once its row does.
        EXPECT_EQ(view->highlightedIconImageView()->isVisibleTo(view), c.iconShown);
    }

    // Turning the node's feature on while the menu shows marks the row at once.
    const auto numberNode = node(QStringLiteral("Work"), QStringLiteral("7000"), true, false);
    std::unique_ptr<QWidget> owner(VQX3MenuItemViewFactory::viewForMenuNode(numberNode));
    auto* view = static_cast<VQX3ContactContextMenuItemView*>(owner.get());
    // The node has to know the view made for it, since the setter called next is given nothing but
    // the new value.
    ASSERT_EQ(numberNode->holderView(), view);
    // No updateStateWithHighlightedState call follows: the node started unchosen, and the opacity
    // must reach 1.0 through the setter alone.
    numberNode->setRepresentedFeatureEnabled(true);
    EXPECT_DOUBLE_EQ(view->thumbnailImageView()->opacity(), 1.0);
    // The spoken name joins title and description and keeps the title's own spelling, "Work" and
    // not "WORK".
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Work 7000"));
}

// --- The contact-with-number row -------------------------------------------------------

class RecordingTooltips : public VQX3TooltipPresenter {
public:
    using VQX3TooltipPresenter::showTooltipForView;
    // Keeps message and delay in two parallel lists, so comparing a whole list also checks how
    // many tooltips were asked for.
    void showTooltipForView(QWidget*, const QRectF&, const QString& message, double delay) override {
        shown.append(message);
        delays.append(delay);
    }
    void cancelCurrentTooltip() override { ++cancels; }
    double tooltipMaxWidth() const override { return 0; }
    void setTooltipMaxWidth(double) override {}
    bool isTooltipShown() const override { return false; }
    QString shownMessage() const override { return {}; }
    QStringList shown;
    QList<double> delays;
    int cancels = 0;
};

// The first name doubles as the contact id, so contacts made with different first names, such as
// Ines and Cy, also differ by id.
std::shared_ptr<VQX3Contact> contactWith(const QString& first, const QList<KXContactPhoneField>& phones) {
    KXContactData data;
    data.contactId = first;
    data.firstName = first;
    data.lastName = QStringLiteral("Picker");
    data.phoneNumbers = phones;
    data.contactSources = {KXContactSourceType::Local};
    return VQX3Contact::create(KXContact::create(data), false);
}

TEST(ContactWithNumberRowViewTest, TheLookFollowsDisabledHoveredAndSelectedInThatOrder) {
    using Row = VQX3ContactWithNumberRowView;
    struct Case {
        bool disabled, hovered, selected;
        const char* background;
    };
    // Each row clears the strongest flag still set. With all three on, disabled wins and gives
    // white; without it hover gives orange; selection counts only when neither of the others is
    // set. The disabled and the plain row share the same white.
    const Case cases[] = {
        {true, true, true, "VQX3White"},
        {false, true, true, "VQX3MidOrange"},
        {false, false, true, "VQX3AddParticipantWindowContactHoverColor"},
        {false, false, false, "VQX3White"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Row::backgroundColorKey(c.disabled, c.hovered, c.selected), QString::fromLatin1(c.background));
    }
    EXPECT_EQ(Row::textColorKey(true), QStringLiteral("VQX3White"));
    EXPECT_EQ(Row::textColorKey(false), QStringLiteral("VQX3BlueGray"));
}

TEST(ContactWithNumberRowViewTest, ANumberlessContactIsDimmedAndSaysWhyWithoutHighlighting) {
    // Covers two kinds of contact without a number: the null string leaves the phone list empty,
    // while the other one is not null and so adds a phone entry that carries it. Both must end in
    // the same dimmed row.
    for (const QString& empty : {QString(), QStringLiteral("")}) {
        QList<KXContactPhoneField> phones;
        if (!empty.isNull()) {
            phones.append({empty, KXContactPhoneNumberType::Work, true, true});
        }
        VQX3ContactWithNumberRowView row(nullptr);
        // The test keeps its own pointer to the recorder to read the lists after the row has used
        // it.
        auto tooltips = std::make_shared<RecordingTooltips>();
        row.setTooltipHandler(tooltips);
        row.resize(400, 44);
        row.configureWithContact(contactWith(QStringLiteral("Nadia"), phones), 0);
        EXPECT_TRUE(row.isDisabled());
        EXPECT_TRUE(row.overlayView()->isVisibleTo(&row));
        // Copied before the hover, so the name's colour afterwards can be compared with what it
        // was, whatever that colour is.
        const QPalette before = row.displayNameLabel()->palette();
        row.handleMouseEntered();
        EXPECT_EQ(row.displayNameLabel()->palette().color(QPalette::WindowText), before.color(QPalette::WindowText));
        // The container for the number stays closed; the hover on a row with a number, in the next
        // test, opens it to NumberContainerWidth.
        EXPECT_EQ(row.defaultNumberContainer()->width(), 0);
        EXPECT_EQ(tooltips->shown, QStringList{QStringLiteral("This contact doest not have a saved number")});
        EXPECT_EQ(tooltips->delays, QList<double>{0.5});
        row.handleMouseExited();
        row.cancelTooltip();
        // Leaving the row and the explicit cancel may each reach the presenter, so at least one
        // call is asked for and not an exact count.
        EXPECT_GE(tooltips->cancels, 1);
    }
}

TEST(ContactWithNumberRowViewTest, TheNumberMenuChoosesTheNumberToDialAndAReusedRowForgetsIt) {
    const auto ines =
        contactWith(QStringLiteral("Ines"), {{QStringLiteral("7000"), KXContactPhoneNumberType::Work, true, true},
                                             {QStringLiteral("7001"), KXContactPhoneNumberType::Mobile, false, true}});
    QWidget window;
    window.resize(460, 60);
    // The window is the row's parent and deletes it at the end of the test, so the plain pointer
    // needs no delete.
    auto* row = new VQX3ContactWithNumberRowView(nullptr, &window);
    row->setGeometry(0, 0, 460, 44);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    row->configureWithContact(ines, 3);
    EXPECT_FALSE(row->isDisabled());
    EXPECT_EQ(row->preferedContactNumber(), QStringLiteral("7000"));
    // Only the end is compared, because the label puts the number's type name in front; the full
    // text is checked after the mobile number is chosen.
    EXPECT_TRUE(row->defaultNumberLabel()->text().endsWith(QStringLiteral(" 7000")));
    row->setHovered(true);
    EXPECT_EQ(row->defaultNumberContainer()->width(), VQX3ContactWithNumberRowView::NumberContainerWidth);
    EXPECT_EQ(row->displayNameLabel()->palette().color(QPalette::WindowText),
              colorForKeyPath(QStringLiteral("VQX3White")));

    // The more button opens the numbers, through its accessibility press as a reader would.
    QAccessibleInterface* more = QAccessible::queryAccessibleInterface(row->moreButton());
    // Stops the test here if the button has no accessible interface or no actions, as the lines
    // below dereference both.
    ASSERT_TRUE(more && more->actionInterface());
    EXPECT_FALSE(more->text(QAccessible::Name).isEmpty());
    more->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(row->menuFlowController() && row->menuFlowController()->menuOpen());
    const auto root = row->menuWindow()->tableController()->rootMenuNode();
    ASSERT_EQ(root->children().size(), 2);
    EXPECT_EQ(root->children().at(0)->menuNodeDescription(), QStringLiteral("7000"));
    EXPECT_TRUE(root->children().at(0)->representedFeatureEnabled()) << "the number dialled now is marked";
    EXPECT_FALSE(root->children().at(1)->representedFeatureEnabled());
    EXPECT_EQ(root->children().at(1)->automationIdentifier(),
              VQX3ContactWithNumberRowView::NumberMenuItemAutomationIdentifier);
    // Pictures of the menu and the row are saved only when the variable names a folder; otherwise
    // the block is skipped, and no expectation depends on it.
    if (const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        TestSupport::processEvents();
        row->menuWindow()->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/number-menu.png"));
        window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/contact-with-number-row.png"));
    }
    // Pressing again closes it.
    row->moreButtonAction();
    EXPECT_FALSE(row->menuFlowController()->menuOpen());

    // Choosing the mobile number: the label and the number to dial follow.
    row->moreButtonAction();
    const auto mobile = row->menuWindow()->tableController()->rootMenuNode()->children().at(1);
    // Runs the entry's handler with the entry itself as argument, as a click on it would, without
    // sending mouse events to the menu window.
    mobile->onClickHandler()(mobile);
    EXPECT_EQ(row->preferedContactNumber(), QStringLiteral("7001"));
    EXPECT_EQ(row->defaultNumberLabel()->text(),
              row->validTypeNameForEndpoint(*row->preferedContactEndpoint()).toUpper() + QStringLiteral(" 7001"));
    // Each press toggles the menu, so of these two one closes it and the other opens it. Whichever
    // state the choice left it in, the mark is read after a new opening, and it must now be on
    // 7001, the second entry.
    row->moreButtonAction();
    row->moreButtonAction();
    EXPECT_TRUE(row->menuWindow()->tableController()->rootMenuNode()->children().at(1)->representedFeatureEnabled());
    row->menuFlowController()->closeMenu();

    // The same row reused for another contact starts without that choice.
    const auto cy =
        contactWith(QStringLiteral("Cy"), {{QStringLiteral("7100"), KXContactPhoneNumberType::Work, true, true}});
    row->configureWithContact(cy, 4);
    // With no number chosen the endpoint is empty, yet the number to dial still falls back to the
    // contact's own: 7100 here, as it was 7000 for Ines before the menu was used.
    EXPECT_FALSE(row->preferedContactEndpoint());
    EXPECT_EQ(row->preferedContactNumber(), QStringLiteral("7100"));

    // A typed number is selected from the start and shows no presence.
    row->configureWithString(QStringLiteral("sip:room@example.org"), 0);
    EXPECT_TRUE(row->isSelected());
    EXPECT_FALSE(row->presenceImage()->isVisibleTo(row));
    EXPECT_EQ(row->displayNameLabel()->text(), QStringLiteral("sip:room@example.org"));
}

// --- The drop view -----------------------------------------------------------------------

class RecordingDropDelegate : public VQX3StagingAreaDragDestinationDelegate {
public:
    // What draggingEntered answers. Tests change it between calls to play a delegate that takes
    // the drag or refuses it.
    Qt::DropAction answer = Qt::CopyAction;
    bool takes = true;
    QStringList calls;
    Qt::DropAction draggingEntered(const QMimeData*) override {
        calls << QStringLiteral("entered");
        return answer;
    }
    void draggingExited(const QMimeData*) override { calls << QStringLiteral("exited"); }
    void draggingEnded(const QMimeData*) override { calls << QStringLiteral("ended"); }
    bool performDragOperation(const QMimeData*) override {
        calls << QStringLiteral("perform");
        return takes;
    }
};

// One colour over the whole 12 by 12 picture, so a single pixel is enough to tell which picture
// the view shows.
QByteArray png(const QColor& colour) { return TestSupport::pngOfColour(colour, QSize(12, 12)); }

TEST(ContactDragandDropViewTest, TakenContactsShowTheDropImageARefusalKeepsTheBadgeAndNoDelegateRefusesTheDrop) {
    QMimeData drag;
    // Blue goes under the contacts' type and red under the drop image's type, so a red pixel
    // proves that the view read the second one.
    drag.setData(VQX3DraggedContactsPasteboardType, png(Qt::blue));
    drag.setData(VQX3StagingAreaDropImagePasteboardType, png(Qt::red));
    QMimeData badgeOnly;
    badgeOnly.setData(VQX3DraggedContactsPasteboardType, png(Qt::blue));

    VQX3ContactDragandDropView view;
    auto delegate = std::make_shared<RecordingDropDelegate>();
    // The view must not keep the delegate alive: the reset near the end drops the test's pointer,
    // and the view is then expected to act as if it had none.
    view.setDraggingDestinationDelegate(delegate);
    EXPECT_EQ(view.draggingEntered(&drag), Qt::CopyAction);
    ASSERT_FALSE(view.draggingImage().isNull());
    EXPECT_EQ(view.draggingImage().pixelColor(5, 5), QColor(Qt::red));
    view.draggingExited(&drag);
    EXPECT_TRUE(view.draggingImage().isNull()) << "the badge is back";
    EXPECT_TRUE(view.performDragOperation(&drag));
    view.draggingEnded(&drag);
    // Comparing the whole list shows that each of the four calls reached the delegate exactly once
    // and in the order the view received them.
    EXPECT_EQ(delegate->calls, (QStringList{"entered", "exited", "perform", "ended"}));

    // Refused: the refusal goes back unchanged and the badge stays.
    delegate->answer = Qt::IgnoreAction;
    EXPECT_EQ(view.draggingEntered(&drag), Qt::IgnoreAction);
    // The exit above had already cleared the image, so a null one here means that the refused
    // entry did not set it again, although the drag carries a drop image.
    EXPECT_TRUE(view.draggingImage().isNull());
    // No drop image in the drag: still offered as copy, with its own badge.
    delegate->answer = Qt::CopyAction;
    EXPECT_EQ(view.draggingEntered(&badgeOnly), Qt::CopyAction);
    EXPECT_TRUE(view.draggingImage().isNull());

    // Nobody to ask: entering offers copy, a drop is refused.
    delegate.reset();
    EXPECT_EQ(view.draggingEntered(&drag), Qt::CopyAction);
    // Entering and dropping differ without a delegate: the copy offered on entry is no promise,
    // since nobody is there to take the contacts.
    EXPECT_FALSE(view.performDragOperation(&drag));
}

} // namespace contact_picking
