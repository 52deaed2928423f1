/*
 * Drives the contact search field: puts the search view in the field's place, turns typing and
 * clicks into searches, calls and messages, and shows or hides the controls to match. Typing
 * reaches textDidChange, whose timer ends in search, where a message search comes first, then a
 * plain phrase, then an enhanced search. The search state and the enhanced toggle steer this
 * together and can differ, since the rows may be closed while the state is still Enhanced. Calls,
 * messaging and contacts are reached through Actions, which wraps the session. cancelSearch brings
 * the whole back to Idle.
 */
#include "VQX3UnifiedSearchViewController.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3ContactRowState.h"
#include "VQX3UnifiedSearchView.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Configuration/VQX3XSDConfigurationNameTables.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Messaging/VQX3QIBAddressesValidatorManager.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3ContentOpacity.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Fills the "Called from" part of the log lines below, so it names the class and not the calling
// method.
QString called() { return VQX3UnifiedSearchViewController::ClassName; }

// A search control's opacity: hover buttons and the view's text buttons draw at their
// own content opacity, other controls through an opacity effect, dropped again once
// fully opaque.
bool drawsAtContentOpacity(const QWidget* control) {
    return qobject_cast<const VQX3HoverButton*>(control) ||
           control->property(VQX3UnifiedSearchView::DrawsAtContentOpacityProperty).toBool();
}

