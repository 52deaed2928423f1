/*
 * Builds the form for joining a meeting by address and turns its three fields into a dial request.
 * Each edit runs through one handler, which decides whether joining is allowed, stores the name
 * and address as last used, and then refreshes the name and meeting ID fields from their sources.
 * The name is taken from the user's details and locked while the portal is connected; the meeting
 * ID is taken from the address and locked while the address names a room. A join request from the
 * embedded panel is assembled from the fields, refused if it has no meeting ID, and otherwise
 * passed to the default dialer.
 */
#include "VQX3VerdakJoinMeetingViewController.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3VerdakOwnRoom.h"

#include "VQX3VerdakJoinMeetingActionViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3UserDetailsNotifications.h"
#include "Sources/Meetings/VQX3MeetingLocation.h"
#include "Sources/Meetings/VQX3MeetingLocationParser.h"
#include "Sources/Meetings/VQX3MeetingsSettings.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3SectionViews.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// One slot serves all instances of the form. While it holds an empty function,
// shouldDisableUsernameInput asks the session's portal manager instead.
std::function<bool()>& portalConnectedProvider() {
    static SharedSlot<std::function<bool()>> provider;
    return *provider;
}

// Passes text changes from the input views on to the form. The delegate is handed out as a shared
// pointer, so the form is held through a QPointer: once the form is gone, a late call does
// nothing.
class InputDelegate : public VQX3InputViewDelegate {
public:
    explicit InputDelegate(VQX3VerdakJoinMeetingViewController* form) : m_form(form) {}
    void inputTextDidChange(VQX3InputView* view) override {
        if (m_form) {
            m_form->inputTextDidChange(view);
        }
    }

private:
    QPointer<VQX3VerdakJoinMeetingViewController> m_form;
};

// The location an address names, parsed as a meeting location field.
std::shared_ptr<VQX3VerdakLocation> portalLocation(const QString& address, const VQX3MeetingsSettings& settings) {
    // The address is trimmed and normalized here, so raw field text may be passed. joinRequest
    // passes text that is already normalized, so normalizing a second time must leave it usable.
    VQX3MeetingLocationParser parser(VQX3MeetingLocationParser::normalizePortalUrl(address.trimmed()), 0, settings);
    // Null means either that the text did not parse or that it parsed to something without a
    // Verdak location. Callers have to handle both alike.
    return parser.parsedLocation() ? parser.parsedLocation()->verdakMeetingLocation() : nullptr;
}

} // namespace

// The change applies to open forms too, but does not refresh them: each form sees the new provider
// the next time it evaluates shouldDisableUsernameInput. Passing an empty function goes back to
// the portal manager.
void VQX3VerdakJoinMeetingViewController::setPortalConnectedProvider(std::function<bool()> provider) {
    portalConnectedProvider() = std::move(provider);
}

