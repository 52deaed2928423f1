/*
 * Keeps the list of people and bare numbers gathered for a call, a conversation or a contact
 * group, and shows it as a strip of items above a row of buttons. The list m_stagedContacts is the
 * source for all of it: the methods that change it then call reloadItems(), which rebuilds the
 * item views, and refreshButtons(), which works out the buttons again. Contact notifications can
 * remove entries, while the audio and video managers only cause the call buttons to be rechecked.
 * A call button hands the staged numbers to the delegate and then empties the strip.
 */
#include "VQX3StagingAreaViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Windows/VQX3ParticipantView.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton* makeButton(const QString& identifier, const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(identifier);
    button->setAccessibleName(title);
    return button;
}

// An action button drawn by its picture ("<base>normal", "<base>hover"); the name is
// what screen readers say. A fixed tooltip also names the button; without one the
// owner gives a message block that words the tooltip when it shows.
template <typename Button = VQX3HoverButton>
Button* makeImageButton(const QString& identifier, const QString& name, const QString& imageBase, QWidget* parent,
                        const QString& tooltip = QString()) {
    // The title is emptied so that the picture alone is drawn, which leaves the accessible name to
    // come from the name or the tooltip below.
    auto* button = new Button(parent);
    button->setObjectName(identifier);
    button->setButtonTitle(QString());
    button->setAlternateDisabledMode(false);
    button->setNormalImage(VQX3ToolkitImages::imageNamed(imageBase + QStringLiteral("normal")));
    button->setHoverImage(VQX3ToolkitImages::imageNamed(imageBase + QStringLiteral("hover")));
    if (tooltip.isEmpty()) {
        button->setAccessibleName(name); // the tooltip is worded when it shows
    } else {
        button->setCustomToolTip(tooltip);
    }
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFixedSize(28, 28);
    return button;
}

} // namespace

// The session must not be null: it is used without a check here, in the button updates and in the
// destructor.
VQX3StagingAreaViewController::VQX3StagingAreaViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                             QWidget* parent)
    : QWidget(parent), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationStagingAreaViewIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3StagingArea.AccessibleName", "Staging area"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(background);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(4);
    m_groupNameField = new VQX3TextField(this);
    m_groupNameField->setObjectName(VQX3AutomationStagingAreaGroupNameFieldIdentifier);
    m_groupNameField->setAccessibleName(VQX3LocalizedString("VQX3StagingArea.GroupName", "Group name"));
    m_groupNameField->setPlaceholderText(m_groupNameField->accessibleName());
    column->addWidget(m_groupNameField);

    buildEntriesStrip(column);
    buildButtonRow(column);
    // The strip and the button row have to be built first, because this connects the buttons they
    // create.
    connectButtonsAndObservers();
    setupDropDestination();
    setupMessaging();
    setupContactGroupEditing();
    setupContactConversion();
    // These two come last because they use the items layout, the hint and the buttons, and they
    // bring the first display in line with the empty list.
    reloadItems();
    refreshButtons();
}

void VQX3StagingAreaViewController::connectButtonsAndObservers() {
    // Cancel works in two steps. With people staged, the first click only empties the strip and
    // leaves the group name alone; a click on an empty strip asks the delegate to hide the area
    // and clears the name.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (!m_stagedContacts.isEmpty()) {
            clearStagingArea(); // the area stays open
            return;
        }
        if (m_delegate) {
            m_delegate->hideStagingArea();
        }
        clearGroupNameField();
    });
    connect(m_audioCallButton, &QAbstractButton::clicked, this, [this] { callButtonClicked(false); });
    connect(m_videoCallButton, &QAbstractButton::clicked, this, [this] { callButtonClicked(true); });
    connect(m_dialpadButton, &QAbstractButton::clicked, this, [this] {
        VQX3Log::debug("[%@] Dialpad button clicked", ClassName);
        // The window manager's one dial pad: open (from here or elsewhere), it closes.
        if (!m_dialPad) {
            m_dialPad = sharedDialPadWindowController(m_session, window());
        }
        // The pad can be open without this button having opened it, so its own state decides
        // between closing and opening, not the button's.
        if (m_dialPad->isShown()) {
            m_dialPad->hideDialPad();
            m_dialpadButton->updateTitleAndImage();
            return;
        }
        m_dialPad->showDialPadWindowOfType(2, VQX3DialPadWindowController::AddMode, m_dialpadButton,
                                           m_dialpadButton->rect(), this);
        m_dialpadButton->updateTitleAndImage();
    });

    // Entries follow their contacts: a deleted one leaves, and so does an updated one
    // that is no longer an enterprise contact.
    auto& center = NotificationCenter::defaultCenter();
    // One handler serves both names and tells them apart by the notification's name. It holds a
    // QPointer, which turns null when the controller is destroyed, so a notification that arrives
    // late does nothing.
    for (const QString& name : {VQX3ContactDeletedNotification, VQX3ContactUpdatedNotification}) {
        m_observers.push_back(center.addObserver(
            name, [guard = QPointer<VQX3StagingAreaViewController>(this)](const Notification& notification) {
                if (guard) {
                    guard->handleUpdatedOrDeletedContact(notification);
                }
            }));
    }
    const QPointer<VQX3StagingAreaViewController> guard(this);
    // The call rules read the call engine settings, so a new sign-in after saving them can change
    // whether calling is possible although the strip is the same.
    m_observers.push_back(
        center.addObserver(VQX3ReloginAfterSaveSettingsNotification,
                           guardedObserver(guard, &VQX3StagingAreaViewController::recheckAVCallButtonsState)));
    auto& audio = m_session->audioFeatureManager();
    // Both notifications lead to the same update, since the audio button asks one gate for a
    // single entry and another for several.
    for (const QString& name :
         {VQX3NotificationAudioCallCanBeStarted, VQX3NotificationAudioConferenceCallCanBeStarted}) {
        audio.addObserver(this, guardedObserver(guard, &VQX3StagingAreaViewController::updateAudioButtonState), name);
    }
    // This registration and the audio ones are filed under this object's address, which is the key
    // the destructor removes them by.
    m_session->videoFeatureManager().addObserver(
        this, guardedObserver(guard, &VQX3StagingAreaViewController::updateVideoButtonState),
        VQX3NotificationVideoCallCanBeStarted);
}