double opacityOf(QWidget* control) {
    if (drawsAtContentOpacity(control)) {
        return VQX3ContentOpacity::of(control);
    }
    // A control without an opacity effect counts as fully opaque, which matches setOpacityOf
    // dropping the effect at 1.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(control->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void setOpacityOf(QWidget* control, double opacity) {
    if (drawsAtContentOpacity(control)) {
        VQX3ContentOpacity::set(control, opacity);
        return;
    }
    if (opacity >= 1.0) {
        // Qt deletes the effect that was installed when it is replaced by null, so no pointer to
        // it may be kept across this call. The next fade makes a new one.
        control->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(control->graphicsEffect());
    if (!effect) {
        // One effect is made at the first step below 1 and reused by the later frames of the fade,
        // so a fade does not install a new effect at each step.
        effect = new QGraphicsOpacityEffect(control);
        control->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// Shows or hides a search control in 0.2 s: its opacity goes to 1 or 0 and, for a
// control whose width the row gives up, its width to 22 or 0. A shown control is in the
// row from the start; a hidden one leaves it (and the keyboard's order) at the end. A
// new change of the same control takes over from where the running one is. A control
// that already stands as asked, with nothing running, is left as it is (false). Each
// frame draws the control again by itself (its opacity or its width changed); the view
// draws nothing of its own, so it is not asked to draw its whole rect again.
bool animateVisibility(QWidget* control, bool visible, bool animateWidth, QObject* context,
                       std::function<void()> done = {}) {
    if (!control) {
        return false;
    }
    constexpr const char* Running = "lorimelVisibilityAnimation";
    // The running animation is remembered as a property of the control. Stopping it does not send
    // finished, so the interrupted change neither hides the control nor runs its done callback;
    // the new change takes over both duties. The property then points to the stopped animation
    // until it is overwritten below, which is why this branch must not return early.
    if (auto* running = control->property(Running).value<QVariantAnimation*>()) {
        running->stop();
        running->deleteLater();
    } else if (visible ? !control->isHidden() && opacityOf(control) >= 1.0 &&
                             (!animateWidth ||
                              VQX3UnifiedSearchView::rowWidth(control) == VQX3UnifiedSearchView::ButtonWidth)
                       : control->isHidden()) {
        // Nothing was started, so done is not called either. For showing, the control must be
        // unhidden, opaque and, where the width counts, at its full 22; for hiding it is enough
        // that it is hidden. isHidden tells the control's own flag, so the test also holds while
        // the window around it is not shown.
        return false;
    }
    // A hidden control starts from nothing, whatever opacity or width it was left with; a shown
    // one starts from where it stands. If a hide is interrupted at opacity 0.4 and width 9, the
    // new show runs from 0.4 to 1 and from 9 to 22.
    const double start = control->isHidden() ? 0.0 : opacityOf(control);
    const int startWidth = control->isHidden() ? 0 : VQX3UnifiedSearchView::rowWidth(control);
    if (visible && control->isHidden()) {
        if (animateWidth) {
            // Width and opacity go to 0 before the control is made visible; the other way round it
            // could appear for a moment at its old size and full strength.
            VQX3UnifiedSearchView::setRowWidth(control, 0);
        }
        setOpacityOf(control, 0.0);
        control->setVisible(true);
    }
    const double endOpacity = visible ? 1.0 : 0.0;
    const int endWidth = visible ? VQX3UnifiedSearchView::ButtonWidth : 0;
    // The animation runs from 0 to 1 as a share of the way, and the frame handler derives both
    // opacity and width from it. The 0.2 s are the same for a part of the way as for the whole.
    auto* animation = new QVariantAnimation(control);
    animation->setDuration(200);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    control->setProperty(Running, QVariant::fromValue(animation));
    QObject::connect(animation, &QVariantAnimation::valueChanged, control, [=](const QVariant& value) {
        // With a start of 0.4 and 9 and an end of 1 and 22, half way gives opacity 0.7 and width
        // 15.5, which lround makes 16.
        const double t = value.toDouble();
        setOpacityOf(control, start + (endOpacity - start) * t);
        if (animateWidth) {
            // The row lays itself out when the frame's layout requests are delivered
            // (before the frame is drawn), once for every size the frame changes in it.
            VQX3UnifiedSearchView::setRowWidth(control, int(std::lround(startWidth + (endWidth - startWidth) * t)));
        }
    });
    // The control is the receiver of the connections, so they end with it. The context is a second
    // lifetime that only done depends on: the control may outlive the controller, and then the end
    // state is still set but the callback is left out.
    const QPointer<QObject> owner(context);
    QObject::connect(animation, &QVariantAnimation::finished, control, [=] {
        // The property is cleared before the animation is deleted, so that a later change finds
        // nothing running and does not touch a deleted object. The end values are then set
        // outright, which for a shown control also drops its opacity effect.
        control->setProperty(Running, QVariant());
        animation->deleteLater();
        setOpacityOf(control, endOpacity);
        if (animateWidth) {
            VQX3UnifiedSearchView::setRowWidth(control, endWidth);
        }
        if (!visible) {
            // Hiding comes last, after the fade and the width have reached 0, so the row has
            // already closed the gap when the control leaves it.
            control->setVisible(false);
        }
        // The animation holds its owner weakly: nothing more once it is gone.
        if (owner && done) {
            done();
        }
    });
    animation->start();
    return true;
}

} // namespace

using Actions = VQX3UnifiedSearchViewController::Actions;

// The session may be null: the getters below then give null, false or the full mode, and the
// starting methods do nothing.
Actions::Actions(std::shared_ptr<VQX3MainWindowSession> session) : m_session(std::move(session)) {}

VQX3ContactRowEnvironment Actions::rowEnvironment() { return VQX3ContactRowEnvironment::of(m_session.get()); }

std::shared_ptr<VQX3AudioFeatureManager> Actions::audioGates() {
    return m_session ? m_session->sharedAudioFeatureManager() : nullptr;
}

std::shared_ptr<VQX3VideoFeatureManager> Actions::videoGates() {
    return m_session ? m_session->sharedVideoFeatureManager() : nullptr;
}

std::shared_ptr<VQX3ContactsManager> Actions::contactsManager() {
    return m_session ? m_session->contactsManager() : nullptr;
}

std::shared_ptr<VQX3QIBMessagingManager> Actions::messagingManager() const {
    return m_session ? m_session->messagingManager() : nullptr;
}

VQXLApplicationMode Actions::applicationMode() {
    auto client = m_session ? m_session->client() : nullptr;
    // Without a client the mode counts as full, so the mode alone does not disable calling; the
    // row environment still has its say.
    return client ? client->applicationMode() : VQXLClient::ApplicationModeFull;
}

bool Actions::messagingConfigured() {
    auto client = m_session ? m_session->client() : nullptr;
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    // Either of the two settings is enough. As long as there is no configuration data, messaging
    // counts as not configured.
    return data && (data->valueForKeyPath(QStringLiteral("qibConfiguration.esmEnabled")).toBool() ||
                    data->valueForKeyPath(QStringLiteral("prukConfiguration.enableVornuCloudAccounts")).toBool());
}

bool Actions::messagingAvailable() {
    auto messaging = messagingManager();
    return messaging && messaging->isMessagingAvailable();
}

bool Actions::serviceAvailableForProviderType(unsigned type) {
    auto messaging = messagingManager();
    return messaging && messaging->serviceAvailableForProviderType(type);
}

void Actions::startCall(const QString& number) {
    // Without a session or call manager the request is dropped without a report to the caller.
    if (auto calls = m_session ? m_session->callSessionManager() : nullptr) {
        calls->startCallWithNumber(number);
    }
}

void Actions::startVideoCall(const QString& number) {
    if (auto calls = m_session ? m_session->callSessionManager() : nullptr) {
        calls->startVideoCallWithNumber(number);
    }
}

void Actions::validateAddress(const QString& address, std::function<void(const QHash<unsigned, QStringList>&)> done) {
    auto messaging = messagingManager();
    auto validator = messaging ? messaging->qibAddressesValidatorManager() : nullptr;
    if (!validator) {
        // The answer is given at once and empty, so the caller's callback still runs and can
        // report that no provider was found. With a validator the callback is handed over, so a
        // caller must cope with both an immediate and a later answer.
        done({});
        return;
    }
    validator->validateAddress(address, std::move(done));
}

void Actions::startMessaging(unsigned type, const QString& address) {
    if (auto messaging = messagingManager()) {
        messaging->startMessagingForProviderType(type, QStringList{address}, {}, {}, false, {}, {}, false);
    }
}

std::shared_ptr<VQX3ContactsManager> VQX3UnifiedSearchViewController::manager() const {
    // The manager given at construction is held weakly and asked for at each use. Once it is gone,
    // or if none was given, the session's manager steps in, which may be null as well; callers
    // check for that.
    if (auto given = m_manager.lock()) {
        return given;
    }
    return m_actions->contactsManager();
}

VQX3UnifiedSearchViewController::VQX3UnifiedSearchViewController(
    QLineEdit* searchTextField, std::weak_ptr<VQX3ContactsManager> manager, std::shared_ptr<Actions> actions,
    std::weak_ptr<VQX3UnifiedSearchViewControllerDelegate> delegate, QObject* parent)
    : QObject(parent ? parent : searchTextField), m_field(searchTextField), m_manager(std::move(manager)),
      m_actions(std::move(actions)), m_delegate(std::move(delegate)) {
    // The actions are used without a null check from here on, so the caller must supply them.
    Q_ASSERT(m_actions);
    setObjectName(VQX3AutomationUnifiedSearchViewControllerIdentifier);
    m_triggerSearchTimer = new QTimer(this);
    // Single shot, and restarted by textDidChange at each edit of the plain search: typing three
    // letters in quick succession gives one search, SearchDelayMilliseconds after the last.
    m_triggerSearchTimer->setSingleShot(true);
    m_triggerSearchTimer->setInterval(SearchDelayMilliseconds);
    connect(m_triggerSearchTimer, &QTimer::timeout, this, &VQX3UnifiedSearchViewController::search);

    // This makes m_view, which the rest of the constructor uses, so it has to come first.
    placeViewAtField();

    // Hidden until the typed text or the search calls for them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_view->callAudioButton(), m_view->callVideoButton(),
                                                      m_view->imButton(), m_view->cancelButton(),
                                                      m_view->searchRequestButton(), m_view->enhancedSearchButton()}) {
        w->hide();
    }
    // The empty configuration offers none of the enhanced rows, so the view starts with the main
    // row alone.
    m_view->configureWithEnhancedSearch({});

    connectViewControls();
    observeAvailability();
    // Read here and kept: textDidChange tests the stored flag at each edit instead of the
    // configuration. Whether messaging is available at the moment is a separate question, answered
    // by updateImButtonState.
    m_isMessagingConfigured = m_actions->messagingConfigured();
    updateVideoButtonState();
    updateAudioButtonState();
    updateSearchButtonState();
    setupCallButtonTooltips();
    // Runs last because it needs the toggle and the contact service: the toggle was hidden above
    // and comes in only if an enhanced search is allowed.
    updateEnhancedSearchButtonVisibility();
}