// The order of construction matters: the input delegate comes before the input views that receive
// it, and the views and join panel come before the closing update calls that dereference them. The
// session is used without a null check, so it must not be null.
VQX3VerdakJoinMeetingViewController::VQX3VerdakJoinMeetingViewController(
    std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)) {
    setObjectName(VQX3AutomationVerdakJoinMeetingViewControllerIdentifier);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // 5 points after the title, 15 after each field.
    stack->setSpacing(0);
    m_titleView = new VQX3TitleView(this);
    m_titleView->setTitle(
        VQX3LocalizedString("VQX3VerdakJoinConference.meetingController.title", "Let's get into a meeting!"));
    m_titleView->setTitleFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3Helvetica"), QStringLiteral("VQX3DefaultFontSize")));
    stack->addWidget(m_titleView);
    stack->addSpacing(5);

    // A change of the user's details or of the portal connection can alter both the name and
    // whether it is locked, so both observers run the same update.
    m_userDetailsToken = NotificationCenter::defaultCenter().addObserver(
        VQX3UserDetailsDidChangeNotification, [this](const Notification&) { updateUsername(); }, this);
    m_portalToken = NotificationCenter::defaultCenter().addObserver(
        PortalConnectionDidChange, [this](const Notification&) { updateUsername(); }, this);

    // Has to exist before the first inputViewWithTitle call, which hands it to the view it
    // creates.
    m_inputDelegate = std::make_shared<InputDelegate>(this);
    // The same choice between display name and last used name is made again in updateUsername,
    // which also sets the enabled state and the tooltip.
    m_userNameInputView = inputViewWithTitle(
        VQX3AutomationVerdakJoinUserNameInputViewIdentifier, VQX3AutomationVerdakJoinUserNameTextFieldIdentifier,
        VQX3LocalizedString("VQX3VerdakJoinConference.userName.label", "Your name"),
        shouldDisableUsernameInput() ? displayName() : VQX3AccountDefaults::lastUsedVerdakUserName());
    m_meetingAddressInputView =
        inputViewWithTitle(VQX3AutomationVerdakJoinMeetingAddressInputViewIdentifier,
                           VQX3AutomationVerdakJoinMeetingAddressTextFieldIdentifier,
                           VQX3LocalizedString("VQX3VerdakJoinConference.meetingAddress.label", "Meeting Address"),
                           VQX3AccountDefaults::lastUsedVerdakURLString());
    m_meetingIDInputView = inputViewWithTitle(
        VQX3AutomationVerdakJoinMeetingIDInputViewIdentifier, VQX3AutomationVerdakJoinMeetingIDTextFieldIdentifier,
        VQX3LocalizedString("VQX3VerdakJoinConference.meetingID.label", "Meeting ID"), QString());
    const QString addressTip = VQX3LocalizedString(
        "VQX3VerdakJoinConference.meetingAddress.tooltip",
        "You can join an Lorimel meeting from another company by entering the meeting address here");
    m_meetingAddressInputView->setCustomTooltipMessageBlock([addressTip] { return addressTip; });
    m_meetingAddressInputView->setCustomTooltipConditionBlock([] { return true; });
    m_meetingAddressInputView->inputTextField()->setAccessibleDescription(addressTip);
    // The fields line up on the name's field.
    const int labelWidth = std::max({m_userNameInputView->labelTextField()->sizeHint().width(),
                                     m_meetingAddressInputView->labelTextField()->sizeHint().width(),
                                     m_meetingIDInputView->labelTextField()->sizeHint().width()});
    // All three labels get the widest hint. With hints of 60, 110 and 70, each label becomes 110
    // wide and the fields start at the same x position.
    for (auto* view : {m_userNameInputView, m_meetingAddressInputView, m_meetingIDInputView}) {
        view->labelTextField()->setFixedWidth(labelWidth);
    }

    m_joinActionController = new VQX3VerdakJoinMeetingActionViewController(m_session, this, this);
    stack->addWidget(m_joinActionController);
    stack->addStretch(1);
    // Each call puts its second widget right after its first in Qt's focus chain, so the calls
    // have to follow the path itself: name, address, ID, join button.
    setTabOrder(m_userNameInputView->inputTextField(), m_meetingAddressInputView->inputTextField());
    setTabOrder(m_meetingAddressInputView->inputTextField(), m_meetingIDInputView->inputTextField());
    setTabOrder(m_meetingIDInputView->inputTextField(), m_joinActionController->joinMeetingButton());
    setTabOrder(m_joinActionController->joinMeetingButton(), m_userNameInputView->inputTextField());

    // Stored values were filled in before the delegate was attached, so no change was reported for
    // them. These calls bring the join permission, the name lock and the meeting ID in line with
    // them.
    validateJoinMeetingAllowed();
    updateUsername();
    updateMeetingIdFromAddress();
}

VQX3VerdakJoinMeetingViewController::~VQX3VerdakJoinMeetingViewController() = default;

// The panel argument is not needed, since the form has a single join panel.
std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3VerdakJoinMeetingViewController::controllerDidRequestJoinMeetingInPresentationOnlyMode(
    VQX3VerdakJoinMeetingActionViewController*, bool presentationOnlyMode, const QString& callbackNumber,
    std::function<void()> completionHandler) {
    return requestJoin(presentationOnlyMode, callbackNumber, std::move(completionHandler));
}

// Appends the new view and its gap to the form's layout, so the order of the calls is the order on
// screen.
VQX3InputView* VQX3VerdakJoinMeetingViewController::inputViewWithTitle(const QString& name, const QString& fieldName,
                                                                       const QString& title, const QString& value) {
    auto* view = new VQX3InputView(this);
    view->setObjectName(name);
    view->setLabel(title, value.isNull() ? QString() : value);
    QPalette palette = view->labelTextField()->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    view->labelTextField()->setPalette(palette);
    view->setViewFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    view->inputTextField()->setObjectName(fieldName);
    view->inputTextField()->setAccessibleName(title);
    view->labelTextField()->setBuddy(view->inputTextField());
    // Attached only after setLabel has put in the initial value. Otherwise that value could reach
    // inputTextDidChange while the constructor is still running and the join panel pointer is
    // null.
    view->setDelegate(m_inputDelegate);
    // The cast relies on the constructor having installed a QVBoxLayout as the form's layout
    // before any field is made.
    static_cast<QVBoxLayout*>(layout())->addWidget(view);
    static_cast<QVBoxLayout*>(layout())->addSpacing(15);
    return view;
}