void VQX3StagingAreaViewController::buildButtonRow(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    // Cut at the tail when the row is narrow; it gives way before the buttons.
    m_peopleCountLabel = new VQX3TextLabel(QString(), this);
    m_peopleCountLabel->setObjectName(VQX3AutomationStagingAreaPeopleCountIdentifier);
    m_peopleCountLabel->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    // Preferred rather than a fixed policy lets the label shrink below its text.
    m_peopleCountLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(m_peopleCountLabel);
    const QString keypad = VQX3LocalizedString("VQX3KeypadTooltip", "Keypad");
    // On while the strip's dial pad is open (a click toggles it), off again once a
    // number from the pad was staged.
    m_dialpadButton = makeImageButton<VQX3ToggleButton>(VQX3AutomationStagingDialPadButtonIdentifier, keypad,
                                                        QStringLiteral("dial-pad-dial-"), this, keypad);
    row->addWidget(m_dialpadButton);
    // The stretch divides the row: the count and the dial pad button stay at the leading edge, the
    // remaining buttons at the trailing edge.
    row->addStretch(1);
    m_cancelButton = makeButton(VQX3AutomationStagingAreaCancelButtonIdentifier,
                                VQX3LocalizedString("VQX3Common.cancel", "Cancel"), this);
    m_audioCallButton = makeImageButton(VQX3AutomationStagingAreaAudioButtonIdentifier,
                                        VQX3LocalizedString("VQX3StagingArea.AudioCall", "Audio Call"),
                                        QStringLiteral("cs_phone_"), this);
    m_videoCallButton = makeImageButton(VQX3AutomationStagingAreaVideoButtonIdentifier,
                                        VQX3LocalizedString("VQX3StagingArea.VideoCall", "Video Call"),
                                        QStringLiteral("cs_camera_"), this);
    const QString shareScreen = VQX3LocalizedString("VQX3StagingArea.presentationButton.tooltip", "Share screen");
    m_presentationButton = makeImageButton(VQX3AutomationStagingAreaPresentationButtonIdentifier, shareScreen,
                                           QStringLiteral("cs_presentation_"), this, shareScreen);
    m_presentationButton->setEnabled(false); // never offered from here
    m_chatButton = makeImageButton(VQX3AutomationStagingAreaChatButtonIdentifier,
                                   VQX3LocalizedString("VQX3StagingArea.messageButton", "Message"),
                                   QStringLiteral("cs_chat_"), this);
    m_chatButton->setEnabled(false);
    // Off until refreshButtons() at the end of the constructor works out the real state.
    m_audioCallButton->setEnabled(false);
    m_videoCallButton->setEnabled(false);
    // The tooltips are worded when they show, from what is staged and the calling mode.
    const QPointer<VQX3StagingAreaViewController> weak(this);
    // The blocks hold a weak pointer, so a tooltip asked for once the controller is gone comes out
    // empty instead of reading a dead object.
    m_audioCallButton->setCustomTooltipMessageBlock([weak] { return weak ? weak->audioButtonTooltip() : QString(); });
    m_videoCallButton->setCustomTooltipMessageBlock([weak] { return weak ? weak->videoButtonTooltip() : QString(); });
    row->addWidget(m_cancelButton);
    row->addWidget(m_audioCallButton);
    row->addWidget(m_videoCallButton);
    row->addWidget(m_presentationButton);
    row->addWidget(m_chatButton);
    m_createGroupButton = new VQX3HoverButton(this);
    m_createGroupButton->setObjectName(VQX3AutomationStagingAreaCreateGroupButtonIdentifier);
    m_createGroupButton->setFocusPolicy(Qt::StrongFocus);
    setupButton(m_createGroupButton,
                VQX3LocalizedString("VQX3StagingArea.createGroupButton.createGroupButtonLabel", "Create Group"));
    // Stays off after building; the group processing decides later whether it can be used.
    m_createGroupButton->setEnabled(false);
    row->addWidget(m_createGroupButton);
    column->addLayout(row);
}