// The view takes the field's place in the field's own row, where it has one.
void VQX3UnifiedSearchViewController::placeViewAtField() {
    // A missing field, a field without a parent and a parent without a layout all lead to the same
    // case: there is no row to take a place in.
    QWidget* host = m_field ? m_field->parentWidget() : nullptr;
    QLayout* layout = host ? host->layout() : nullptr;
    m_view = new VQX3UnifiedSearchView(layout ? host : nullptr);
    // Without a layout the view is created with no parent, so no widget would delete it and the
    // destructor has to. In a host the parent owns it.
    m_ownsView = !layout;
    if (layout) {
        // replaceWidget hands back the layout item of the replaced field, and the caller owns it.
        // Deleting the item does not delete the field, which goes into the view next.
        delete layout->replaceWidget(m_field, m_view);
    }
    m_view->setSearchTextField(m_field, layout != nullptr);
    if (m_field) {
        m_placeholder = m_field->placeholderText();
        // Only the user's typing searches; a text set by the program does not.
        connect(m_field, &QLineEdit::textEdited, this, &VQX3UnifiedSearchViewController::textDidChange);
        // Lets eventFilter see Escape and Return before the field does.
        m_field->installEventFilter(this);
        // The field's clear button empties the field as the user's own clear: the results
        // go, and an enhanced search opens its rows again with the keyboard in the field.
        if (auto* clear = m_field->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
            // The action is looked up by the object name QLineEdit gives it and exists only if the
            // field has its clear button enabled; without it this whole step is left out.
            connect(clear, &QAction::triggered, this, [this] { clearSearchField(true); });
            // The button that draws the action is an unnamed child of the field, so it is
            // recognised by its default action and then named for UI automation.
            for (auto* button : m_field->findChildren<QToolButton*>()) {
                if (button->defaultAction() == clear) {
                    button->setObjectName(VQX3AutomationTabBarClearButtonIdentifier);
                }
            }
        }
    }
}

void VQX3UnifiedSearchViewController::connectViewControls() {
    auto* view = m_view.data();
    connect(view->callAudioButton(), &QAbstractButton::clicked, this, &VQX3UnifiedSearchViewController::callAudio);
    connect(view->callVideoButton(), &QAbstractButton::clicked, this, &VQX3UnifiedSearchViewController::callVideo);
    connect(view->imButton(), &QAbstractButton::clicked, this, &VQX3UnifiedSearchViewController::startIM);
    connect(view->enhancedSearchButton(), &QAbstractButton::clicked, this,
            &VQX3UnifiedSearchViewController::enhanceSearch);
    connect(view->cancelButton(), &QPushButton::clicked, this, &VQX3UnifiedSearchViewController::cancelSearchAction);
    // "Search", the magnifiers and Return in a row all end in the same search as the typing timer,
    // without the delay.
    connect(view->searchRequestButton(), &QPushButton::clicked, this, &VQX3UnifiedSearchViewController::search);
    for (QAbstractButton* magnifier : {static_cast<QAbstractButton*>(view->searchLocationButton()),
                                       static_cast<QAbstractButton*>(view->searchDepartmentButton())}) {
        connect(magnifier, &QAbstractButton::clicked, this, &VQX3UnifiedSearchViewController::search);
    }
    connect(view->clearLocationButton(), &QAbstractButton::clicked, this, [this] { clearLocationSearchField(true); });
    connect(view->clearDepartmentButton(), &QAbstractButton::clicked, this,
            [this] { clearDepartmentSearchField(true); });
    for (VQX3ToggleButton* dismiss : {view->locationEnhancedSearchButton(), view->departmentEnhancedSearchButton()}) {
        connect(dismiss, &QAbstractButton::clicked, this, [this, dismiss] {
            // A row's own toggle closes the enhanced search as a whole, not its single row. It is
            // set back to on so that it stands right when the row is opened again, and the main
            // toggle then carries the change.
            dismiss->hide();
            dismiss->setState(true);
            deactivateEnhancedSearch();
        });
    }
    const auto rowField = [this](QLineEdit* field, QAbstractButton* clear) {
        // textChanged, unlike textEdited in the main field, also reports text set by the program,
        // so clearing a row in code updates its clear button and "Search" too.
        connect(field, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
            updateSearchButtonState();
            setRowClearButtonVisibility(clear, !text.isEmpty());
        });
        connect(field, &QLineEdit::returnPressed, this, &VQX3UnifiedSearchViewController::search);
    };
    rowField(view->searchLocationTextField(), view->clearLocationButton());
    rowField(view->searchDepartmentTextField(), view->clearDepartmentButton());
    // Escape is the cancel button's key in every field of the search.
    view->searchLocationTextField()->installEventFilter(this);
    view->searchDepartmentTextField()->installEventFilter(this);
}

