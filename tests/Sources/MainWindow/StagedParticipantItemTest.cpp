/*
 * Checks how a staged participant item labels its contact, how selection governs its close button,
 * and what reaches its delegate when that button is clicked. The fixture gives every test its own
 * contacts manager, registered in the default container, and a strip widget on which stage()
 * places items that share one recording delegate. The first test reads labels and menu nodes
 * without showing the strip. The second shows it and drives two items by mouse and focus, so its
 * steps depend on the selection left by the ones before.
 */
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Contacts/Model/VQX3ContactTypeNames.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3ParticipantViewController.h"
#include "Sources/MainWindow/VQX3StagedContactModel.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "support/TestSupport.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString PagerNumber = QStringLiteral("+4755501001");
const QString MobileNumber = QStringLiteral("+4755501002");

// Puts a ready-made contacts manager into a container, so that a lookup there yields the same
// object the fixture passes to its items rather than a second manager.
class StagedItemAssembly : public VQX3Assembly {
public:
    explicit StagedItemAssembly(std::shared_ptr<VQX3ContactsManager> contacts) : m_contacts(std::move(contacts)) {}
    QString assemblyName() const override { return QStringLiteral("StagedItemAssembly"); }
    QList<VQX3Definition> definitions() const override {
        // The local copy lets the lambda capture the shared pointer itself instead of this, so the
        // factory stays valid even if the assembly is gone when the lazy singleton is first asked
        // for.
        auto contacts = m_contacts;
        return {VQX3Definition::withClass<VQX3ContactsManager>(QStringLiteral("contactsManager"),
                                                               VQX3Scope::LazySingleton,
                                                               [contacts](VQX3Resolution&) { return contacts; })};
    }

private:
    std::shared_ptr<VQX3ContactsManager> m_contacts;
};

// Keeps the entries it is told about in call order. Holding shared pointers lets a test compare a
// reported entry by identity with the one it staged.
struct RecordingItemDelegate : VQX3ParticipantViewControllerDelegate {
    QList<std::shared_ptr<VQX3StagedContactModel>> removed;
    QList<std::shared_ptr<VQX3StagedContactModel>> updated;
    void removeParticipant(const std::shared_ptr<VQX3StagedContactModel>& entry) override { removed << entry; }
    void updateParticipant(const std::shared_ptr<VQX3StagedContactModel>& entry) override { updated << entry; }
};

// Staged items on a strip of their own, with the contacts manager in the container as
// the program has it.
class StagedParticipantItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        service = KXContactService::create(QStringLiteral("item-user"),
                                           TestSupport::homeDirectory() + QStringLiteral("/staged-item.sqlite"));
        contacts = std::make_shared<VQX3ContactsManager>();
        contacts->setContactService(service);
        // The manager already has its service by now, so code that resolves it from the default
        // container finds it ready. TearDown() resets that default, otherwise the next test would
        // start with this container.
        VQX3Container::containerWithAssemblies({std::make_shared<StagedItemAssembly>(contacts)})->makeDefault();
        strip = std::make_unique<QWidget>();
        strip->resize(600, 80);
        // What has the keyboard when the strip opens, as the main window's search field.
        new QLineEdit(strip.get());
    }
    void TearDown() override {
        // Items go before the strip they were configured with, so none of them outlives that
        // widget.
        items.clear();
        strip.reset();
        VQX3Container::resetDefaultContainer();
    }

    static VQX3ContactPtr contactNamed(const QString& first, const QString& last) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(last);
        editable->setDisplayName(first + QLatin1Char(' ') + last);
        // A pager is not among the kinds the contact service offers for a number.
        editable->phoneNumbers().append({PagerNumber, KXContactPhoneNumberType::Pager, false, true});
        // The pager number is appended first and the mobile number second; the Call rows expected
        // further down rely on this order.
        editable->phoneNumbers().append({MobileNumber, KXContactPhoneNumberType::Mobile, false, true});
        return VQX3Contact::create(editable);
    }
    // Builds an item over a new entry and hands it the shared delegate and the strip. The contact
    // may be null, which leaves an entry with just a number. The fixture keeps a reference in
    // items, so an item lives until TearDown() even if the test drops its own.
    std::shared_ptr<VQX3ParticipantViewController> stage(const VQX3ContactPtr& contact, const QString& number) {
        auto entry = std::make_shared<VQX3StagedContactModel>();
        entry->setContact(contact);
        entry->setNumber(number);
        auto item = std::make_shared<VQX3ParticipantViewController>(contacts);
        item->configureWithContact(entry, &delegate, strip.get());
        // The count is read before the item is added, so the first item sits at x = 0, the second
        // at 200 and the third at 400, side by side on the 600 wide strip.
        item->view()->move(int(items.size()) * 200, 30);
        items.push_back(item);
        return item;
    }
    // Flattens the Call submenu into one string per row: the title, two spaces, then the
    // description. A menu without a Call node gives an empty list.
    static QStringList callRows(const std::shared_ptr<VQX3ParticipantViewController>& item) {
        QStringList rows;
        for (const auto& node : item->menuModel()->children()) {
            if (node->automationIdentifier() == VQX3AutomationStagingAreaParticipantCallMenuIdentifier) {
                for (const auto& row : node->children()) {
                    rows << row->title() + QStringLiteral("  ") + row->menuNodeDescription();
                }
            }
        }
        return rows;
    }
    static double closeOpacity(const std::shared_ptr<VQX3ParticipantViewController>& item) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(item->closePlainButton()->graphicsEffect());
        // Without an opacity effect a widget is drawn fully opaque, hence 1.0. A check for 0.0
        // therefore also proves that the effect is there.
        return effect ? effect->opacity() : 1.0;
    }

    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> contacts;
    std::unique_ptr<QWidget> strip;
    RecordingItemDelegate delegate;
    std::vector<std::shared_ptr<VQX3ParticipantViewController>> items;
};

} // namespace