void VQX3StagingAreaViewController::buildEntriesStrip(QVBoxLayout* column) {
    // The entries, side by side in a strip that scrolls sideways; the hint while empty.
    auto* scroller = new QScrollArea(this);
    m_scroller = scroller;
    scroller->setFrameShape(QFrame::NoFrame);
    // Lets the inner view grow to the width of the scroller, so that the centred hint has the
    // whole strip to sit in.
    scroller->setWidgetResizable(true);
    // The entries' buttons take the keyboard focus; the strip around them none.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView = new QWidget(scroller);
    m_collectionView->setObjectName(VQX3AutomationStagingAreaCollectionViewIdentifier);
    m_collectionView->setAccessibleName(VQX3LocalizedString("VQX3StagingArea.Participants", "Staged people"));
    m_itemsLayout = new QHBoxLayout(m_collectionView);
    m_itemsLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch must remain the last element of the layout: it keeps the items packed at the
    // leading edge, and reloadItems() finds its insertion point by counting back from it.
    m_itemsLayout->addStretch(1);
    scroller->setWidget(m_collectionView);
    column->addWidget(scroller, 1);
    m_hintLabel = new QLabel(
        QStringLiteral("%1\n%2").arg(VQX3LocalizedString("VQX3StagingArea.title.dragdrop", "Drag & Drop"),
                                     VQX3LocalizedString("VQX3StagingArea.title.toaddpeople", "to add people")),
        m_collectionView);
    m_hintLabel->setObjectName(VQX3AutomationStagingAreaHintIdentifier);
    m_hintLabel->setAlignment(Qt::AlignCenter);
    // The hint takes index 0, ahead of the stretch, so the empty strip's layout holds two
    // elements.
    m_itemsLayout->insertWidget(0, m_hintLabel, 1);
}

// Both managers know this object only by its address, so it has to be taken out before that
// address can be reused. The session is still held here because members are destroyed after this
// body.
VQX3StagingAreaViewController::~VQX3StagingAreaViewController() {
    m_session->audioFeatureManager().removeObserver(this);
    m_session->videoFeatureManager().removeObserver(this);
}

// --- The entries -------------------------------------------------------------------------

QVariantList VQX3StagingAreaViewController::participants() const {
    // An entry with a contact yields the contact, even when it also has a number; otherwise it
    // yields the number as text. addParticipantsToStagingArea() accepts both forms, so the result
    // can be staged again.
    QVariantList result;
    for (const auto& entry : m_stagedContacts) {
        result << (entry->contact() ? QVariant::fromValue(entry->contact()) : QVariant(entry->number()));
    }
    return result;
}

// Keeps the staging order but skips entries without a number, so the result can be shorter than
// the strip: three staged people, one of them without a phone, give two numbers.
QStringList VQX3StagingAreaViewController::stagedContactsPhoneNumbers() const {
    QStringList result;
    for (const auto& entry : m_stagedContacts) {
        if (!entry->number().isEmpty()) {
            result << entry->number();
        }
    }
    return result;
}

bool VQX3StagingAreaViewController::stagedAtLeastOneNumber() const { return !stagedContactsPhoneNumbers().isEmpty(); }

QStringList VQX3StagingAreaViewController::invalidPhoneContactsNames() const {
    QStringList names;
    // The manager can be null; names then use display order 0.
    auto manager = contactsManager();
    for (const auto& entry : m_stagedContacts) {
        // Entries without a contact are passed over, since there is no name to report for them.
        if (entry->contact() && entry->number().isEmpty()) {
            names << entry->contact()->contactFirsLastNameInOrder(manager ? manager->contactDisplayOrder() : 0);
        }
    }
    return names;
}

// Lists only entries without a contact. The duplicate checks built on it therefore compare a
// number with other bare numbers, not with the number of a staged contact.
QStringList VQX3StagingAreaViewController::currentNumbers() const {
    QStringList result;
    for (const auto& entry : m_stagedContacts) {
        if (!entry->contact()) {
            result << entry->number();
        }
    }
    return result;
}

QStringList VQX3StagingAreaViewController::currentContactIds() const {
    QStringList result;
    for (const auto& entry : m_stagedContacts) {
        if (entry->contact()) {
            result << entry->contact()->details().uniqueAddressForMatching();
        }
    }
    return result;
}