// The gates of the call buttons and the availability of messaging.
void VQX3UnifiedSearchViewController::observeAvailability() {
    // The two gate managers are kept as members so that the destructor can take this observer off
    // the very objects it was added to.
    m_audioGates = m_actions->audioGates();
    if (m_audioGates) {
        m_audioGates->addObserver(
            this, [this](const Notification&) { updateAudioButtonState(); }, VQX3NotificationAudioCallCanBeStarted);
    }
    m_videoGates = m_actions->videoGates();
    if (m_videoGates) {
        m_videoGates->addObserver(
            this, [this](const Notification&) { updateVideoButtonState(); }, VQX3NotificationVideoCallCanBeStarted);
    }
    auto& center = NotificationCenter::defaultCenter();
    // The button's own state is not set at construction: it is brought up to date by this
    // notification or when the button is first shown.
    m_observers.push_back(center.addObserver(VQX3QIBMessagingManager::DidChangeCapabilitiesNotification,
                                             [this](const Notification&) { updateImButtonState(); }));
    // A message search runs: the spinner shows exactly while the messaging manager searches.
    m_observers.push_back(center.addObserver(
        VQX3QIBMessagingManager::SearchConversationStartedDidChangeNotification, [this](const Notification& n) {
            setSearchConversationStarted(
                n.userInfo.value(VQX3QIBMessagingManager::SearchConversationStartedKey).toBool());
        }));
    m_observers.push_back(center.addObserver(VQX3ContactServiceDidChangeCapabilitiesNotification,
                                             [this](const Notification&) { updateEnhancedSearchButtonVisibility(); }));
}

VQX3UnifiedSearchViewController::~VQX3UnifiedSearchViewController() {
    if (m_audioGates) {
        // The callbacks capture this, so they must be removed before the controller is gone.
        m_audioGates->removeObserver(this);
    }
    if (m_videoGates) {
        m_videoGates->removeObserver(this);
    }
    if (m_field) {
        m_field->removeEventFilter(this);
    }
    if (m_view) {
        // Its fields may still send events while the view is taken down.
        m_view->searchLocationTextField()->removeEventFilter(this);
        m_view->searchDepartmentTextField()->removeEventFilter(this);
    }
    if (m_ownsView && m_view) {
        // Only a view that has no parent is deleted here; one placed in a row belongs to its host
        // and may live on.
        delete m_view.data();
    }
}

bool VQX3UnifiedSearchViewController::isSearchPending() const { return m_triggerSearchTimer->isActive(); }

void VQX3UnifiedSearchViewController::textDidChange(const QString& text) {
    updateSearchButtonState();
    // Has to run before the active state is read below: with the state still Enhanced but the rows
    // closed, typing opens them again, and this same edit then counts as part of the enhanced
    // search.
    activateEnhancedSearchIfNeeded();
    // The timer's search uses this copy, not the field, so it must be set before the timer can
    // fire and emptied along with the field.
    m_searchedPhrase = text;
    auto delegate = m_delegate.lock();
    if (!text.isEmpty()) {
        m_triggerSearchTimer->stop();
        const bool active = enhancedSearchIsActive();
        if (!active) {
            // In an enhanced search typing starts no timer; the search waits for the button or
            // Return, since the other fields may still be filled in. The state also stays
            // Enhanced.
            setSearchState(Typing);
            m_triggerSearchTimer->start();
        }
        if (!m_qibMessagesSearchActive) {
            if (delegate) {
                delegate->didStartType();
            }
            if (!active) {
                // Anything that passes as a phone or a messaging address brings up both call
                // buttons, while the message button needs a messaging address and messaging to be
                // configured. In a message search none of this is offered.
                setCallButtonsVisibility(isAddressValid());
                setIMButtonVisibility(VQX3NSString::isValidIMAddress(text) && m_isMessagingConfigured);
            }
            setCancelButtonVisibility(true);
        }
        return;
    }
    // An emptied field ends the search at once; a timer still pending finds the empty
    // phrase and cancels again.
    if (m_qibMessagesSearchActive) {
        m_messageSearch->clearSearchResultAndData();
        setProgressIndicatorBarVisibility(false);
    } else {
        if (auto contacts = manager()) {
            contacts->cancelSearch();
        }
        // Hiding the call buttons also brings the enhanced toggle back where the capabilities
        // allow it.
        setCallButtonsVisibility(false);
        setIMButtonVisibility(false);
    }
}

void VQX3UnifiedSearchViewController::search() {
    // The message search is tested first, so while it is on the contact search is left alone, even
    // for the timer and "Search".
    if (m_qibMessagesSearchActive) {
        if (!m_searchedPhrase.isEmpty()) {
            m_messageSearch->searchPhrase(m_searchedPhrase);
        } else {
            m_messageSearch->clearSearchResultAndData();
        }
        return;
    }
    auto contacts = manager();
    if (!contacts) {
        return;
    }
    const bool active = enhancedSearchIsActive();
    // With the toggle on, a typed phrase is not searched by itself but goes on as the name of the
    // enhanced search below.
    if (!m_searchedPhrase.isEmpty() && !active) {
        if (auto delegate = m_delegate.lock()) {
            delegate->didStartSearch();
        }
        // The phrase goes as typed; the directory source escapes it for its filter.
        contacts->searchPhrase(m_searchedPhrase);
        return;
    }
    // The name is read from the field itself, because a text set by the program does not reach
    // m_searchedPhrase.
    const QString name = m_field ? m_field->text() : QString();
    const QString location = m_view->searchLocationTextField()->text();
    const QString department = m_view->searchDepartmentTextField()->text();
    // One filled field is enough, and the empty ones are passed on as they are: a location of
    // "Rome" alone is searched with an empty name and department.
    if (active && !(name.isEmpty() && location.isEmpty() && department.isEmpty())) {
        contacts->enhancedSearch(name, location, department);
        return;
    }
    // Reached when there is nothing to search for: an empty phrase with the toggle off, or three
    // empty fields with it on. A search still running is then ended.
    contacts->cancelSearch();
}