// Empty when there is no contacts manager, no details provider or no name. An empty result also
// keeps the name field editable.
QString VQX3VerdakJoinMeetingViewController::displayName() const {
    const auto contacts = m_session->contactsManager();
    const auto details = contacts ? contacts->userDetailsProvider() : nullptr;
    return details ? details->displayName() : QString();
}

// All three conditions must hold to lock the name. A connected user outside guest mode whose
// display name is still empty gets false, so the field can be typed in and a join is not blocked
// by a name nobody can enter.
bool VQX3VerdakJoinMeetingViewController::shouldDisableUsernameInput() const {
    bool connected = false;
    // A provider that is set takes precedence, and the portal manager is then not asked at all.
    // With neither of them the portal counts as not connected.
    if (portalConnectedProvider()) {
        connected = portalConnectedProvider()();
    } else if (const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session)) {
        connected = portal->isConnected();
    }
    return connected &&
           VQX3MeetingsSettings::ofClient(m_session->client()).applicationMode != VQXLApplicationMode::Guest &&
           !displayName().isEmpty();
}

// The meeting ID is left out on purpose of this condition: it may come from the address, and
// requestJoin checks for it when the user actually joins.
void VQX3VerdakJoinMeetingViewController::validateJoinMeetingAllowed() {
    m_joinActionController->setJoinMeetingAllowed(!m_userNameInputView->inputTextField()->text().isEmpty() &&
                                                  !m_meetingAddressInputView->inputTextField()->text().isEmpty());
}

// Writes the field from its source, the display name when locked and the stored name when not.
// Text typed but not yet stored would be overwritten, so inputTextDidChange stores it first.
void VQX3VerdakJoinMeetingViewController::updateUsername() {
    const bool locked = shouldDisableUsernameInput();
    const QString name = locked ? displayName() : VQX3AccountDefaults::lastUsedVerdakUserName();
    QLineEdit* field = m_userNameInputView->inputTextField();
    field->setEnabled(!locked);
    // QLineEdit::setText moves the cursor to the end and drops the undo history. Skipping equal
    // text keeps the caret in place while the user types in the middle of the name.
    if (field->text() != name) {
        // Keeps setText from emitting textChanged, so filling the field from here is not reported
        // as typing.
        const QSignalBlocker blocker(field);
        field->setText(name);
    }
    const QString tip = VQX3LocalizedString("VQX3VerdakJoinConference.blockedUserName.tooltip",
                                            "Your user name is automatically entered here and can not be changed");
    m_userNameInputView->setCustomTooltipMessageBlock([tip] { return tip; });
    QPointer<VQX3VerdakJoinMeetingViewController> guard(this);
    // The lock is evaluated whenever the condition is asked for, so the tooltip follows later
    // connection changes. The accessible description below has no such condition and is set anew
    // on each update.
    m_userNameInputView->setCustomTooltipConditionBlock(
        [guard] { return guard && guard->shouldDisableUsernameInput(); });
    field->setAccessibleDescription(locked ? tip : QString());
}

// If the address names room 6001, the ID field shows 6001 and is disabled. When the address later
// loses its room, the field still equals the remembered 6001, so it is cleared and enabled again.
// An ID typed by hand, say 7002, stays through edits of an address that names no room.
void VQX3VerdakJoinMeetingViewController::updateMeetingIdFromAddress() {
    const auto location = portalLocation(m_meetingAddressInputView->inputTextField()->text(),
                                         VQX3MeetingsSettings::ofClient(m_session->client()));
    const QString room = location ? location->virtualRoom() : QString();
    QLineEdit* idField = m_meetingIDInputView->inputTextField();
    if (!room.isEmpty()) {
        idField->setText(room);
        idField->setEnabled(false);
    } else {
        // Only a value that came from the address is removed; anything else in the field belongs
        // to the user.
        if (!m_lastMeetingAddressMeetingID.isEmpty() && idField->text() == m_lastMeetingAddressMeetingID) {
            idField->clear();
        }
        idField->setEnabled(true);
    }
    // Stored last, because the comparison above needs the room of the previous address.
    m_lastMeetingAddressMeetingID = room;
}