// Gives the position of the first staged entry that stands for the same person, or -1. Being the
// same object, being similar or sharing a matching address is each enough; entries that are bare
// numbers are skipped.
int VQX3StagingAreaViewController::similarContactIndexInGroup(const VQX3Contact& contact) const {
    for (int i = 0; i < m_stagedContacts.size(); ++i) {
        const VQX3ContactPtr staged = m_stagedContacts.at(i)->contact();
        // The matching address counts only when it is not empty, as otherwise two unrelated
        // contacts without one would be taken for the same person.
        if (staged &&
            (staged.get() == &contact || staged->isSimilarTo(contact) ||
             (!contact.details().uniqueAddressForMatching().isEmpty() &&
              staged->details().uniqueAddressForMatching() == contact.details().uniqueAddressForMatching()))) {
            return i;
        }
    }
    return -1;
}

// Only extends the list. Callers reload the items and refresh the buttons themselves, so that a
// batch of twenty people causes one rebuild instead of twenty. A null contact makes a bare number
// entry.
void VQX3StagingAreaViewController::appendEntry(const VQX3ContactPtr& contact, const QString& number) {
    auto entry = std::make_shared<VQX3StagedContactModel>();
    entry->setContact(contact);
    entry->setNumber(number);
    m_stagedContacts << entry;
}

// Returns true when at least one contact was new. Null contacts and people already staged are
// skipped without affecting the rest.
bool VQX3StagingAreaViewController::addParticipantsToStagingArea(const QList<VQX3ContactPtr>& contacts) {
    QStringList known = currentContactIds();
    QList<VQX3ContactPtr> batch;
    for (const VQX3ContactPtr& contact : contacts) {
        if (!contact) {
            continue;
        }
        const QString id = contact->details().uniqueAddressForMatching();
        // Contacts without an id would all match on the empty string, so they are compared by
        // similarity instead.
        const bool staged = id.isEmpty() ? similarContactIndexInGroup(*contact) >= 0 : known.contains(id);
        if (staged) {
            continue;
        }
        // Remembering the id at once also catches a contact that appears twice in the same batch.
        // For contacts without an id, the entry just appended does the same through the similarity
        // check.
        known << id;
        // The number may be empty: the contact is staged all the same, and
        // invalidPhoneContactsNames() then reports it to the call buttons' tooltips and to the
        // alert.
        appendEntry(contact, contact->phoneAddress());
        batch << contact;
    }
    const bool added = !batch.isEmpty();
    if (added) {
        if (isGroupState()) {
            // The group processing of the batch decides it again.
            enableCreateGroupButton(false);
        }
        reloadItems();
        refreshButtons();
        if (isGroupState()) {
            processAddedContactsForGroup(batch);
        }
    }
    return added;
}

// Bare numbers are staged during the loop and contacts together after it, so a mixed list changes
// order: contact A, "100", contact B ends up as "100", A, B.
bool VQX3StagingAreaViewController::addParticipantsToStagingArea(const QVariantList& participants) {
    QList<VQX3ContactPtr> contacts;
    bool added = false;
    for (const QVariant& participant : participants) {
        if (participant.canConvert<VQX3ContactPtr>() && participant.value<VQX3ContactPtr>()) {
            contacts << participant.value<VQX3ContactPtr>();
            continue;
        }
        // A map supplies its "number" value, and any other value is read as text; what gives no
        // text is dropped.
        const QString number = participant.typeId() == QMetaType::QVariantMap
                                   ? participant.toMap().value(QStringLiteral("number")).toString()
                                   : participant.toString();
        // The list is read again for each participant, so a number that occurs twice in the input
        // is staged once.
        if (!number.isEmpty() && !currentNumbers().contains(number)) {
            appendEntry(nullptr, number);
            added = true;
        }
    }
    if (added) {
        reloadItems();
        refreshButtons();
    }
    // The call has to stand on the left: with added first, the || would skip it whenever a number
    // had been staged, and the contacts would be lost.
    return addParticipantsToStagingArea(contacts) || added;
}

// Returns true when the person or number was already staged and false when it was added, the
// opposite sense of the two list overloads.
bool VQX3StagingAreaViewController::addParticipantToStagingArea(const QString& number, const VQX3ContactPtr& contact) {
    if (contact && currentContactIds().contains(contact->details().uniqueAddressForMatching())) {
        return true;
    }
    // A number typed or taken from a link is staged once, whether or not it comes with
    // a contact.
    if (currentNumbers().contains(number)) {
        return true;
    }
    VQX3Log::debug("[%@] Adding dialed number to staging area", ClassName);
    appendEntry(contact, number);
    reloadItems();
    refreshButtons();
    contactAdded();
    // The group processing finds the contact's entry in the list: a contact that has an
    // enterprise twin is replaced by it there.
    if (contact && isGroupState()) {
        processAddedContactsForGroup({contact});
    }
    return false;
}