void VQX3UnifiedSearchViewController::cancelSearchAction() {
    if (m_qibMessagesSearchActive) {
        // A cancel by the user also ends the message search and announces it. cancelSearch by
        // itself does neither, so callers that mean a full cancel use this method.
        m_messageSearch->cancelSearch();
        NotificationCenter::defaultCenter().post(CancelSearchActionNotification);
    }
    cancelSearch();
}

void VQX3UnifiedSearchViewController::cancelSearch() {
    // The state must be Idle before the field is cleared: clearSearchField opens the enhanced rows
    // again when it still finds Enhanced. It is set directly, since the kept configuration is not
    // needed for Idle.
    m_searchState = Idle;
    if (auto contacts = manager()) {
        contacts->cancelSearch();
    }
    clearSearchField(false);
    setCancelButtonVisibility(false);
    if (auto delegate = m_delegate.lock()) {
        delegate->didCancelSearch();
    }
    // The enhanced rows close with the search.
    setSearchRequestButtonVisibility(false);
    m_view->configureWithEnhancedSearch({}, EnhancedSearchCloseDelay);
    // The toggle is switched off directly and not through deactivateEnhancedSearch, which would
    // configure the rows and tell the delegate a second time.
    m_view->enhancedSearchButton()->setState(false);
    if (auto delegate = m_delegate.lock()) {
        delegate->didDismissEnhancedSearch();
    }
    clearLocationSearchField(false);
    clearDepartmentSearchField(false);
    updateSearchButtonState();
    if (m_field) {
        m_field->clearFocus();
    }
    // Comes after the toggle is off, as it returns early while the toggle is on. It can call
    // cancelSearch itself, but only in the state Enhanced; the Idle set above keeps the two from
    // calling each other without end.
    updateEnhancedSearchButtonVisibility();
}

void VQX3UnifiedSearchViewController::clearSearchField(bool byUser) {
    // A search still waiting in the timer would otherwise run after the field was cleared.
    m_triggerSearchTimer->stop();
    m_searchedPhrase.clear();
    if (m_field) {
        // setText does not send textEdited, so textDidChange does not run; the buttons, the phrase
        // and the results are therefore dealt with here.
        m_field->setText(QString());
    }
    setCallButtonsVisibility(false);
    setIMButtonVisibility(false);
    if (m_qibMessagesSearchActive) {
        setProgressIndicatorBarVisibility(false);
        m_messageSearch->clearSearchResultAndData();
    } else if (auto contacts = manager()) {
        if (byUser) {
            // Only a clear by the user drops the results here; on a cancel the contact search is
            // cancelled instead.
            contacts->clearSearchResults();
        }
        if (m_searchState == Enhanced) {
            // The enhanced search goes on after its name was cleared: the rows open, or stay open,
            // and the keyboard returns to the main field. With any other state the search ends.
            activateEnhancedSearch();
            if (m_field) {
                m_field->setFocus();
            }
        } else {
            contacts->cancelSearch();
        }
    }
    updateSearchButtonState();
}

void VQX3UnifiedSearchViewController::clearLocationSearchField(bool byUser) {
    if (byUser) {
        if (auto contacts = manager()) {
            contacts->clearSearchResults();
        }
    }
    m_view->searchLocationTextField()->clear();
    // An already empty field sends no textChanged, so the clear button and "Search" are set here
    // as well.
    setRowClearButtonVisibility(m_view->clearLocationButton(), false);
    updateSearchButtonState();
}

void VQX3UnifiedSearchViewController::clearDepartmentSearchField(bool byUser) {
    if (byUser) {
        if (auto contacts = manager()) {
            contacts->clearSearchResults();
        }
    }
    m_view->searchDepartmentTextField()->clear();
    setRowClearButtonVisibility(m_view->clearDepartmentButton(), false);
    updateSearchButtonState();
}

void VQX3UnifiedSearchViewController::setQibMessagesSearchActive(bool active) {
    // The flag is kept even without a field. From here on typing, clearing and searching go to
    // m_messageSearch, which has to be set before this mode is used.
    m_qibMessagesSearchActive = active;
    if (!m_field) {
        return;
    }
    if (active) {
        m_view->setPlaceholderTitle(QString());
        setCancelButtonVisibility(true);
        // Call and message buttons do not belong to a message search, so those left from an
        // earlier text go. Leaving the mode restores only the placeholder; the cancel button stays
        // as it is.
        setCallButtonsVisibility(false);
        setIMButtonVisibility(false);
    } else {
        m_view->setPlaceholderTitle(
            VQX3LocalizedString("VQX3MainWindowController.searchFieldPlaceholder", "name or number"));
    }
}

void VQX3UnifiedSearchViewController::setSearchConversationStarted(bool started) {
    setProgressIndicatorBarVisibility(started);
}

// --- Enhanced search ---

VQX3UnifiedSearchEnhancedConfiguration VQX3UnifiedSearchViewController::loadEnhancedSearchConfiguration() const {
    VQX3UnifiedSearchEnhancedConfiguration configuration;
    auto contacts = manager();
    if (auto service = contacts ? contacts->contactService() : nullptr) {
        // The capabilities are asked at each call. Without a contact manager or its service all
        // three stay false, and the enhanced search counts as not available.
        configuration.hasName = KXCapability::isAllowed(service->networkContactSearchByNameCapability());
        configuration.hasLocation = KXCapability::isAllowed(service->networkContactSearchByLocationCapability());
        configuration.hasDepartment = KXCapability::isAllowed(service->networkContactSearchByDepartmentCapability());
    }
    VQX3Log::debug(QStringLiteral("[%@] Enhanced search capabilities - networkContactSearchByNameCapability.allowed: "
                                  "%hhd - networkContactSearchByLocationCapability.allowed: %hhd - "
                                  "networkContactSearchByDepartmentCapability.allowed: %hhd. { Called from: %@ }"),
                   ClassName, configuration.hasName, configuration.hasLocation, configuration.hasDepartment, called());
    return configuration;
}

