/*
 * Provides the live buttons laid over contact rows and group rows in the contacts list. Each
 * configure turns the index's data and the row environment into a state object, and applyButton
 * carries that state to the buttons. A contact row passes its clicks to the data provider behind
 * its index, while a group row emits signals and leaves the action to whoever is connected. Both
 * kinds run configure again when a call gate or a service capability changes, so buttons are
 * corrected without the model changing. The helpers at the top keep a button's spoken name intact
 * while titles, pictures and tooltips are replaced.
 */
#include "VQX3ContactsListRowView.h"

#include "VQX3ContactListTableView.h"
#include "VQX3ContactsTableViewBaseDataProvider.h"

#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3MessagingNotifications.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QHBoxLayout>

#include <algorithm>

namespace {

// The word a button is read as, kept for when its title or tooltip changes.
constexpr char SpokenNameProperty[] = "spokenName";

// A picture for a title, so that the buttons leave the name its room on a narrow row;
// a screen reader says the word.
VQX3HoverButton* makeRowButton(QWidget* parent, const QString& word, const QString& title, const QString& identifier) {
    auto* button = new VQX3HoverButton(parent);
    button->setButtonTitle(title);
    // An empty word leaves the property unset, and applyButton then leaves the name alone; the
    // contact button uses this because its meaning changes with its state.
    if (!word.isEmpty()) {
        button->setProperty(SpokenNameProperty, word);
        button->setAccessibleName(word);
    }
    button->setObjectName(identifier);
    button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    // Wide enough for its title.
    const int width = std::max(28, button->fontMetrics().horizontalAdvance(title) + 14);
    button->setFixedSize(width, 22);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The button shows its pictures in place of its sign; without a picture the sign stays.
void setButtonImages(VQX3HoverButton* button, const QString& sign, const QString& normal, const QString& hover) {
    // An empty picture name and a picture that cannot be loaded end the same way, with the sign as
    // title. Old pictures are cleared in that case, since the button may have shown one in its
    // previous state.
    const QImage normalImage = normal.isEmpty() ? QImage() : VQX3ToolkitImages::imageNamed(normal);
    // Setting a title can rename the button, and here the title may become empty, so the name is
    // saved first and put back at the end.
    const QString name = button->accessibleName();
    if (normalImage.isNull()) {
        button->setNormalImage(QImage());
        button->setHoverImage(QImage());
        button->setButtonTitle(sign);
    } else {
        button->setButtonTitle(QString());
        button->setNormalImage(normalImage);
        // With no hover picture named, the normal one serves for both, so the button does not go
        // blank under the pointer.
        button->setHoverImage(hover.isEmpty() ? normalImage : VQX3ToolkitImages::imageNamed(hover));
    }
    button->setAccessibleName(name);
}

QHBoxLayout* buttonRow(QWidget* parent) {
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(2);
    // The leading stretch keeps the buttons at the right edge, so hiding one closes the gap and
    // the name gains the room on the left.
    layout->addStretch(1);
    return layout;
}

// The tooltip is also the accessible description; the title stays the name.
void applyButton(VQX3HoverButton* button, bool visible, bool enabled, const QString& tooltip) {
    // The tooltip has to be set before the name, because setting it can rename the button. The
    // button is enabled or disabled even while hidden, so both flags agree with the state when it
    // is shown again.
    button->setCustomToolTip(tooltip);
    // The button names itself after its title again: a picture is read as its word.
    if (const QString word = button->property(SpokenNameProperty).toString(); !word.isEmpty()) {
        button->setAccessibleName(word);
    }
    button->setAccessibleDescription(tooltip);
    button->setEnabled(enabled);
    button->setHidden(!visible);
}

} // namespace

// --- Contact rows -----------------------------------------------------------------------

VQX3ContactsListRowView::VQX3ContactsListRowView(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                                                 std::shared_ptr<VQX3VideoFeatureManager> videoGates, QWidget* parent)
    : VQX3RowHoverView(parent), m_audioGates(std::move(audioGates)), m_videoGates(std::move(videoGates)) {
    // Both gate managers must be given: they are used below, and again in the destructor, without
    // a test for null.
    setObjectName(VQX3AutomationContactsListRowViewIdentifier);
    auto* layout = buttonRow(this);
    // Named by its state's tooltip at each configuration.
    m_contactButton =
        makeRowButton(this, QString(), QStringLiteral("\u2606"), VQX3AutomationContactListContactButtonIdentifier);
    m_call = makeRowButton(this, VQX3LocalizedString("VQX3ContactRow.callButton", "Call"), QStringLiteral("\u260E"),
                           VQX3AutomationContactListAudioButtonIdentifier);
    m_video = makeRowButton(this, VQX3LocalizedString("VQX3ContactRow.videoButton", "Video"), QStringLiteral("\u25B6"),
                            VQX3AutomationContactListVideoButtonIdentifier);
    m_im = makeRowButton(this, VQX3LocalizedString("VQX3ContactRow.imButton", "Message"), QStringLiteral("\u2709"),
                         VQX3AutomationContactListImButtonIdentifier);
    m_more = makeRowButton(this, VQX3LocalizedString("VQX3ContactRow.moreButton", "More"), QStringLiteral("\u22EF"),
                           VQX3AutomationContactListMoreButtonIdentifier);
    // The order of this list is the order on screen from left to right.
    for (auto* button : {m_contactButton, m_call, m_video, m_im, m_more}) {
        layout->addWidget(button);
    }
    // The signs given above set the button widths and remain as titles wherever a picture is
    // missing.
    setButtonImages(m_call, QStringLiteral("\u260E"), QStringLiteral("contact-action-phone-normal"),
                    QStringLiteral("contact-action-phone-hover"));
    setButtonImages(m_video, QStringLiteral("\u25B6"), QStringLiteral("contact-action-video-normal"),
                    QStringLiteral("contact-action-video-hover"));
    setButtonImages(m_im, QStringLiteral("\u2709"), QStringLiteral("contact-action-im-normal"),
                    QStringLiteral("contact-action-im-hover"));
    setButtonImages(m_more, QStringLiteral("\u22EF"), QStringLiteral("contact-action-more-normal"),
                    QStringLiteral("contact-action-more-hover"));
    // Row and provider are asked for on the click, not captured, because the same view is moved
    // from row to row. Without a provider the click does nothing.
    connect(m_call, &QAbstractButton::clicked, this, [this] {
        if (auto* p = provider()) {
            p->startAudioCallForContactAtRow(row());
        }
    });
    connect(m_video, &QAbstractButton::clicked, this, [this] {
        if (auto* p = provider()) {
            p->startVideoCallForContactAtRow(row());
        }
    });
    connect(m_im, &QAbstractButton::clicked, this, [this] {
        if (auto* p = provider()) {
            p->startConversationForContactAtRow(row());
        }
    });
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        if (auto* p = provider()) {
            p->openContextMenuForContactAtRow(row(), VQX3ContactContextMenuTypeFull, this);
        }
    });
    // Right clicks on the call buttons list the other numbers, only while enabled.
    m_call->setRightAction([this](VQX3HoverButton* button) {
        // The order of the tests matters: takeRightClick is asked only when there is a provider
        // and the button is enabled, so a disabled button does not take the click for itself.
        if (auto* p = provider(); p && button->isEnabled() && VQX3ContactListTableView::takeRightClick(button)) {
            p->openContextMenuForContactAtRow(row(), VQX3ContactContextMenuTypeAudioCall, this);
        }
    });
    // The message button's right click lists the contact's conversations, only while enabled.
    m_im->setRightAction([this](VQX3HoverButton* button) {
        if (auto* p = provider(); p && button->isEnabled() && VQX3ContactListTableView::takeRightClick(button)) {
            // The list is given the button, while the number menus are given the whole row view.
            p->openConversationsListForContactAtRow(row(), button);
        }
    });
    m_video->setRightAction([this](VQX3HoverButton* button) {
        if (auto* p = provider(); p && button->isEnabled() && VQX3ContactListTableView::takeRightClick(button)) {
            p->openContextMenuForContactAtRow(row(), VQX3ContactContextMenuTypeVideoCall, this);
        }
    });
    // The buttons follow the call gates and the contact and messaging capabilities while
    // the row shows them.
    const auto reconfigure = [this](const Notification&) {
        // While the view stands on no row there is nothing to refresh; the next configure reads
        // the current state anyway.
        if (index().isValid()) {
            configure(index());
        }
    };
    // The gates take the view itself as the observer's key, which is what the destructor uses to
    // remove these registrations.
    m_audioGates->addObserver(this, reconfigure, VQX3NotificationAudioCallCanBeStarted);
    m_videoGates->addObserver(this, reconfigure, VQX3NotificationVideoCallCanBeStarted);
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name :
         {VQX3ContactServiceDidChangeCapabilitiesNotification, VQX3MessagingServiceDidChangeCapabilitiesNotification}) {
        // The returned tokens are kept in m_observers, so the registrations belong to this view.
        m_observers.push_back(center.addObserver(name, reconfigure, this));
    }
    connect(m_contactButton, &QAbstractButton::clicked, this, [this] {
        auto* p = provider();
        // The contact is read from the model at the click, so the choice below fits the row as it
        // is now.
        const auto contact = index().data(VQX3ContactsTableViewBaseDataProvider::ContactRole).value<VQX3ContactPtr>();
        if (!p || !contact) {
            return;
        }
        // An enterprise search result opens its details, where the user can go on from there; for
        // other contacts the click changes the favourite flag.
        if (contact->isEnterpriseSearchResult()) {
            p->openDetailsForContactAtRow(row());
        } else {
            // Disabled until the change answers or the list is rebuilt.
            m_contactButton->setEnabled(false);
            p->changeFavoriteFlagForContactAtRow(row());
        }
    });
}