TEST_F(StagedParticipantItemTest, AddressLabelsAreTheOnesTheContactEditorOffers) {
    const QString work = VQX3ContactTypeNames::nameForPhoneNumberType(KXContactPhoneNumberType::Work);
    const QString mobile = VQX3ContactTypeNames::nameForPhoneNumberType(KXContactPhoneNumberType::Mobile);
    // If pager and work had the same name, the label checks below would pass whichever kind the
    // item used, so the test stops here in that case.
    ASSERT_NE(VQX3ContactTypeNames::nameForPhoneNumberType(KXContactPhoneNumberType::Pager), work);

    auto item = stage(contactNamed(QStringLiteral("Paula"), QStringLiteral("Pager")), PagerNumber);
    // The pager number is labelled as the editor would show it (the default kind), in
    // the item and in its Call rows; the mobile number keeps its own kind.
    EXPECT_EQ(item->typeTextField()->text(), work);
    // Row titles are the upper-case form of the type name, while the item's own label keeps the
    // name as it is.
    EXPECT_EQ(callRows(item), (QStringList{work.toUpper() + QStringLiteral("  ") + PagerNumber,
                                           mobile.toUpper() + QStringLiteral("  ") + MobileNumber}));
    auto mobileItem = stage(contactNamed(QStringLiteral("Mona"), QStringLiteral("Mobile")), MobileNumber);
    EXPECT_EQ(mobileItem->typeTextField()->text(), mobile);
    // Type 0 lists both numbers of the contact, not just the staged one; a type without endpoints
    // gives an empty list.
    EXPECT_EQ(mobileItem->endpointsForEndpointType(0).size(), 2);
    EXPECT_TRUE(mobileItem->endpointsForEndpointType(7).isEmpty());

    // A bare number: the number as name, "Other", a menu of the header and Remove.
    auto bare = stage(nullptr, QStringLiteral("5006"));
    EXPECT_EQ(bare->typeTextField()->text(), QStringLiteral("Other"));
    EXPECT_EQ(bare->nameTextField()->text(), QStringLiteral("5006"));
    EXPECT_EQ(bare->nameTextField()->objectName(), VQX3AutomationStagingAreaCollectionViewItemNameIdentifier);
    QStringList entries;
    for (const auto& node : bare->menuModel()->children()) {
        entries << node->title();
    }
    EXPECT_TRUE(bare->menuModel()->children().first()->drawSeparator()) << "the header stands apart";
    // Comparing the whole list also proves that a bare number gets no Call entry.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("5006"), QStringLiteral("Remove from setup")}));
}