bool VQX3UnifiedSearchViewController::enhancedSearchAvailable() const {
    const auto c = loadEnhancedSearchConfiguration();
    return c.hasName || c.hasLocation || c.hasDepartment;
}

bool VQX3UnifiedSearchViewController::enhancedSearchIsActive() const {
    // Active means that the toggle is on, which is not the same as the state Enhanced: closing the
    // rows switches the toggle off but leaves the state, so that the next edit can open them
    // again.
    return m_view && m_view->enhancedSearchButton()->state();
}

void VQX3UnifiedSearchViewController::setSearchState(SearchState state) {
    if (state != m_searchState) {
        // The configuration is loaded only when the state changes. Going from Typing to Enhanced
        // reads the capabilities afresh; opening the rows again within Enhanced uses the ones
        // kept.
        m_enhancedSearchConfiguration = loadEnhancedSearchConfiguration();
    }
    m_searchState = state;
}

void VQX3UnifiedSearchViewController::enhanceSearch() {
    auto delegate = m_delegate.lock();
    // Follows the toggle's state and does not change it, so the toggle must be set before this
    // runs, by the click or by the two methods below.
    if (m_view->enhancedSearchButton()->state()) {
        setSearchState(Enhanced);
        m_view->configureWithEnhancedSearch(m_enhancedSearchConfiguration);
        setCancelButtonVisibility(true);
        setSearchRequestButtonVisibility(true);
        m_view->updateTextFieldsToolTip();
        if (delegate) {
            delegate->didStartSearch();
            delegate->didStartType();
            delegate->didStartEnhancedSearch();
        }
        return;
    }
    setSearchRequestButtonVisibility(false);
    // The state is left as it is. While it is Enhanced only the name is kept in the configuration,
    // so the location and department rows close and the main field stays; otherwise the
    // configuration is empty.
    m_view->configureWithEnhancedSearch({m_searchState == Enhanced, false, false}, EnhancedSearchCloseDelay);
    m_view->updateTextFieldsToolTip();
    if (delegate) {
        delegate->didDismissEnhancedSearch();
    }
}

void VQX3UnifiedSearchViewController::activateEnhancedSearch() {
    m_view->enhancedSearchButton()->setState(true);
    enhanceSearch();
}

void VQX3UnifiedSearchViewController::deactivateEnhancedSearch() {
    m_view->enhancedSearchButton()->setState(false);
    enhanceSearch();
}

void VQX3UnifiedSearchViewController::activateEnhancedSearchIfNeeded() {
    // The toggle is checked so that an open search is not configured again at each edit, and the
    // capabilities so that the rows do not open after they were withdrawn.
    if (m_searchState == Enhanced && !enhancedSearchIsActive() && enhancedSearchAvailable()) {
        activateEnhancedSearch();
    }
}

void VQX3UnifiedSearchViewController::updateEnhancedSearchButtonVisibility() {
    // While the enhanced search is open its toggle is the way to close it, so it stays, even if
    // the capabilities change meanwhile.
    if (enhancedSearchIsActive()) {
        return;
    }
    const bool available = enhancedSearchAvailable();
    // Toggle and call buttons take turns in the main row: with a callable text typed, the toggle
    // stays hidden even if the enhanced search is available.
    setEnhancedSearchButtonVisibility(available && !m_callButtonsVisible);
    if (!available && m_searchState == Enhanced) {
        // The rows are closed but the state would open them again at the next edit; with the
        // capabilities gone the search is ended instead.
        cancelSearch();
    }
}

void VQX3UnifiedSearchViewController::updateSarchFieldsToolTip() { m_view->updateTextFieldsToolTip(); }

void VQX3UnifiedSearchViewController::updateSearchButtonState() {
    const bool any = (m_field && !m_field->text().isEmpty()) || !m_view->searchLocationTextField()->text().isEmpty() ||
                     !m_view->searchDepartmentTextField()->text().isEmpty();
    // Blanks count as text here, so a single space in one of the three fields is enough to enable
    // "Search".
    m_view->searchRequestButton()->setEnabled(any);
}

// --- Showing and hiding ---

void VQX3UnifiedSearchViewController::setCallButtonsVisibility(bool visible) {
    // The toggle makes room for the call buttons, whether or not they change now.
    setEnhancedSearchButtonVisibility(!visible && enhancedSearchAvailable());
    if (visible == m_callButtonsVisible) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] setCallButtonsVisibility: %hhd. { Called from: %@ }"), ClassName, visible,
                   called());
    // Records what was last asked for, not how far the animation has come;
    // updateEnhancedSearchButtonVisibility relies on it to keep the toggle away.
    m_callButtonsVisible = visible;
    const QPointer<QLineEdit> field(m_field);
    animateVisibility(m_view->callAudioButton(), visible, true, this);
    // The buttons change the room left for the field, so once they have settled the cursor goes to
    // the end of the text, without selecting. Both run equally long, hence one callback for the
    // pair; the field is held weakly as it may go before the animation ends.
    animateVisibility(m_view->callVideoButton(), visible, true, this, [field] {
        if (field) {
            field->end(false);
        }
    });
}

void VQX3UnifiedSearchViewController::setIMButtonVisibility(bool visible) {
    if (visible == m_imButtonVisible) {
        return;
    }
    m_imButtonVisible = visible;
    if (visible) {
        // Brings the enabled state up to date before the button comes into view, which matters at
        // the first showing, when no notification may have arrived yet.
        updateImButtonState();
    }
    const QPointer<QLineEdit> field(m_field);
    animateVisibility(m_view->imButton(), visible, true, this, [field] {
        if (field) {
            field->end(false);
        }
    });
}