// The stored name must be written before updateUsername reads it back. If "Team" is stored and the
// user types "Team 2", the reverse order would reset the field to "Team".
void VQX3VerdakJoinMeetingViewController::inputTextDidChange(VQX3InputView* view) {
    validateJoinMeetingAllowed();
    // A locked name comes from the user's details; storing it would replace the name the user last
    // typed.
    if (!shouldDisableUsernameInput()) {
        VQX3AccountDefaults::setLastUsedVerdakUserName(m_userNameInputView->inputTextField()->text());
    }
    VQX3AccountDefaults::setLastUsedVerdakURLString(m_meetingAddressInputView->inputTextField()->text());
    updateUsername();
    // Limited to the address view. Filling the ID field from here may report a change of its own,
    // which then cannot start another round.
    if (view == m_meetingAddressInputView) {
        updateMeetingIdFromAddress();
    }
}

// Reads the fields as they are and checks nothing: the conference ID may come back empty, which
// requestJoin refuses.
VQX3VerdakDialRequest VQX3VerdakJoinMeetingViewController::joinRequest(bool presentationOnlyMode,
                                                                       const QString& callbackNumber) const {
    VQX3VerdakDialRequest request;
    const QString normalized =
        VQX3MeetingLocationParser::normalizePortalUrl(m_meetingAddressInputView->inputTextField()->text().trimmed());
    const auto location = portalLocation(normalized, VQX3MeetingsSettings::ofClient(m_session->client()));
    // The parsed location's URL is preferred; without a usable one the normalized text itself
    // becomes the portal URL.
    request.portalURL =
        location && location->URL().isValid() && !location->URL().isEmpty() ? location->URL() : QUrl(normalized);
    // The ID field is parsed rather than copied, because its text can yield a PIN as well as a
    // room.
    const auto typed =
        VQX3MeetingLocationParser::verdakVirtualRoomInfoWithID(m_meetingIDInputView->inputTextField()->text());
    const QString addressRoom = location ? location->virtualRoom() : QString();
    const QString addressPin = location ? location->virtualRoomPin() : QString();
    // Room and PIN fall back to the ID field independently. If the address gives room 6001 without
    // a PIN, the room comes from the address and the passcode from whatever PIN the ID field
    // yields, or stays empty.
    request.conferenceID = !addressRoom.isEmpty() ? addressRoom : (typed ? typed->virtualRoom() : QString());
    request.conferencePasscode = !addressPin.isEmpty() ? addressPin : (typed ? typed->virtualRoomPin() : QString());
    request.callbackNumber = callbackNumber;
    request.presentationOnlyMode = presentationOnlyMode;
    request.userName = m_userNameInputView->inputTextField()->text();
    request.allowsHTTPUA = true;
    return request;
}

// With no meeting ID, an alert is shown, the completion runs before this method returns, and the
// result is null. Otherwise the dialer's meeting info is returned and the completion runs from the
// dialer's callback.
std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3VerdakJoinMeetingViewController::requestJoin(bool presentationOnlyMode, const QString& callbackNumber,
                                                 std::function<void()> completion) {
    const VQX3VerdakDialRequest request = joinRequest(presentationOnlyMode, callbackNumber);
    if (request.conferenceID.isEmpty()) {
        m_session->alertHandler().showAlertWithTitle(
            VQX3LocalizedString("VQX3ErrorTitle", "Error"),
            VQX3LocalizedString("VQX3JoinMeeting.noMeetingID.title", "Meeting ID is not specified"));
        if (completion) {
            completion();
        }
        return nullptr;
    }
    QPointer<VQX3VerdakJoinMeetingViewController> guard(this);
    return VQX3VerdakDialer::defaultDialer()->joinWithRequest(
        m_session, request, [guard, completion](const std::optional<Error>& error) {
            // The callback may arrive after the form has been destroyed. Then neither the error
            // nor the completion is handled.
            if (!guard) {
                return;
            }
            if (error) {
                VQX3Log::debug("[%@] Cannot join Verdak meeting. Error: %@. { Called from: %@ }", ClassName,
                               error->localizedDescription(), QStringLiteral("joinWithRequest"));
                // Shown before the completion runs, so the caller's follow-up comes after the
                // error has been handed to the alert handler.
                VQX3VerdakOwnRoom::showJoinError(guard->m_session->alertHandler(), *error);
            }
            if (completion) {
                completion();
            }
        });
}