TEST_F(StagedParticipantItemTest, OnlyTheSelectedItemOffersItsCloseButtonAndALongNameEndsInAnEllipsis) {
    // Long enough to exceed NameMaximumWidth, which the cut below depends on.
    const QString longLast = QStringLiteral("Featherstonehaugh-Cholmondeley-Marjoribanks");
    auto first = stage(contactNamed(QStringLiteral("Annabel"), longLast), PagerNumber);
    auto second = stage(contactNamed(QStringLiteral("Bo"), QStringLiteral("Short")), MobileNumber);
    strip->show();
    TestSupport::processEvents();

    // The long name is cut at its end and centred; its full text stays its name.
    const QString fullName = QStringLiteral("Annabel ") + longLast;
    EXPECT_TRUE(first->nameTextField()->text().endsWith(QChar(0x2026))) << first->nameTextField()->text().toStdString();
    // Measured with the label's own font, so the limit holds for whatever font the platform
    // supplies.
    EXPECT_LE(first->nameTextField()->fontMetrics().horizontalAdvance(first->nameTextField()->text()),
              VQX3ParticipantViewController::NameMaximumWidth);
    EXPECT_EQ(first->nameTextField()->accessibleName(), fullName);
    EXPECT_TRUE(first->nameTextField()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(second->nameTextField()->text(), QStringLiteral("Bo Short"));

    // Nothing selected: no close button can be used.
    for (const auto& item : {first, second}) {
        EXPECT_FALSE(item->isSelected());
        EXPECT_FALSE(item->closeButton()->isEnabled());
        // Exact comparison works because the button rests at the end value of its fade, not
        // somewhere within it.
        EXPECT_EQ(closeOpacity(item), 0.0);
    }
    QTest::mouseClick(first->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(delegate.removed.isEmpty()) << "an unselected item's close button does nothing";

    // A click selects the item: its button fades in and its picture takes the overlay.
    first->setSelected(false);
    // The point is in the view's own coordinates, 4 pixels in from its top left corner; without it
    // QTest would click the centre.
    QTest::mouseClick(first->view(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(first->closeButton()->isEnabled());
    // Enabling is immediate but the fade takes time, so the opacity is polled. A value such as 0.5
    // keeps the wait going, and it ends as soon as 1.0 is reached or after two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closeOpacity(first) == 1.0; }, 2000));
    // Images of different formats do not compare equal, so the expected picture is scaled as the
    // item shows it and then converted to the format of the displayed pixmap.
    EXPECT_EQ(first->avatarImageView()->pixmap().toImage(),
              first->avatarWithOverlayImage()
                  .scaled(VQX3ParticipantViewController::AvatarDisplaySize,
                          VQX3ParticipantViewController::AvatarDisplaySize, Qt::KeepAspectRatio,
                          Qt::SmoothTransformation)
                  .convertToFormat(first->avatarImageView()->pixmap().toImage().format()));

    // Saves a picture of the strip when the variable names a folder. The result of save() is not
    // checked, so a failed write does not fail the test.
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        strip->grab().save(folder + QStringLiteral("/staged-item-selected.png"));
    }

    // Selecting another one, here from the keyboard, lets go of the first.
    strip->activateWindow();
    // Keyboard focus is delivered only in an active window, so the focus step below would mean
    // nothing without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(strip.get()));
    second->view()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->isSelected(); }, 2000));
    // The test never deselects the first item itself; that has to follow from the second one
    // gaining focus.
    EXPECT_FALSE(first->isSelected());
    EXPECT_FALSE(first->closeButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closeOpacity(first) == 0.0; }, 2000));

    QTest::mouseClick(second->closeButton(), Qt::LeftButton);
    // Exactly one removal also confirms that the earlier click on the disabled button was not
    // recorded late. The size must be asserted before first() is called, which needs a non-empty
    // list.
    ASSERT_EQ(delegate.removed.size(), 1);
    // Compares pointers, so the delegate must receive the very entry that was staged, not an equal
    // copy.
    EXPECT_EQ(delegate.removed.first(), second->contactModel());
}