// Invalid covers both an unsupported scheme and a link without a usable number; the strip is left
// untouched in either case.
int VQX3StagingAreaViewController::addParticipantToStagingAreaFromURL(const QUrl& url) {
    const auto hidden = [](const QString& value) {
        return VQX3NSString::encodeConfidentialDataWithDefaultMethod(value);
    };
    VQX3Log::debug("[%@] Trying to add participant to staging area from URL: '%@'", ClassName, hidden(url.toString()));
    if (!isURLSupported(url)) {
        VQX3Log::info("[%@] Ignoring not supported URL: '%@'", ClassName, hidden(url.toString()));
        return Invalid;
    }
    // Links come from any page or program: only a number that passes the dial-string
    // rule is staged.
    const QString number = dialStringFromURL(url);
    if (number.isEmpty()) {
        VQX3Log::error("[%@] Cannot create dial string from URL: '%@'", ClassName, hidden(url.toString()));
        return Invalid;
    }
    // The link's number joins the people already gathered: a link opened from another
    // program must not throw away what the user staged.
    VQX3Log::debug("[%@] Adding participant with dial string '%@' to staging area", ClassName,
                   VQX3NSString::encodeConfidentialDataWithDefaultMethod(number));
    // The null contact stages the link as a bare number, so it is checked for duplicates against
    // the bare numbers. True from the call means the number was there before.
    return addParticipantToStagingArea(number, nullptr) ? AlreadyStaged : Added;
}

// Entries are matched with isEqual() and not by pointer, so the caller may pass an equal entry
// built elsewhere.
void VQX3StagingAreaViewController::removeParticipant(const VQX3StagedContactPtr& entry) {
    if (!entry) {
        return;
    }
    m_stagedContacts.removeIf([&entry](const VQX3StagedContactPtr& each) { return each->isEqual(*entry); });
    reloadItems();
    refreshButtons();
}

// Copies a newly picked number to the staged entry of the same contact. Bare numbers have no
// contact to be found by, so they are ignored, as is a contact that is not staged.
void VQX3StagingAreaViewController::updateParticipant(const VQX3StagedContactPtr& entry) {
    if (!entry || !entry->contact()) {
        return;
    }
    const int index = similarContactIndexInGroup(*entry->contact());
    if (index < 0) {
        return;
    }
    m_stagedContacts.at(index)->setNumber(entry->number());
    reloadItems();
    // A contact updated while staged may have gained its first number: picking it must
    // turn the call buttons on and drop the "does not have a phone number" tooltip.
    refreshButtons();
}

// Removes the entries only. Hiding the area and clearing the group name are left to the cancel
// button's handler.
void VQX3StagingAreaViewController::clearStagingArea() {
    VQX3Log::debug("[%@] Remove all participant from staging area", ClassName);
    m_stagedContacts.clear();
    reloadItems();
    refreshButtons();
}

void VQX3StagingAreaViewController::handleUpdatedOrDeletedContact(const Notification& notification) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("handleUpdatedOrDeletedContact:"));
    const VQX3ContactPtr contact = notification.object.value<VQX3ContactPtr>();
    if (!contact) {
        return;
    }
    // An index of -1 means the contact is not staged, and the notification then changes nothing
    // here.
    const int index = similarContactIndexInGroup(*contact);
    const bool isUpdate = notification.name == VQX3ContactUpdatedNotification;
    // Being an enterprise contact matters only for an update: a deleted contact leaves even if it
    // is one.
    const bool stays = isUpdate && contact->isEnterpriseContact();
    VQX3Log::debug("[%@] isUpdate: %hhd, isEnterpriseContact: %hhd, contactIdx = %lu", ClassName, isUpdate,
                   contact->isEnterpriseContact(), index);
    if (index >= 0 && !stays) {
        VQX3Log::info("[%@] Removing contact %@ from staging area", ClassName, contact->displayName());
        removeParticipant(m_stagedContacts.at(index));
    }
}

bool VQX3StagingAreaViewController::isURLSupported(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return !url.isEmpty() && (scheme == QLatin1String("tel") || scheme == QLatin1String("callto"));
}

