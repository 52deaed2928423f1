#include "VQX3UserPopupViewController.h"

#include "VQX3MainWindowController.h"
#include "VQX3PresenceTableCellView.h"
#include "VQX3UserPopupOptionView.h"
#include "VQX3WindowManager.h"

#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallFeaturesMenuController.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "VQX3MainWindowSession.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Settings/VQX3SettingsHosts.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr KXPresenceState AutomaticState = KXPresenceState::Unspecified;
constexpr qint64 NoLimit = 2147483647;

QFont menuFont() {
    QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(13));
    return font;
}

QMenu* untitledMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(VQX3AutomationUserPopupPresenceMenuIdentifier);
    QPalette colours = menu->palette();
    colours.setColor(QPalette::Text, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    colours.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    menu->setPalette(colours);
    menu->setFont(menuFont());
    return menu;
}

// The state an item carries; anything that is not a number counts as automatic.
KXPresenceState stateOfItem(const QAction* item) {
    bool isNumber = false;
    const int value = item ? item->data().toInt(&isNumber) : 0;
    return isNumber ? KXPresenceState(value) : AutomaticState;
}

QAction* itemForState(QMenu* menu, KXPresenceState state) {
    for (QAction* item : menu ? menu->actions() : QList<QAction*>()) {
        if (item->data().isValid() && stateOfItem(item) == state) {
            return item;
        }
    }
    return nullptr;
}

// One item of the presence menus, drawn as a presence choice cell: the state's picture
// and title, the mark on the current choice, and the hover colour under the pointer. A
// click on the cell chooses the item as a click on a plain item would.
class PresenceMenuItem : public QWidgetAction {
public:
    PresenceMenuItem(const QString& title, const QImage& image, QObject* parent) : QWidgetAction(parent) {
        m_cell = new VQX3PresenceTableCellView;
        m_cell->presenceTitleTextField()->setFont(menuFont());
        m_cell->installEventFilter(this);
        setDefaultWidget(m_cell);
        setTitleAndImage(title, image);
    }
    VQX3PresenceTableCellView* cell() const { return m_cell; }
    void setTitleAndImage(const QString& title, const QImage& image) {
        setText(title);
        setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        if (m_cell) {
            m_cell->setPresenceTitle(title);
            m_cell->setPresenceIcon(image);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_cell && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && isEnabled()) {
            // The menu closes first, then the choice is made.
            if (auto* menu = qobject_cast<QMenu*>(m_cell->parentWidget())) {
                menu->close();
            }
            trigger();
            return true;
        }
        return QWidgetAction::eventFilter(watched, event);
    }

private:
    QPointer<VQX3PresenceTableCellView> m_cell;
};

void setItemTitleAndImage(QAction* item, const QString& title, const QImage& image) {
    if (auto* presenceItem = dynamic_cast<PresenceMenuItem*>(item)) {
        presenceItem->setTitleAndImage(title, image);
    } else if (item) {
        item->setText(title);
        item->setIcon(QIcon(QPixmap::fromImage(image)));
    }
}

} // namespace