void VQX3UnifiedSearchViewController::setRowClearButtonVisibility(QAbstractButton* clear, bool visible) {
    // A row's clear button fades only when it is to change.
    constexpr const char* Remembered = "lorimelRememberedVisibility";
    // The last wish is remembered on the button, since isHidden still says "shown" during a fade
    // out. Before the first wish isHidden decides: a hidden button asked to hide is left alone, a
    // hidden one asked to show goes on.
    const QVariant remembered = clear->property(Remembered);
    if (remembered.isValid() ? remembered.toBool() == visible : clear->isHidden() != visible) {
        return;
    }
    clear->setProperty(Remembered, visible);
    animateVisibility(clear, visible, false, this);
}

void VQX3UnifiedSearchViewController::setCancelButtonVisibility(bool visible) {
    // Only the opacity is animated here; the button's width is not touched.
    animateVisibility(m_view->cancelButton(), visible, false, this);
}

void VQX3UnifiedSearchViewController::setSearchRequestButtonVisibility(bool visible) {
    animateVisibility(m_view->searchRequestButton(), visible, false, this);
}

void VQX3UnifiedSearchViewController::setEnhancedSearchButtonVisibility(bool visible) {
    auto* toggle = m_view->enhancedSearchButton();
    // The toggle's width stands for the constraint that shows or hides it.
    VQX3Log::debug(
        QStringLiteral("[%@] setEnhancedSearchButtonVisibility: %hhd inMainThread: %hhd "
                       "enhancedSearchButton: %@ enhancedSearchButtonWidthConstraint: %@. { Called from: %@ }"),
        ClassName, visible, QThread::currentThread() == qApp->thread(), toggle->objectName(),
        QString::number(visible ? VQX3UnifiedSearchView::ButtonWidth : 0), called());
    // Called with the same value over and over, at each edit for example; animateVisibility leaves
    // a toggle alone that already stands as asked.
    animateVisibility(toggle, visible, true, this);
}

void VQX3UnifiedSearchViewController::setProgressIndicatorBarVisibility(bool visible) {
    m_view->progressIndicator()->setVisible(visible);
}

// --- The direct actions ---

bool VQX3UnifiedSearchViewController::isAddressValid() const {
    const QString text = m_field ? m_field->text() : QString();
    // Either form will do for a call, so a messaging address that is no phone number also passes.
    return VQX3NSString::isValidAddress(text) || VQX3NSString::isValidIMAddress(text);
}

void VQX3UnifiedSearchViewController::updateVideoButtonState() {
    const auto environment = m_actions->rowEnvironment();
    // A call needs the full application mode as well as the permission for its kind; in any other
    // mode the button stays disabled whatever the environment says.
    const bool full = m_actions->applicationMode() == VQXLClient::ApplicationModeFull;
    const bool enabled = full && environment.videoCallCanBeStarted;
    VQX3Log::debug(QStringLiteral("[%@] Video enabled: %@. { Called from: %@ }"), ClassName,
                   enabled ? QStringLiteral("YES") : QStringLiteral("NO"), called());
    m_view->callVideoButton()->setEnabled(enabled);
}

void VQX3UnifiedSearchViewController::setupCallButtonTooltips() {
    // Shown only while desk-phone or other-phone mode is what stops the call, asked at
    // each hover.
    const QPointer<VQX3UnifiedSearchViewController> guard(this);
    auto* video = m_view->callVideoButton();
    video->setCustomToolTip(VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                                "Video is disabled in the current mode"));
    // The condition stays with the button, which may outlive the controller when the view belongs
    // to a host; the guard then answers that no tooltip is due. The actions are held along with
    // it, so they last as long as the button keeps the condition.
    video->setCustomTooltipConditionBlock([guard, actions = m_actions] {
        if (!guard) {
            return false;
        }
        const auto environment = actions->rowEnvironment();
        return environment.sharedControlEnabled || environment.otherPhoneActivated;
    });
    auto* audio = m_view->callAudioButton();
    audio->setCustomToolTip(
        VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                            "Desk phone is not available, switch to computer mode to enable calling"));
    audio->setCustomTooltipConditionBlock([guard, actions = m_actions] {
        if (!guard) {
            return false;
        }
        // Audio still works through a connected desk phone, so the tooltip is due only when
        // desk-phone mode is on without a connection. Video is stopped by that mode in either
        // case.
        const auto environment = actions->rowEnvironment();
        return environment.sharedControlEnabled && !environment.sharedControlConnected;
    });
    // Read by what they do, whatever their tooltips.
    video->setAccessibleName(VQX3LocalizedString("VQX3UnifiedSearch.videoCall", "Video Call"));
    audio->setAccessibleName(VQX3LocalizedString("VQX3UnifiedSearch.audioCall", "Audio Call"));
}

void VQX3UnifiedSearchViewController::updateAudioButtonState() {
    const auto environment = m_actions->rowEnvironment();
    const bool full = m_actions->applicationMode() == VQXLClient::ApplicationModeFull;
    const bool enabled = full && environment.audioCallCanBeStarted;
    m_view->callAudioButton()->setEnabled(enabled);
}

void VQX3UnifiedSearchViewController::updateImButtonState() {
    const bool available = m_actions->messagingAvailable();
    // The first run always sets the button: without the initialized flag, an availability equal to
    // the member's starting value would be taken for no change and the button left as it was
    // created.
    if (m_imButtonInitialized && available == m_isMessagingAvailable) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] updateImButtonState : isMessagingAvailable: %@  messagingConfigured: %@. { "
                                  "Called from: %@ }"),
                   ClassName, available ? QStringLiteral("YES") : QStringLiteral("NO"),
                   m_isMessagingConfigured ? QStringLiteral("YES") : QStringLiteral("NO"), called());
    m_view->imButton()->setEnabled(available);
    m_imButtonInitialized = true;
    m_isMessagingAvailable = available;
}

void VQX3UnifiedSearchViewController::callAudio() { placeCall(false); }

void VQX3UnifiedSearchViewController::callVideo() { placeCall(true); }