// Reduces a link to the text to dial and returns an empty string for everything it refuses. For
// example "callto:5551234;a=b" loses the seven characters of "callto:", then everything from the
// semicolon on, and gives "5551234".
QString VQX3StagingAreaViewController::dialStringFromURL(const QUrl& url) {
    if (!isURLSupported(url)) {
        return {};
    }
    const QString scheme = url.scheme().toLower();
    // A link the program received keeps the slashes of "callto://5551234" encoded
    // (VQX3ProtocolHandler::urlFromEventText), and its number is read below. Parsed
    // anywhere else, such a number has become an IPv4 host: it cannot be read back, and
    // is refused rather than staged as a different number.
    static const QRegularExpression ipv4(QStringLiteral("^[0-9]+(\\.[0-9]+){3}$"));
    if (ipv4.match(url.host()).hasMatch()) {
        return {};
    }
    // The link carries a number or an address: the log shows it encoded.
    const auto hidden = [](const QString& value) {
        return VQX3NSString::encodeConfidentialDataWithDefaultMethod(value);
    };
    VQX3Log::debug("[%@] Creating dial string from URL: '%@'", ClassName, hidden(url.toString()));
    QString text = QUrl::fromPercentEncoding(url.toEncoded());
    // The scheme as written, its colon and any number of slashes after it.
    QString prefix = text.left(scheme.size() + 1);
    while (prefix.size() < text.size() && text.at(prefix.size()) == QLatin1Char('/')) {
        prefix.append(QLatin1Char('/'));
    }
    VQX3Log::debug("[%@] Removing scheme '%@' from URL: '%@'", ClassName, prefix, hidden(text));
    text = text.mid(prefix.size());
    if (!text.isEmpty() && text.contains(QLatin1Char(';'))) {
        VQX3Log::debug("[%@] Splitting dial string '%@' by ';'", ClassName, hidden(text));
        // Whatever follows the first ";" (the link's parameters) is dropped.
        const QStringList components = text.split(QLatin1Char(';'));
        VQX3Log::debug("[%@] Taking first component from available components:\n%@\n", ClassName,
                       hidden(components.join(QLatin1Char('\n'))));
        text = components.first();
    }
    // Trimmed before the checks, so surrounding spaces do not count towards the length limit and a
    // text of spaces alone is refused as empty.
    text = text.trimmed();
    VQX3Log::debug("[%@] Final dial string: '%@'", ClassName, hidden(text));
    // Links come from any page or program: a text that is no number, too long or holds
    // control characters gives no dial string.
    if (text.isEmpty() || text.size() > MaximumLinkNumberLength || !VQX3NSString::isValidAddressWithLetters(text)) {
        return {};
    }
    // Format characters, such as text direction marks, are invisible on screen. A text that holds
    // one is refused whole rather than stripped, as removing characters would change what the link
    // asked for.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            return {};
        }
    }
    return text;
}

// --- The look ----------------------------------------------------------------------------

QWidget* VQX3StagingAreaViewController::participantItem(int index) const {
    const auto item = participantViewController(index);
    return item ? item->view() : nullptr;
}

std::shared_ptr<VQX3ParticipantViewController>
VQX3StagingAreaViewController::participantViewController(int index) const {
    // An index outside the items gives null, and participantItem() passes that on, so callers have
    // to check the result.
    return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items.at(index) : nullptr;
}

// Rebuilds every item instead of comparing old and new, which keeps the item at a given index in
// step with the staged entry at the same index.
void VQX3StagingAreaViewController::reloadItems() {
    // An item's own button or menu may have asked for this: the old items go once the
    // event that asked has been handled.
    auto retired = std::move(m_items);
    // A moved-from container is valid but its content is unspecified; clearing it guarantees that
    // the loop below starts from nothing.
    m_items.clear();
    // The old views outlive this call, so they are hidden now to keep them from showing beside the
    // new ones.
    for (const auto& item : retired) {
        if (item->view()) {
            item->view()->hide();
        }
    }
    // The lambda's body is empty because its capture does the work: it holds the old controllers
    // until the zero timer has fired, and releasing it lets them go.
    QTimer::singleShot(0, this, [retired] {});
    for (const VQX3StagedContactPtr& entry : m_stagedContacts) {
        auto item = std::make_shared<VQX3ParticipantViewController>(contactsManager());
        item->configureWithContact(entry, this, m_collectionView);
        // Inserting at count - 1 puts each item just before the closing stretch. With the hint and
        // the stretch alone the count is 2, so the first item lands at index 1 and the second at
        // index 2, in staging order.
        m_itemsLayout->insertWidget(m_itemsLayout->count() - 1, item->view(), 0, Qt::AlignVCenter);
        m_items.push_back(item);
    }
    fadeHint(m_stagedContacts.isEmpty());
    // Any one of the three conditions makes the label show the stored count instead of the current
    // size of the list.
    const bool converting = m_conversionsUnderWay > 0 || m_editFormOpen || !m_localContactsNeedingEdition.isEmpty();
    updateContactGroupNumberLabelWithNumber(converting ? m_peopleCountOnEdition : int(m_stagedContacts.size()));
}

void VQX3StagingAreaViewController::setupStagingAreaVisibilityForMode() {
    // Without a delegate the area behaves as in the default state.
    const VQX3StagingAreaState state = m_delegate ? m_delegate->stagingAreaState() : VQX3StagingAreaState::Default;
    const bool group = VQX3StagingAreaStateIsGroup(state);
    // Visibility and height follow different rules: only a new group shows the name row, but both
    // group states give it its height. In the default state the height is 0.
    m_contactGroupNameView->setVisible(state == VQX3StagingAreaState::NewContactGroup);
    m_contactGroupNameView->setFixedHeight(group ? ContactsGroupNameRowHeight : 0);
    m_createGroupButton->setVisible(group);
    // Set up again on each change of mode, because the label differs between the states and the
    // button's minimum width is computed from it.
    setupButton(m_createGroupButton,
                state == VQX3StagingAreaState::AddToSelectedGroup
                    ? VQX3LocalizedString("VQX3StagingArea.createGroupButton.addToGroupButtonLabel", "Add to Group")
                    : VQX3LocalizedString("VQX3StagingArea.createGroupButton.createGroupButtonLabel", "Create Group"));
    // In state 2 the name row is hidden but the strip keeps its height.
    QSizePolicy rowPolicy = m_contactGroupNameView->sizePolicy();
    rowPolicy.setRetainSizeWhenHidden(state == VQX3StagingAreaState::AddToSelectedGroup);
    m_contactGroupNameView->setSizePolicy(rowPolicy);
    updateContactGroupNumberLabelWithNumber(int(m_stagedContacts.size()));
    m_audioCallButton->setVisible(!group);
    m_videoCallButton->setVisible(!group);
    m_presentationButton->setVisible(!group);
    // The chat button has a further condition: while m_chatButtonCollapsed is set it stays hidden
    // even outside the group states.
    m_chatButton->setVisible(!group && !m_chatButtonCollapsed);
    m_dialpadButton->setVisible(!group);
    m_peopleCountLabel->setVisible(group);
}