VQX3UserPopupViewController::VQX3UserPopupViewController(
    std::shared_ptr<VQX3MainWindowSession> session,
    std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> callFeaturesDelegate, PresenceManagerSource presenceSource,
    QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_callFeaturesDelegate(std::move(callFeaturesDelegate)),
      m_presenceManagerSource(std::move(presenceSource)) {
    Q_ASSERT(m_session);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_contentView = new VQX3UserPopupView(this);
    m_contentView->setupLayout();
    m_contentView->setNoteFieldActive(false);
    column->addWidget(m_contentView);
    setFixedWidth(VQX3UserPopupView::PopupWidth);
    m_contentView->setUserPopupViewDelegate(this);
    setAvatarImage(QImage());
    if (auto connection = m_session->connectionManager()) {
        setUserNumber(connection->username());
    }

    const QPointer<VQX3UserPopupViewController> guard(this);
    auto& centre = NotificationCenter::defaultCenter();
    using Handler = void (VQX3UserPopupViewController::*)(const Notification&);
    const QList<std::pair<QString, Handler>> handlers{
        {VQX3PresenceManager::DidReceiveSelfPresenceNotification,
         &VQX3UserPopupViewController::presenceServiceDidReceiveSelfPresenceNotification},
        {VQX3PresenceManager::DidBecomeAvailableNotification,
         &VQX3UserPopupViewController::presenceServiceDidChangeAvailabilityNotification},
        {VQX3PresenceManager::DidBecomeUnavailableNotification,
         &VQX3UserPopupViewController::presenceServiceDidChangeAvailabilityNotification},
        {VQX3UserDidFailToRegisterNotification, &VQX3UserPopupViewController::userDidFailToRegisterNotification},
        {VQX3UserDidRegisterNotification, &VQX3UserPopupViewController::userDidRegisterNotification},
        {VQX3LoginStateDidChangeNotification, &VQX3UserPopupViewController::loginStateDidChangeNotification},
        {VQX3CallFeatureManagerDidBecomeAvailableNotification,
         &VQX3UserPopupViewController::callFeatureDidBecomeAvailableNotification},
        {VQX3CallFeatureManagerDidBecomeUnavailableNotification,
         &VQX3UserPopupViewController::callFeatureDidBecomeUnavilableNotification},
    };
    for (const auto& entry : handlers) {
        // Copied out of the pair: clang 14 lambdas cannot capture structured bindings.
        const auto handler = entry.second;
        m_observers.push_back(centre.addObserver(entry.first, [guard, handler](const Notification& notification) {
            if (guard) {
                (guard.data()->*handler)(notification);
            }
        }));
    }

    auto connection = m_session->connectionManager();
    if (auto features = connection ? connection->callFeatureManager() : nullptr;
        features && features->isCallFeatureServiceAvailable()) {
        setupCallFeatureView();
    }
    if (auto presence = presenceManager(); presence && presence->isPresenceAvailable()) {
        setupPresenceView(true);
    }
}

VQX3UserPopupViewController::~VQX3UserPopupViewController() = default;

std::shared_ptr<VQX3PresenceManager> VQX3UserPopupViewController::presenceManager() const {
    return m_presenceManagerSource ? m_presenceManagerSource() : nullptr;
}

bool VQX3UserPopupViewController::automaticModeAllowed() const {
    auto manager = presenceManager();
    auto service = manager ? manager->presenceService() : nullptr;
    return service && service->automaticModeAllowed();
}

void VQX3UserPopupViewController::updateNoteLimit() {
    // Read again with every availability: the service changes with each sign-in. A
    // service that names no limit (0) sets none.
    auto manager = presenceManager();
    auto service = manager ? manager->presenceService() : nullptr;
    const int limit = service ? service->presenceNoteMaxTextLength() : 0;
    auto* formatter = noteField()->findChild<VQX3MaxLengthFormatter*>();
    if (!formatter) {
        formatter = new VQX3MaxLengthFormatter(noteField());
        noteField()->setValidator(formatter);
    }
    formatter->setMaxLength(limit > 0 ? limit : NoLimit);
}

void VQX3UserPopupViewController::setAvatarImage(const QImage& image) { m_contentView->setAvatarImage(image); }

void VQX3UserPopupViewController::setUserFirstName(const QString& firstName, const QString& lastName) {
    m_contentView->setUserFirstName(firstName, lastName);
}

void VQX3UserPopupViewController::setUserNumber(const QString& number) { m_contentView->setUserNumberString(number); }

std::optional<QString> VQX3UserPopupViewController::currentNote() const {
    auto manager = presenceManager();
    const KXPresencePtr current = manager ? manager->currentPresence() : nullptr;
    return current ? std::optional<QString>(current->note()) : std::nullopt;
}

QList<KXPresenceState> VQX3UserPopupViewController::presenceStates() const {
    QList<KXPresenceState> states;
    for (QAction* item : m_presenceMenu ? m_presenceMenu->actions() : QList<QAction*>()) {
        states << stateOfItem(item);
    }
    return states;
}

QToolButton* VQX3UserPopupViewController::presenceButton() const {
    return m_presenceView ? m_presenceView->optionButton() : nullptr;
}

QToolButton* VQX3UserPopupViewController::callFeaturesButton() const {
    return m_callFeatureView ? m_callFeatureView->optionButton() : nullptr;
}

QAction* VQX3UserPopupViewController::createMenuItemWithTitle(const QString& title, const QImage& image,
                                                              bool withAction) {
    auto* item = new PresenceMenuItem(title, image, this);
    item->setFont(menuFont());
    if (withAction) {
        const QPointer<QAction> chosen(item);
        connect(item, &QAction::triggered, this, [this, chosen] { didSelectPresenceState(chosen); });
    }
    return item;
}

VQX3UserPopupOptionView* VQX3UserPopupViewController::setupPresenceOption() {
    auto* row = new VQX3UserPopupOptionView();
    row->descriptionTextField()->setText(
        VQX3LocalizedString("VQX3UserPopupWindow.presence.description", "My Presence"));

    m_presenceMenu = untitledMenu(row);
    QList<KXPresenceState> states;
    if (automaticModeAllowed()) {
        states << AutomaticState;
    }
    auto manager = presenceManager();
    if (auto service = manager ? manager->presenceService() : nullptr) {
        states << service->manualPresenceStates();
    }
    for (KXPresenceState state : states) {
        QAction* item = createMenuItemWithTitle(VQX3Presence::presenceTitleForState(state),
                                                VQX3Presence::imageForPresenceState(state), true);
        item->setData(int(state));
        m_presenceMenu->addAction(item);
    }
    row->setMenu(m_presenceMenu);

    m_unavailablePresenceMenu = untitledMenu(row);
    QAction* unavailable = createMenuItemWithTitle(
        VQX3LocalizedString("VQX3UserPopupWindow.presence.unavailable", "Presence service unavailable"), QImage(),
        false);
    unavailable->setEnabled(false);
    m_unavailablePresenceMenu->addAction(unavailable);

    m_unavailableSipMenu = untitledMenu(row);
    m_unavailableSipMenu->addAction(
        createMenuItemWithTitle(VQX3LocalizedString("VQX3UserPopupWindow.presence.notsignedin", "Not signed in"),
                                VQX3Presence::imageForPresenceState(KXPresenceState::Offline), false));
    return row;
}

void VQX3UserPopupViewController::setupPresenceView(bool available) {
    if (!m_presenceView) {
        m_presenceView = setupPresenceOption();
        m_contentView->presenceContainerView()->addSubview(m_presenceView);
    }
    updateNoteLimit();
    auto manager = presenceManager();
    if (available) {
        m_presenceView->setMenu(m_presenceMenu);
        setPresenceValue(manager ? manager->currentPresence() : nullptr);
    } else {
        m_presenceView->setMenu(m_unavailablePresenceMenu);
    }
    m_presenceView->optionButton()->setEnabled(available);
    m_contentView->setPresenceServiceAvailable(available, currentNote());
}

void VQX3UserPopupViewController::setPresenceValue(const KXPresencePtr& presence) {
    VQX3Log::info("[%@] Set presence value: %@", ClassName, VQX3Presence::description(presence.get()));
    if (!presence) {
        m_contentView->setNoteString(std::nullopt);
        return;
    }
    // What the user is typing stays; the next report after the edit shows the note.
    if (!noteField()->hasFocus()) {
        m_contentView->setNoteString(presence->note());
    }
    if (!m_presenceMenu || !m_presenceView) {
        return;
    }
    const KXPresenceState manual = presence->manualState();
    const KXPresenceState overall = presence->overallState();
    QAction* selected = nullptr;
    if (automaticModeAllowed()) {
        // The item carrying the manual state; "no presence" shows as automatic, and on a
        // call has no item of its own.
        selected = itemForState(m_presenceMenu, manual == KXPresenceState::NoPresence ? AutomaticState : manual);
        if (QAction* automatic = itemForState(m_presenceMenu, AutomaticState)) {
            if (manual == AutomaticState) {
                setItemTitleAndImage(automatic,
                                     cocoaFormat(QStringLiteral("%@ (%@)"),
                                                 VQX3Presence::presenceTitleForState(overall),
                                                 VQX3LocalizedString("VQX3Presence.title.automatic.short", "Auto")),
                                     VQX3Presence::imageForPresenceState(overall));
            } else {
                setItemTitleAndImage(automatic, VQX3Presence::presenceTitleForState(AutomaticState),
                                     VQX3Presence::imageForPresenceState(AutomaticState));
            }
        }
    } else {
        // Without the automatic mode, a call shows as an item of its own at the top.
        const QList<QAction*> items = m_presenceMenu->actions();
        QAction* first = items.value(0);
        const bool firstIsOnACall = first && stateOfItem(first) == KXPresenceState::OnACall;
        if (overall == KXPresenceState::OnACall && !firstIsOnACall) {
            QAction* onACall =
                createMenuItemWithTitle(VQX3Presence::presenceTitleForState(KXPresenceState::OnACall),
                                        VQX3Presence::imageForPresenceState(KXPresenceState::OnACall), true);
            onACall->setData(int(KXPresenceState::OnACall));
            m_presenceMenu->insertAction(first, onACall);
        } else if (overall != KXPresenceState::OnACall && firstIsOnACall) {
            m_presenceMenu->removeAction(first);
            first->deleteLater();
        }
        // The item whose title is the manual state's.
        const QString title = VQX3Presence::presenceTitleForState(manual);
        for (QAction* item : m_presenceMenu->actions()) {
            if (item->text() == title) {
                selected = item;
                break;
            }
        }
    }
    // The selection belongs to the states' menu; the button shows it while it shows that menu.
    selectPresenceItem(selected);
}

void VQX3UserPopupViewController::selectPresenceItem(QAction* item) {
    if (!m_presenceView || !m_presenceMenu) {
        return;
    }
    m_presenceView->selectItem(item, m_presenceMenu);
    // The current choice carries the mark in the menu.
    for (QAction* each : m_presenceMenu->actions()) {
        if (auto* presenceItem = dynamic_cast<PresenceMenuItem*>(each); presenceItem && presenceItem->cell()) {
            presenceItem->cell()->setActivePresenceImageVisible(each == item);
        }
    }
}

void VQX3UserPopupViewController::didSelectPresenceState(QAction* item) {
    if (item) {
        selectPresenceItem(item);
    }
    auto manager = presenceManager();
    if (!manager) {
        return;
    }
    // The user's location stays as it is; only the state and the note change.
    const KXPresencePtr current = manager->currentPresence();
    manager->updatePresenceState(stateOfItem(item), m_contentView->noteString(), current ? current->locationMode() : 0);
}

void VQX3UserPopupViewController::presenceNoteDidChange(const QString& note) {
    auto manager = presenceManager();
    // The field reads "Not signed in" or "Presence service unavailable" while there is
    // nothing to publish to; those texts are never published as a note.
    if (manager && manager->isPresenceAvailable() && m_presenceView && m_presenceView->menu() == m_presenceMenu) {
        manager->updatePresenceNote(note);
    }
    hidePopupWindow();
}

void VQX3UserPopupViewController::hidePopupWindow() {
    if (QWidget* shown = window(); shown && shown != this && shown->isVisible()) {
        shown->hide();
    }
}

void VQX3UserPopupViewController::presenceServiceDidReceiveSelfPresenceNotification(const Notification& notification) {
    setPresenceValue(notification.object.value<KXPresencePtr>());
}

void VQX3UserPopupViewController::presenceServiceDidChangeAvailabilityNotification(const Notification&) {
    auto presence = presenceManager();
    setupPresenceView(presence && presence->isPresenceAvailable());
}

void VQX3UserPopupViewController::loginStateDidChangeNotification(const Notification&) {
    if (auto connection = m_session->connectionManager()) {
        setUserNumber(connection->username());
    }
}

void VQX3UserPopupViewController::callFeatureDidBecomeAvailableNotification(const Notification&) {
    setupCallFeatureView();
}

void VQX3UserPopupViewController::userDidFailToRegisterNotification(const Notification&) {
    if (!m_presenceView) {
        return;
    }
    m_presenceView->setMenu(m_unavailableSipMenu);
    m_presenceView->optionButton()->setEnabled(false);
    m_contentView->setSipServiceAvailable(false, std::nullopt);
}

void VQX3UserPopupViewController::userDidRegisterNotification(const Notification&) {
    if (!m_presenceView) {
        return;
    }
    m_presenceView->setMenu(m_presenceMenu);
    m_presenceView->optionButton()->setEnabled(true);
    m_contentView->setSipServiceAvailable(true, currentNote());
}

void VQX3UserPopupViewController::setupCallFeatureView() {
    if (!m_callFeatureMenuViewController) {
        auto connection = m_session->connectionManager();
        auto features = connection ? connection->callFeatureManager() : nullptr;
        if (!features) {
            return;
        }
        m_callFeatureMenuViewController =
            VQX3CallFeaturesMenuController::create(features, QString(), m_callFeaturesDelegate);
    }
    if (m_callFeatureView) {
        return;
    }
    auto* row = new VQX3UserPopupOptionView();
    row->descriptionTextField()->setText(
        VQX3LocalizedString("VQX3UserPopupWindow.callFeatures.description", "Incoming Call Features"));
    QMenu* menu = m_callFeatureMenuViewController->optionsMenu();
    row->setMenu(menu);
    // The title item follows the features that are on.
    const QPointer<VQX3UserPopupOptionView> weakRow(row);
    connect(menu, &QMenu::aboutToHide, row, [weakRow] {
        if (weakRow) {
            weakRow->synchronizeTitleAndSelectedItem();
        }
    });
    m_contentView->callFeaturesContainerView()->addSubview(row);
    m_callFeatureView = row;
}

void VQX3UserPopupViewController::callFeatureDidBecomeUnavilableNotification(const Notification&) {
    // The row ends with its removal; the menu controller stays for the service's return.
    if (m_callFeatureView) {
        if (QMenu* menu = m_callFeatureView->menu()) {
            m_callFeatureView->optionButton()->setMenu(nullptr);
            menu->disconnect(m_callFeatureView);
        }
        delete m_callFeatureView.data();
    }
}

void VQX3UserPopupViewController::logoutButtonClicked() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("logoutButtonClicked"));
    hidePopupWindow();
    if (auto windows = m_session->windowManager()) {
        if (auto main = windows->mainWindowController()) {
            main->featuresPanel().closeFeaturePanel();
        }
    }
    m_session->alertHandler().closeAllAlerts();
    auto client = m_session->client();
    const bool namedMeetingOnly = client && client->applicationMode() == VQXLClient::ApplicationModeNamedMeetingOnly;
    VQX3SettingsHosts::application().logoutWithCompletionHandler([namedMeetingOnly, session = m_session] {
        if (!namedMeetingOnly) {
            return;
        }
        if (auto client = session->client()) {
            client->removeRazuRuNamedData();
        }
        if (auto cloud = session->cloudManager()) {
            cloud->clearUserToken();
        }
        if (auto oAuth = session->oAuthManager()) {
            oAuth->clearUserToken();
        }
    });
}

void VQX3UserPopupViewController::cleanup() {
    if (m_presenceView) {
        delete m_presenceView.data();
    }
    const std::optional<QString> note = currentNote();
    m_contentView->setPresenceServiceAvailable(false, note);
    m_contentView->setSipServiceAvailable(false, note);
    setUserNumber(QString());
    setUserFirstName(QString(), QString());
    callFeatureDidBecomeUnavilableNotification(Notification{});
    m_callFeatureMenuViewController.reset();
}