// The gate managers are shared and may outlive the row, and their callbacks capture this view, so
// they have to be removed before it goes.
VQX3ContactsListRowView::~VQX3ContactsListRowView() {
    m_audioGates->removeObserver(this);
    m_videoGates->removeObserver(this);
}

// One fixed width for any state, in contrast to shownButtonsWidth, which measures the buttons that
// are shown at the moment.
int VQX3ContactsListRowView::widthForButtons() { return ButtonsWidth; }

// Adds the right margin, the width of each shown button and the gaps between them. Three buttons
// of 28 with a margin of 8 and a spacing of 2 give 8 + 84 + 4 = 96; with none shown only the
// margin is left, because the gaps are counted for one button or more.
int VQX3ContactsListRowView::shownButtonsWidth() const {
    const auto* row = qobject_cast<const QHBoxLayout*>(layout());
    int width = row ? row->contentsMargins().right() : 0;
    int shown = 0;
    for (const auto* button : {m_contactButton, m_call, m_video, m_im, m_more}) {
        // isHidden tells whether the button itself was hidden, so the sum is right even while the
        // row is not on screen, when isVisible would be false for all of them.
        if (!button->isHidden()) {
            width += button->width();
            ++shown;
        }
    }
    return shown > 0 ? width + (shown - 1) * (row ? row->spacing() : 0) : width;
}