// Can be called repeatedly on the same button. The label must be passed here rather than set
// directly, or the accessible name and the minimum width would no longer fit it.
void VQX3StagingAreaViewController::setupButton(VQX3HoverButton* button, const QString& label) {
    button->setButtonTitle(label);
    button->setAccessibleName(label);
    button->setDisabledTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    const QColor blue = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
    button->setNormalTitleColor(blue);
    QColor hover = blue;
    hover.setAlphaF(0.7);
    button->setHoverTitleColor(hover);
    button->setLineBreakMode(Qt::ElideRight);
    button->setAlternateDisabledMode(false);
    // The text width in the button's current font plus 16 pixels, so the label is not elided at
    // the minimum size.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(label) + 16);
}

// To be called after each change of the staged list, since all of these depend on who is staged.
void VQX3StagingAreaViewController::refreshButtons() {
    updateAudioButtonState();
    updateVideoButtonState();
    validateQIBAddresses();
    updateChatButtonState();
}

namespace {

// The rules shared by both call buttons: false when they must be off whatever the
// gates say.
bool callButtonsPossible(const VQX3CallEngineSettings& settings, int staged, bool anyNumber) {
    // While this setting is on, a second staged entry is enough to turn both call buttons off,
    // whatever the conferencing settings are.
    if (settings.isMirrowelEnabled() && staged > 1) {
        return false;
    }
    // One number among the entries is enough: three people of whom one has a phone get past this
    // check.
    if (staged == 0 || !anyNumber) {
        return false;
    }
    // Several entries need a conference factory address and shared control switched off. Two
    // staged with the address set and shared control off pass; with the address empty they fail,
    // while a single entry with a number passes either way.
    const bool adHocConferencing = !settings.conferenceFactoryUri().isEmpty() && !settings.isSharedControlEnabled();
    return staged == 1 || adHocConferencing;
}

} // namespace

void VQX3StagingAreaViewController::updateAudioButtonState() {
    const int staged = m_stagedContacts.size();
    bool enabled = callButtonsPossible(m_session->callEngineSettings(), staged, stagedAtLeastOneNumber());
    if (enabled) {
        // The number of entries picks the gate, not the number of phones: two people of whom one
        // has a number still ask the conference gate.
        enabled = staged == 1 ? m_session->audioFeatureManager().audioCallCanBeStarted()
                              : m_session->audioFeatureManager().audioConferenceCallCanBeStarted();
    }
    m_audioCallButton->setEnabled(enabled);
    // The visible tooltip is worded only when it shows, so the text for screen readers has to be
    // renewed with each change of state.
    m_audioCallButton->setAccessibleDescription(audioButtonTooltip());
}

void VQX3StagingAreaViewController::updateVideoButtonState() {
    bool enabled =
        callButtonsPossible(m_session->callEngineSettings(), m_stagedContacts.size(), stagedAtLeastOneNumber());
    // Video has one gate for single and conference calls, and it is asked only when the shared
    // rules already allow a call.
    enabled = enabled && m_session->videoFeatureManager().videoCallCanBeStarted();
    m_videoCallButton->setEnabled(enabled);
    m_videoCallButton->setAccessibleDescription(videoButtonTooltip());
}

// People without a number come before the plain action name, so the tooltip names who is affected.
// Two contacts A and B give "A, B do not have phone numbers"; the video flag matters only for the
// last wording.
QString VQX3StagingAreaViewController::callButtonTooltipOnVideoMode(bool video) const {
    const QStringList invalid = invalidPhoneContactsNames();
    if (!m_stagedContacts.isEmpty() && invalid.size() == 1) {
        return VQX3LocalizedString("VQX3StagingAreaDoesNotHavePhoneNumberTooltipWithPhoneNumbers",
                                   "%@ does not have a phone number")
            .replace(QStringLiteral("%@"), invalid.first());
    }
    if (!m_stagedContacts.isEmpty() && invalid.size() > 1) {
        return VQX3LocalizedString("VQX3StagingAreaDoNotHavePhoneNumberTooltipWithContact",
                                   "%@ do not have phone numbers")
            .replace(QStringLiteral("%@"), invalid.join(QStringLiteral(", ")));
    }
    return video ? VQX3LocalizedString("VQX3StagingAreaParticipantMenu.tooltip.videoCall", "Video call")
                 : VQX3LocalizedString("VQX3StagingAreaParticipantMenu.tooltip.call", "Call");
}