void VQX3UnifiedSearchViewController::placeCall(bool video) {
    // Mode and permission are asked again at the click, as they may have changed since the button
    // was last enabled.
    const bool full = m_actions->applicationMode() == VQXLClient::ApplicationModeFull;
    const auto environment = m_actions->rowEnvironment();
    const bool allowed = video ? environment.videoCallCanBeStarted : environment.audioCallCanBeStarted;
    const QString text = m_field ? m_field->text() : QString();
    // The address check ignores surrounding blanks; the call goes to what it checked.
    if (isAddressValid() && allowed && full) {
        if (video) {
            m_actions->startVideoCall(text.trimmed());
        } else {
            m_actions->startCall(text.trimmed());
        }
        VQX3Analytics::reportCallOrigination(3);
        // Closes the search only once the call is on its way. The text was copied before, so
        // clearing the field does not affect it.
        cancelSearchAction();
        return;
    }
    // A refused call leaves the field and its buttons as they are, so the user can correct the
    // text. The text goes into the log only in its encoded form.
    VQX3Log::debug(
        video ? QStringLiteral("[%@] SearchField: Trying to make video call to invalid address '%@' or while "
                               "it is not allowed. Allowed '%hhd'. ZR mode '%hhd'.. { Called from: %@ }")
              : QStringLiteral("[%@] SearchField: Trying to make audio call to invalid address '%@' or while "
                               "it is not allowed. Allowed '%hhd'. ZR mode '%hhd'.. { Called from: %@ }"),
        ClassName, VQX3NSString::encodeConfidentialDataWithDefaultMethod(text), full && allowed, full, called());
}

void VQX3UnifiedSearchViewController::startIM() {
    const QString text = m_field ? m_field->text() : QString();
    const bool available = m_actions->messagingAvailable();
    // Availability is asked afresh and not taken from the button's remembered state. The provider
    // is chosen later, after the address has been validated.
    if (VQX3NSString::isValidIMAddress(text) && available) {
        startDirectMessagingWithAddress(text.trimmed());
        cancelSearchAction();
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] chat: Trying to start messaging to invalid address '%@' or while it is not "
                                  "allowed. Allowed '%hhd'.. { Called from: %@ }"),
                   ClassName, VQX3NSString::encodeConfidentialDataWithDefaultMethod(text), available, called());
}

void VQX3UnifiedSearchViewController::startDirectMessagingWithAddress(const QString& address) {
    VQX3Log::debug(QStringLiteral("[%@] startDirectMessagingWithAddress: Calling "
                                  "qibAddressesValidatorManager.validateAddress %@. { Called from: %@ }"),
                   ClassName, VQX3NSString::encodeConfidentialDataWithDefaultMethod(address), called());
    // The callback holds the actions and the address but not the controller, so it can finish
    // after the controller is deleted. Using a member of the controller in it would break that.
    const std::shared_ptr<Actions> a = m_actions;
    // The answer may come after the search has closed; it needs only the address.
    a->validateAddress(address, [a, address](const QHash<unsigned, QStringList>& result) {
        // Minus one stands for no provider found, as the types themselves are unsigned.
        int preferred = -1;
        // The provider types in the system's order of priority: the messaging server's first.
        QList<unsigned> types = result.keys();
        // The keys of a QHash come in no fixed order; sorted, the lowest type is tried first.
        std::sort(types.begin(), types.end());
        for (unsigned type : types) {
            VQX3Log::debug(QStringLiteral("[%@] startDirectMessagingWithAddress: key = %@ count = %tu. { Called "
                                          "from: %@ }"),
                           ClassName, QString::number(type), qint64(result.value(type).size()), called());
            // A type without addresses cannot reach this contact, and one above Cloud is not
            // handled here, so both are passed over.
            if (result.value(type).isEmpty() || type > unsigned(VQX3MessagingProviderType::Cloud)) {
                continue;
            }
            // The first type that has both addresses and a service wins. If the lowest type knows
            // the address but its service is down, the next higher one that fits is taken.
            if (a->serviceAvailableForProviderType(type)) {
                preferred = int(type);
                break;
            }
        }
        if (preferred < 0) {
            VQX3Log::debug(QStringLiteral("[%@] startDirectMessagingWithAddress: Address validation failed. Cannot "
                                          "find suitable IM provider.. { Called from: %@ }"),
                           ClassName, called());
            // Also reached when there was no validator, since the result is then empty. The search
            // is usually closed by now, so the alert repeats the address.
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                QString(),
                VQX3LocalizedString("VQX3ErrorUnableToSendMessage", "Unable to send a message to") +
                    cocoaFormat(QStringLiteral(" \n%@"), address),
                QStringLiteral("VQX3MainWindowIdentifier"));
            return;
        }
        VQX3Log::debug(QStringLiteral("[%@] startDirectMessagingWithAddress: use preferredProviderType = %d. { "
                                      "Called from: %@ }"),
                       ClassName, preferred, called());
        // The message goes to the address as typed, less its outer blanks, not to the addresses in
        // the result, which only served to choose the provider.
        a->startMessaging(unsigned(preferred), address);
    });
}

bool VQX3UnifiedSearchViewController::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested before the cast, which is valid for key events alone. The key is
    // consumed, so the field does not handle Escape as well.
    if (event->type() == QEvent::KeyPress && m_view && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == m_view->searchLocationTextField() || watched == m_view->searchDepartmentTextField())) {
        cancelSearchAction();
        return true;
    }
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            cancelSearchAction();
            return true;
        }
        // In the enhanced search Return searches (the dial bar dials otherwise).
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_searchState == Enhanced) {
            // With the state Enhanced but the rows closed, search would take the text as a plain
            // phrase. Switching the toggle on first makes it an enhanced search by name.
            if (!enhancedSearchIsActive()) {
                activateEnhancedSearch();
            }
            search();
            return true;
        }
    }
    // Other keys, and Return outside the enhanced search, go on to the field as usual.
    return QObject::eventFilter(watched, event);
}