// Gives null when the view has no valid index or the model is of another type, so callers must
// test the result. The cast is needed because an index hands out its model as const, while the
// actions change things.
VQX3ContactsTableViewBaseDataProvider* VQX3ContactsListRowView::provider() const {
    return qobject_cast<VQX3ContactsTableViewBaseDataProvider*>(const_cast<QAbstractItemModel*>(index().model()));
}

// Works from the index passed in, not from index(), and accepts a row without a contact: the
// contact is then null and the tests below come out false.
void VQX3ContactsListRowView::configure(const QModelIndex& index) {
    const auto contact = index.data(VQX3ContactsTableViewBaseDataProvider::ContactRole).value<VQX3ContactPtr>();
    auto* p = qobject_cast<const VQX3ContactsTableViewBaseDataProvider*>(index.model());
    auto manager = p ? p->contactsManager() : nullptr;
    // A favourite change that is still pending counts as not editable, so a refresh in the
    // meantime does not enable the button that the click has just disabled.
    const bool editable = contact && manager && manager->isFavoriteFlagEditableForContact(contact) &&
                          !(p && p->isFavoriteChangePending(contact.get()));
    const bool canAdd = contact && manager && manager->canAddContact(contact);
    // A model of another type has no environment to offer, so one made without a source is used
    // instead of leaving the state unset.
    const auto environment = p ? p->rowEnvironment() : VQX3ContactRowEnvironment::of(nullptr);
    m_state = VQX3ContactRowState::forContact(contact, environment, true, editable, canAdd);
    applyButton(m_call, m_state.callVisible, m_state.callEnabled, m_state.callTooltip);
    applyButton(m_video, m_state.videoVisible, m_state.videoEnabled, m_state.videoTooltip);
    applyButton(m_im, m_state.imVisible, m_state.imEnabled, m_state.imTooltip);
    // The more button has no enabled flag in the state; having a contact is enough.
    applyButton(m_more, m_state.moreVisible, bool(contact), m_state.moreTooltip);
    using Button = VQX3ContactRowState::ContactButton;
    QString title;
    // These signs are seen only when no picture is found. The two favourite states share the
    // filled star, and a hidden button needs no sign.
    switch (m_state.contactButton) {
    case Button::AddContact:
        title = QStringLiteral("+");
        break;
    case Button::Favorite:
    case Button::FavoriteResting:
        title = QStringLiteral("\u2605");
        break;
    case Button::NotFavorite:
        title = QStringLiteral("\u2606");
        break;
    case Button::Hidden:
        break;
    }
    const auto [normal, hover] = VQX3ContactRowState::contactButtonImageNames(m_state.contactButton);
    // The picture comes before applyButton because it may change the title; the name is set last
    // of all.
    setButtonImages(m_contactButton, title, normal, hover);
    applyButton(m_contactButton, m_state.contactButton != Button::Hidden, m_state.contactButtonEnabled,
                m_state.contactButtonTooltip);
    // Read as its tooltip says, not as its picture: named after the tooltip is set.
    m_contactButton->setAccessibleName(m_state.contactButtonTooltip);
    // The automation identifier of the name names the group of a member row.
    const auto group =
        index.data(VQX3ContactsTableViewBaseDataProvider::GroupRole).value<std::shared_ptr<ContactGroup>>();
    // A guest row in a group named Sales reads "Guest > Sales", which tells apart the rows of one
    // contact listed in several groups. Both values go in with one arg call, so a percent sign and
    // digit in the contact's name cannot be mistaken for the group's place.
    setAccessibleName(group ? QStringLiteral("%1 > %2").arg(index.data().toString(), group->name())
                            : index.data().toString());
}