// For changes in the settings rather than in the strip: the people are the same, so the address
// validation and the chat button are left alone.
void VQX3StagingAreaViewController::recheckAVCallButtonsState() {
    updateAudioButtonState();
    updateVideoButtonState();
}

QString VQX3StagingAreaViewController::audioButtonTooltip() const {
    // The desk phone message takes precedence over the usual tooltip, and only while shared
    // control is being established.
    if (m_session->audioFeatureManager().isSharedControlEstablishing()) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                                   "Desk phone is not available, switch to computer mode to enable calling");
    }
    return callButtonTooltip();
}

QString VQX3StagingAreaViewController::videoButtonTooltip() const {
    // Stricter than the audio tooltip: shared control being enabled, or another phone being
    // active, is already enough for the notice.
    if (m_session->audioFeatureManager().isSharedControlEnabled() ||
        m_session->audioFeatureManager().isOtherPhoneActivated()) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                   "Video is disabled in the current mode");
    }
    return videoCallButtonTooltip();
}

// --- Calling -----------------------------------------------------------------------------

void VQX3StagingAreaViewController::callButtonClicked(bool video) {
    // The alert may be answered after this controller is gone, so the shared step below holds a
    // weak pointer and checks it first.
    const QPointer<VQX3StagingAreaViewController> guard(this);
    auto place = [guard, video] {
        if (!guard) {
            return;
        }
        // Read when the call is placed and not when the button was clicked, so entries changed
        // while the alert was open are taken into account.
        const QStringList numbers = guard->stagedContactsPhoneNumbers();
        if (numbers.isEmpty()) {
            return;
        }
        if (guard->m_delegate) {
            if (video) {
                guard->m_delegate->startVideoConferenceWithNumbers(numbers);
            } else {
                guard->m_delegate->startAudioConferenceWithNumbers(numbers);
            }
        }
        // Checked a second time because the delegate's call may have led to this controller being
        // destroyed.
        if (guard) {
            guard->clearStagingArea();
        }
    };
    const QStringList invalid = invalidPhoneContactsNames();
    // With a number for every contact there is nothing to ask, and the call is placed at once.
    if (invalid.isEmpty()) {
        place();
        return;
    }
    // Contacts without a phone number are left out, once the user agrees.
    m_session->alertHandler().showStagingViewAlertWithTitle(
        QString(),
        VQX3LocalizedString("VQX3StagingAreaAlertInvalidPhoneNumbers",
                            "The following selected contacts do not have a phone number:"),
        VQX3LocalizedString("VQX3StagingAreaAlertProceedCall", "The call will proceed without these contacts."),
        invalid.join(QLatin1Char('\n')), VQX3AlertHandler::ButtonHandler([place](qint64 button) {
            // Only button 0 goes ahead; any other answer leaves the strip as it was, so nobody has
            // to be gathered again.
            if (button == 0) {
                place();
            }
        }));
}

// --- The strip's dial pad ------------------------------------------------------------------

void VQX3StagingAreaViewController::addPeer(const QString& number) {
    // The toggle is switched off even when the number turns out to be staged already, in which
    // case the strip itself does not change.
    m_dialpadButton->setState(false);
    addParticipantToStagingArea(number, nullptr);
}

// This callback and the three that follow only write a log line; a number from the pad reaches the
// strip through addPeer().
void VQX3StagingAreaViewController::audioCallWithNumber(const QString&) {
    VQX3Log::debug("[%@] Audio call from number in bottom dialpad", ClassName);
}

void VQX3StagingAreaViewController::videoCallWithNumber(const QString&) {
    VQX3Log::debug("[%@] Video call from number in bottom dialpad", ClassName);
}

void VQX3StagingAreaViewController::addPeerToCallWithId(const QString&, qint64) {
    VQX3Log::debug("[%@] add peer to call in bottom dialpad", ClassName);
}

void VQX3StagingAreaViewController::transferCallWithNumberToCallWithId(const QString& number, qint64 callId) {
    // The number is encoded before it is logged, as in the link handling; the call id is written
    // as it is.
    VQX3Log::debug("[%@] transferCallWithNumber:%@ to CallWithId:%ld", ClassName,
                   VQX3NSString::encodeConfidentialDataWithDefaultMethod(number), callId);
}

void VQX3StagingAreaViewController::dialPadDidShow() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("dialPadDidShow"));
    // The dial pad covers the strip: no drop highlight under it.
    m_dropOverlayHiddenByDialPad = m_dropOverlayShown;
    setDragDropOverlayHidden(true);
}

void VQX3StagingAreaViewController::dialPadDidHide() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("dialPadDidHide"));
    // Only a highlight the dial pad hid comes back; without a drag there is none.
    if (std::exchange(m_dropOverlayHiddenByDialPad, false)) {
        setDragDropOverlayHidden(false);
    }
}