// --- Group rows -------------------------------------------------------------------------

VQX3ContactGroupListRowView::VQX3ContactGroupListRowView(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                                                         std::shared_ptr<VQX3VideoFeatureManager> videoGates,
                                                         QWidget* parent)
    : VQX3RowHoverView(parent), m_audioGates(std::move(audioGates)), m_videoGates(std::move(videoGates)) {
    // As with the contact rows, both gate managers are used without a test and must not be null.
    setObjectName(VQX3AutomationContactGroupListRowViewIdentifier);
    auto* layout = buttonRow(this);
    // The chevron sits over the painted one: 24 points wide, 4 from the tile's right edge.
    layout->setContentsMargins(0, 0, 4, 0);
    // Here the word is the title as well as the spoken name, so a button without a picture shows
    // its word and is as wide as that needs.
    m_call = makeButton(VQX3LocalizedString("VQX3ContactRow.callButton", "Call"),
                        VQX3AutomationContactGroupListAudioButtonIdentifier);
    m_video = makeButton(VQX3LocalizedString("VQX3ContactRow.videoButton", "Video"),
                         VQX3AutomationContactGroupListVideoButtonIdentifier);
    m_im = makeButton(VQX3LocalizedString("VQX3ContactRow.imButton", "Message"),
                      VQX3AutomationContactGroupListImButtonIdentifier);
    m_more = makeButton(VQX3LocalizedString("VQX3ContactRow.moreButton", "More"),
                        VQX3AutomationContactGroupListMoreButtonIdentifier);
    for (auto* button : {m_call, m_video, m_im, m_more}) {
        layout->addWidget(button);
    }
    // The present title is handed back as the sign, so a missing picture leaves the button as it
    // was made.
    setButtonImages(m_call, m_call->buttonTitle(), QStringLiteral("contact-action-phone-normal"),
                    QStringLiteral("contact-action-phone-hover"));
    setButtonImages(m_video, m_video->buttonTitle(), QStringLiteral("contact-action-video-normal"),
                    QStringLiteral("contact-action-video-hover"));
    setButtonImages(m_im, m_im->buttonTitle(), QStringLiteral("contact-action-im-normal"),
                    QStringLiteral("contact-action-im-hover"));
    setButtonImages(m_more, m_more->buttonTitle(), QStringLiteral("contact-action-more-normal"),
                    QStringLiteral("contact-action-more-hover"));
    for (auto* button : {m_call, m_video, m_im, m_more}) {
        // As narrow as the contact rows' buttons once they show a picture.
        if (button->buttonTitle().isEmpty()) {
            button->setFixedSize(28, 22);
        }
    }
    m_chevron = new VQX3HoverButton(this);
    m_chevron->setObjectName(VQX3AutomationContactGroupListChevronButtonIdentifier);
    m_chevron->setFixedSize(24, 24);
    m_chevron->setFocusPolicy(Qt::TabFocus);
    layout->addSpacing(16);
    layout->addWidget(m_chevron);
    // The index is read when the signal is sent, so after the view moves to another row the signal
    // names the new group.
    connect(m_chevron, &QAbstractButton::clicked, this, [this] { emit groupExpandRequested(index()); });
    connect(m_call, &QAbstractButton::clicked, this, [this] { emit groupCallRequested(index(), false); });
    connect(m_video, &QAbstractButton::clicked, this, [this] { emit groupCallRequested(index(), true); });
    // Sends the two member lists sorted out by the latest configure, so the receiver gets the same
    // division that the button's state was based on.
    connect(m_im, &QAbstractButton::clicked, this,
            [this] { emit groupConversationRequested(index(), m_valid, m_invalid); });
    connect(m_more, &QAbstractButton::clicked, this, [this] { emit groupMenuRequested(index(), m_more); });
    // The buttons follow the call and conference gates and the messaging capabilities.
    const auto reconfigure = [this](const Notification&) {
        if (index().isValid()) {
            configure(index());
        }
    };
    for (const QString& name :
         {VQX3NotificationAudioCallCanBeStarted, VQX3NotificationAudioConferenceCallCanBeStarted}) {
        // A group call may be a conference, so the row listens to the conference gate as well as
        // the plain audio one.
        m_audioGates->addObserver(this, reconfigure, name);
    }
    m_videoGates->addObserver(this, reconfigure, VQX3NotificationVideoCallCanBeStarted);
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3MessagingServiceDidChangeCapabilitiesNotification, reconfigure, this));
}

VQX3ContactGroupListRowView::~VQX3ContactGroupListRowView() {
    // The callbacks registered with the shared gates capture this view and must not be called
    // after it is gone.
    m_audioGates->removeObserver(this);
    m_videoGates->removeObserver(this);
}

VQX3HoverButton* VQX3ContactGroupListRowView::makeButton(const QString& title, const QString& identifier) {
    // Passes the title twice, as word and as sign; the contact rows give a symbol for the second.
    return makeRowButton(this, title, title, identifier);
}

void VQX3ContactGroupListRowView::configure(const QModelIndex& index) {
    // Nothing of the group before: the lists are this group's or empty.
    m_valid.clear();
    m_invalid.clear();
    const auto group =
        index.data(VQX3ContactsTableViewBaseDataProvider::GroupRole).value<std::shared_ptr<ContactGroup>>();
    if (!group) {
        // The default state takes the place of the last group's, so its tooltips and enabled flags
        // do not linger.
        m_state = {};
    } else {
        // The members are divided first because forGroup takes the number of valid ones.
        std::tie(m_valid, m_invalid) = VQX3ContactGroupRowState::classifyMembers(group->members());
        auto* p = qobject_cast<const VQX3ContactsTableViewBaseDataProvider*>(index.model());
        const auto environment = p ? p->rowEnvironment() : VQX3ContactRowEnvironment::of(nullptr);
        m_state = VQX3ContactGroupRowState::forGroup(*group, environment, m_valid.size());
        // Only writes to the log; the button states come from forGroup above. It is checked at
        // each configure, so a refresh by a gate can log the same group again.
        if (!group->canMakeCallWithParticipants(environment.audioConferenceCanBeStarted)) {
            VQX3Log::warn("[%@] Contact Group %@ with %lu members can't start call", ClassName, group->name(),
                          qulonglong(group->numberOfMembers()));
        }
    }
    // Group rows keep their four action buttons in place in any state and only enable or disable
    // them, unlike contact rows, where they can be hidden.
    applyButton(m_call, true, m_state.callEnabled, m_state.callTooltip);
    applyButton(m_video, true, m_state.videoEnabled, m_state.videoTooltip);
    applyButton(m_im, true, m_state.imEnabled, m_state.imTooltip);
    applyButton(m_more, true, bool(group),
                VQX3LocalizedString("VQX3ContactsGroupMoreOptionsToolTip", "More options..."));
    // The chevron goes round applyButton: it has no spoken word of its own, so its tooltip serves
    // as its name, and it stays visible but disabled without a group.
    m_chevron->setCustomToolTip(m_state.chevronTooltip);
    m_chevron->setAccessibleName(m_state.chevronTooltip);
    m_chevron->setEnabled(bool(group));
    setAccessibleName(group ? group->name() : QString());
}
