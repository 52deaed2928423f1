#include "VQX3AlertHandler.h"

#include "VQX3AlertImages.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Windows/VQX3OverlayWindow.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include <QApplication>
#include <QWidget>

namespace {

QList<VQX3AlertButtonModel> modelsForTitles(const QStringList& titles) {
    QList<VQX3AlertButtonModel> models;
    for (const QString& title : titles) {
        models.append(VQX3AlertButtonModel(title));
    }
    return models;
}

QString dismissTitle() { return VQX3AlertHandler::titleForButtonType(VQX3AlertButtonType::Dismiss); }

VQX3AlertHostCandidate candidateFor(const QWidget* window) {
    VQX3AlertHostCandidate candidate;
    candidate.identifier = window->objectName();
    candidate.visible = window->isVisible();
    candidate.alpha = window->windowOpacity();
    if (auto* conference = dynamic_cast<const VQX3ConferenceWindow*>(window)) {
        candidate.conferenceCallId = conference->conferenceCallId();
    }
    return candidate;
}

bool candidateMatches(const VQX3AlertHostCandidate& window, const QString& identifier,
                      std::optional<qint64> conferenceId) {
    if (!window.visible || window.alpha <= 0 || window.identifier != identifier) {
        return false;
    }
    if (conferenceId && window.conferenceCallId) {
        return *window.conferenceCallId == *conferenceId;
    }
    return true;
}

// The application's own windows, in the platform's order, alert panels and overlays aside.
QList<QWidget*> applicationWindows() {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->objectName() != VQX3AlertWindowIdentifier &&
            !widget->property("VQX3AlertPanel").toBool() && !qobject_cast<VQX3OverlayWindow*>(widget)) {
            windows.append(widget);
        }
    }
    return windows;
}

QList<QImage> imagesNamed(const QStringList& names) {
    QList<QImage> images;
    for (const QString& name : names) {
        if (QImage image = VQX3AlertImages::imageNamed(name); !image.isNull()) {
            images.append(image);
        }
    }
    return images;
}

} // namespace

struct VQX3AlertHandler::Pending {
    AlertPtr alert;
    QString preferredIdentifier;
    std::shared_ptr<ScheduledTimer> timer;
};

VQX3ProgressAlertHandle::VQX3ProgressAlertHandle(std::shared_ptr<VQX3Alert> alert, bool alertHasCancelButton)
    : m_alert(std::move(alert)), m_hasCancel(alertHasCancelButton) {}

VQX3ProgressAlertHandle::~VQX3ProgressAlertHandle() {
    if (m_alert && !m_hasCancel) {
        closeAlert();
    }
}

bool VQX3ProgressAlertHandle::closeAlert() {
    if (!m_alert) {
        return false;
    }
    auto alert = std::move(m_alert);
    m_alert = nullptr;
    return alert->close(VQX3Alert::ClosedByHandleIndex);
}

VQX3AlertHandler::VQX3AlertHandler()
    : m_alertWindowsIdentifiers({VQX3MainWindowIdentifier, VQX3ConferenceWindowIdentifier,
                                 VQX3P2PVideoCallWindowIdentifier, VQX3RoomSystemWindowIdentifier,
                                 VQX3ConfigurationWindowIdentifier, VQX3LoginWindowIdentifier,
                                 VQX3SplashScreenWindowIdentifier}) {
    VQX3MainWindow::setGluedWindowLookup(
        [](const QWidget* window) { return sharedInstance().windowGluedToWindowByHIDAlert(window); });
}

VQX3AlertHandler::~VQX3AlertHandler() {
    for (const auto& pending : m_pending) {
        if (pending->timer) {
            pending->timer->cancel();
        }
    }
}

VQX3AlertHandler& VQX3AlertHandler::sharedInstance() {
    // A reset closes the open alerts of the old handler first.
    static SharedSlot<std::shared_ptr<VQX3AlertHandler>> slot([](std::shared_ptr<VQX3AlertHandler>& instance) {
        if (instance) {
            instance->closeAllAlerts();
            instance.reset();
        }
    });
    return *slot.made([] { return std::make_shared<VQX3AlertHandler>(); });
}

QString VQX3AlertHandler::titleForButtonType(VQX3AlertButtonType type) {
    return VQX3AlertService::titleForButtonType(type);
}

QString VQX3AlertHandler::emblemForImageType(VQX3AlertImageType type) {
    const bool error = type == VQX3AlertImageType::Error || type == VQX3AlertImageType::Caution;
    return error ? QStringLiteral("alert-error-emblem") : QString();
}

QImage VQX3AlertHandler::imageForAlertType(VQX3AlertImageType type) {
    const QString name = emblemForImageType(type);
    return name.isEmpty() ? QImage() : VQX3AlertImages::imageNamed(name);
}

QColor VQX3AlertHandler::progressAlertDefaultBackgroundColor() {
    return VQX3ColorExtension::colorForKeyPath(progressAlertDefaultBackgroundColorKey());
}

QStringList VQX3AlertHandler::progressAlertDefaultAnimationImages() {
    QStringList images{QStringLiteral("login-spin")};
    for (int i = 1; i <= 7; ++i) {
        images.append(QStringLiteral("login-spin%1").arg(i));
    }
    return images;
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::present(Presentation p) {
    auto alert =
        std::make_shared<VQX3Alert>(std::move(p.title), std::move(p.message), std::move(p.emblem),
                                    std::move(p.buttonModels), std::move(p.dontShowAgain), std::move(p.buttonHandler));
    alert->setBackgroundColorKey(p.backgroundColorKey);
    if (p.cornerRadius) {
        alert->setCornerRadius(*p.cornerRadius);
    }
    if (p.minimumWidth) {
        alert->setMinimumWidth(*p.minimumWidth);
    }
    if (p.frame) {
        alert->setFrame(*p.frame);
    }
    if (!p.alertIdentifier.isEmpty()) {
        alert->setIdentifier(p.alertIdentifier);
    }
    if (!p.animationImages.isEmpty()) {
        alert->setAnimationImages(p.animationImages, p.animationTickInterval);
    }
    showAlert(alert, p.preferredWindowIdentifier, false, p.conferenceId);
    return alert;
}

void VQX3AlertHandler::handleError(const Error& error, ButtonHandler buttonHandler) {
    handleError(error, QString(), std::move(buttonHandler));
}

void VQX3AlertHandler::handleError(const Error& error, const QString& preferredWindowIdentifier,
                                   ButtonHandler buttonHandler) {
    showAlertWithTitle(VQX3ErrorTranslator::titleForError(error), VQX3ErrorTranslator::descriptionForError(error),
                       preferredWindowIdentifier, std::move(buttonHandler));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithTitle(const QString& title, const QString& message,
                                                                const QString& preferredWindowIdentifier,
                                                                ButtonHandler buttonHandler) {
    return present({title, message.isNull() ? QStringLiteral("") : message,
                    emblemForImageType(VQX3AlertImageType::Error), modelsForTitles({dismissTitle()}),
                    std::move(buttonHandler), preferredWindowIdentifier});
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithTitle(const QString& title, const QString& message,
                                                                const QStringList& buttonNames,
                                                                const QString& preferredWindowIdentifier,
                                                                const QString& emblemImage,
                                                                ButtonHandler buttonHandler) {
    return present({title, message, emblemImage, modelsForTitles(buttonNames), std::move(buttonHandler),
                    preferredWindowIdentifier});
}

VQX3AlertHandler::AlertPtr
VQX3AlertHandler::showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                                     const QString& preferredWindowIdentifier, const QString& emblemImage,
                                     VQX3Alert::DontShowAgainHandler dontShowAgainCheckboxHandler,
                                     ButtonHandler buttonHandler) {
    return showAlertWithTitle(title, message, modelsForTitles(buttonNames), preferredWindowIdentifier, emblemImage,
                              std::move(dontShowAgainCheckboxHandler), std::move(buttonHandler));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithTitle(const QString& title, const QString& message,
                                                                const QList<VQX3AlertButtonModel>& buttonModels,
                                                                const QString& preferredWindowIdentifier,
                                                                const QString& emblemImage,
                                                                ButtonHandler buttonHandler) {
    return present({title, message, emblemImage, buttonModels, std::move(buttonHandler), preferredWindowIdentifier});
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithTitle(const QString& title, const QString& message,
                                                                const QStringList& buttonNames,
                                                                const QString& preferredWindowIdentifier,
                                                                const QString& emblemImage, double cornerRadius,
                                                                ButtonHandler buttonHandler) {
    return showAlertWithTitle(title, message, modelsForTitles(buttonNames), preferredWindowIdentifier, emblemImage,
                              cornerRadius, std::move(buttonHandler));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithTitle(
    const QString& title, const QString& message, const QList<VQX3AlertButtonModel>& buttonModels,
    const QString& preferredWindowIdentifier, const QString& emblemImage,
    VQX3Alert::DontShowAgainHandler dontShowAgainCheckboxHandler, ButtonHandler buttonHandler) {
    Presentation alert(title, message, emblemImage, buttonModels, std::move(buttonHandler), preferredWindowIdentifier);
    alert.dontShowAgain = std::move(dontShowAgainCheckboxHandler);
    return present(std::move(alert));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithTitle(const QString& title, const QString& message,
                                                                const QList<VQX3AlertButtonModel>& buttonModels,
                                                                const QString& preferredWindowIdentifier,
                                                                const QString& emblemImage, double cornerRadius,
                                                                ButtonHandler buttonHandler) {
    Presentation alert(title, message, emblemImage, buttonModels, std::move(buttonHandler), preferredWindowIdentifier);
    alert.cornerRadius = cornerRadius;
    return present(std::move(alert));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithTitle(const QString& title, const QString& message,
                                                                VQX3AlertImageType alertImageType,
                                                                const QList<VQX3AlertButtonModel>& buttonModels,
                                                                const QString& preferredWindowIdentifier, double width,
                                                                const QString& alertIdentifier,
                                                                ButtonHandler buttonHandler) {
    Presentation alert(title, message.isNull() ? QStringLiteral("") : message, emblemForImageType(alertImageType),
                       buttonModels, std::move(buttonHandler), preferredWindowIdentifier);
    alert.minimumWidth = width;
    alert.alertIdentifier = alertIdentifier;
    return present(std::move(alert));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithMessage(const QString& message,
                                                                  VQX3AlertImageType alertImageType,
                                                                  const QStringList& buttonNames,
                                                                  const QString& preferredWindowIdentifier,
                                                                  const QRect& frame, const QString& alertIdentifier,
                                                                  ButtonHandler buttonHandler) {
    return showAlertWithMessage(message, alertImageType, modelsForTitles(buttonNames), preferredWindowIdentifier, frame,
                                alertIdentifier, std::move(buttonHandler));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithMessage(const QString& message,
                                                                  VQX3AlertImageType alertImageType,
                                                                  const QList<VQX3AlertButtonModel>& buttonModels,
                                                                  const QString& preferredWindowIdentifier,
                                                                  const QRect& frame, const QString& alertIdentifier,
                                                                  ButtonHandler buttonHandler) {
    Presentation alert(QString(), message, emblemForImageType(alertImageType), buttonModels, std::move(buttonHandler),
                       preferredWindowIdentifier);
    alert.frame = frame;
    alert.alertIdentifier = alertIdentifier;
    return present(std::move(alert));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithTitle(const QString& title, const QString& message,
                                                                qint64 forConferenceWithId) {
    Presentation alert(title, message, emblemForImageType(VQX3AlertImageType::Error), modelsForTitles({dismissTitle()}),
                       ButtonHandler(), VQX3ConferenceWindowIdentifier);
    alert.conferenceId = forConferenceWithId;
    return present(std::move(alert));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithMessage(const QString& message,
                                                                  VQX3AlertImageType alertImageType,
                                                                  VQX3AlertButtonType alertButtonType,
                                                                  ButtonHandler buttonHandler) {
    return showAlertWithMessage(message, alertImageType, QList<VQX3AlertButtonType>{alertButtonType}, QString(),
                                std::move(buttonHandler));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithMessage(const QString& message,
                                                                  VQX3AlertImageType alertImageType,
                                                                  const QList<VQX3AlertButtonType>& buttonTypeList,
                                                                  const QString& preferredWindowIdentifier,
                                                                  ButtonHandler buttonHandler) {
    QStringList titles;
    for (VQX3AlertButtonType type : buttonTypeList) {
        titles.append(titleForButtonType(type));
    }
    return showAlertWithMessage(message, alertImageType, titles, preferredWindowIdentifier, std::move(buttonHandler));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showAlertWithMessage(const QString& message,
                                                                  VQX3AlertImageType alertImageType,
                                                                  const QStringList& buttonNames,
                                                                  const QString& preferredWindowIdentifier,
                                                                  ButtonHandler buttonHandler) {
    return present({QString(), message, emblemForImageType(alertImageType), modelsForTitles(buttonNames),
                    std::move(buttonHandler), preferredWindowIdentifier});
}

VQX3AlertHandler::HandlePtr VQX3AlertHandler::showProgressAlertWithShadeOnWindow(const QString& identifier) {
    Presentation shade(
        QStringLiteral(""), QStringLiteral(""), QString(), {}, [](qint64) {}, identifier);
    shade.backgroundColorKey = QString();
    return std::make_shared<VQX3ProgressAlertHandle>(present(std::move(shade)), false);
}

VQX3AlertHandler::HandlePtr VQX3AlertHandler::showProgressAlertWithTitle(const QString& title, const QString& message,
                                                                         bool showCancelButton,
                                                                         const QString& preferredWindowIdentifier,
                                                                         ButtonHandler completionHandler) {
    return showProgressAlertWithTitle(title, message, showCancelButton, preferredWindowIdentifier,
                                      progressAlertDefaultBackgroundColorKey(), progressAlertDefaultAnimationImages(),
                                      progressAlertDefaultAnimationTickInterval(), std::move(completionHandler));
}

VQX3AlertHandler::HandlePtr VQX3AlertHandler::showProgressAlertWithTitle(
    const QString& title, const QString& message, bool showCancelButton, const QString& preferredWindowIdentifier,
    const QString& alertBackgroundColorKey, const QStringList& progressAnimationImages,
    double progressAnimationTickInterval, ButtonHandler completionHandler) {
    QList<VQX3AlertButtonModel> models;
    if (showCancelButton) {
        models.append(VQX3AlertButtonModel(titleForButtonType(VQX3AlertButtonType::Cancel)));
    }
    // Closing through the handle is the caller's own doing; its completion does not hear of it.
    auto handler = [completionHandler = std::move(completionHandler)](qint64 index) {
        if (index != VQX3Alert::ClosedByHandleIndex && completionHandler) {
            completionHandler(index);
        }
    };
    Presentation progress(title, message, QString(), models, std::move(handler), preferredWindowIdentifier);
    progress.animationImages = imagesNamed(progressAnimationImages);
    progress.animationTickInterval = progressAnimationTickInterval;
    if (!alertBackgroundColorKey.isEmpty()) {
        progress.backgroundColorKey = alertBackgroundColorKey;
    }
    return std::make_shared<VQX3ProgressAlertHandle>(present(std::move(progress)), showCancelButton);
}

bool VQX3AlertHandler::windowMatchesIdentifier(const QWidget* window, const QString& identifier,
                                               std::optional<qint64> conferenceId) {
    return window && candidateMatches(candidateFor(window), identifier, conferenceId);
}

int VQX3AlertHandler::hostWindowIndex(const QList<VQX3AlertHostCandidate>& windows, int mainWindow,
                                      const QString& preferredIdentifier, std::optional<qint64> conferenceId,
                                      int oldHost, const QStringList& fallbackOrder) {
    if (!preferredIdentifier.isEmpty()) {
        for (int i = 0; i < windows.size(); ++i) {
            if (candidateMatches(windows[i], preferredIdentifier, conferenceId)) {
                if (i != oldHost) {
                    return i;
                }
                break;
            }
        }
    }
    if (mainWindow >= 0 && mainWindow < windows.size() && mainWindow != oldHost) {
        return mainWindow;
    }
    for (const QString& identifier : fallbackOrder) {
        for (int i = 0; i < windows.size(); ++i) {
            if (candidateMatches(windows[i], identifier, std::nullopt)) {
                if (i != oldHost) {
                    return i;
                }
                break;
            }
        }
    }
    return -1;
}

bool VQX3AlertHandler::showAlert(const AlertPtr& alert, const QString& preferredWindowIdentifier) {
    return showAlert(alert, preferredWindowIdentifier, false, std::nullopt);
}

bool VQX3AlertHandler::showAlert(const AlertPtr& alert, const QString& preferredWindowIdentifier,
                                 bool changeParentWindow, std::optional<qint64> conferenceId) {
    if (!alert || alert->isClosed()) {
        return false;
    }
    const QList<QWidget*> windows = applicationWindows();
    QList<VQX3AlertHostCandidate> candidates;
    for (QWidget* window : windows) {
        candidates.append(candidateFor(window));
    }
    const int mainWindow = windows.indexOf(QApplication::activeWindow());
    const int oldHost = changeParentWindow ? windows.indexOf(alert->windowToDisplayAlert()) : -1;
    const int host = hostWindowIndex(candidates, mainWindow, preferredWindowIdentifier, conferenceId,
                                     changeParentWindow ? (oldHost < 0 ? -2 : oldHost) : -1, m_alertWindowsIdentifiers);
    if (host < 0) {
        VQX3Log::error("[%@] Alert handler can't find any window to show alert in!", ClassName);
        scheduleRetry(alert, preferredWindowIdentifier.isEmpty() ? alert->preferredWindowIdentifier()
                                                                 : preferredWindowIdentifier);
        return false;
    }
    if (!preferredWindowIdentifier.isEmpty()) {
        alert->setPreferredWindowIdentifier(preferredWindowIdentifier);
    }
    alert->setWindowToDisplayAlert(windows[host]);
    alert->setDelegate(weak_from_this());
    alert->setRestoreRetryAttempts(0);
    bool known = false;
    for (const auto& entry : m_alertCollection) {
        known = known || entry.lock() == alert;
    }
    if (!known) {
        m_alertCollection.append(alert);
    }
    alert->showInWindow(windows[host]);
    // Reported as shown only when it is on screen now.
    return alert->isShown();
}

void VQX3AlertHandler::scheduleRetry(const AlertPtr& alert, const QString& preferredIdentifier) {
    // A caller waits on the handler of every alert, so an alert without a host is
    // neither dropped nor forgotten: it is tried again and, when no host turns up,
    // closed as the program would close it.
    if (alert->restoreRetryAttempts() >= MaximumRetryAttempts) {
        alert->close(VQX3Alert::ClosedByProgramIndex);
        return;
    }
    alert->setRestoreRetryAttempts(alert->restoreRetryAttempts() + 1);
    VQX3Log::info("[%@] Alert should be restored - retry attempt:%lu", ClassName,
                  quint64(alert->restoreRetryAttempts()));
    auto pending = std::make_shared<Pending>();
    pending->alert = alert;
    pending->preferredIdentifier = preferredIdentifier;
    std::weak_ptr<VQX3AlertHandler> weak = weak_from_this();
    std::weak_ptr<Pending> weakPending = pending;
    pending->timer = Clock::current().schedule(RetryDelay, false, [weak, weakPending] {
        auto self = weak.lock();
        auto entry = weakPending.lock();
        if (!self || !entry) {
            return;
        }
        self->m_pending.removeOne(entry);
        const int attempts = entry->alert->restoreRetryAttempts();
        if (!self->showAlert(entry->alert, entry->preferredIdentifier) && attempts >= MaximumRetryAttempts &&
            !entry->alert->isClosed()) {
            entry->alert->close(VQX3Alert::ClosedByProgramIndex);
        }
    });
    m_pending.append(pending);
}

int VQX3AlertHandler::pendingAlertCount() const { return int(m_pending.size()); }

QList<VQX3AlertHandler::AlertPtr> VQX3AlertHandler::openAlerts() const {
    QList<AlertPtr> alerts;
    for (const auto& entry : m_alertCollection) {
        if (auto alert = entry.lock(); alert && !alert->isClosed()) {
            alerts.append(alert);
        }
    }
    return alerts;
}

void VQX3AlertHandler::closeAllAlerts() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("closeAllAlerts"));
    const auto collection = m_alertCollection;
    m_alertCollection.clear();
    auto pending = m_pending;
    m_pending.clear();
    for (const auto& entry : collection) {
        if (auto alert = entry.lock()) {
            alert->close(VQX3Alert::ClosedByProgramIndex);
        }
    }
    for (const auto& entry : pending) {
        if (entry->timer) {
            entry->timer->cancel();
        }
        entry->alert->close(VQX3Alert::ClosedByProgramIndex);
    }
}

void VQX3AlertHandler::closeAlertForMessage(const QString& message) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("closeAlertForMessage:"));
    VQX3Log::debug("[%@] Closing alert for message %@", ClassName, message);
    for (int i = 0; i < m_alertCollection.size(); ++i) {
        auto alert = m_alertCollection[i].lock();
        if (alert && alert->message() == message) {
            m_alertCollection.removeAt(i);
            alert->close(VQX3Alert::ClosedByProgramIndex);
            return;
        }
    }
}

void VQX3AlertHandler::closeAlertsForPreferredIdentifier(const QString& identifier) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("closeAlertsForPreferredIdentifier:"));
    VQX3Log::debug("[%@]  Closing alerts for preferred window identifier %@", ClassName, identifier);
    QList<AlertPtr> closing;
    for (int i = m_alertCollection.size() - 1; i >= 0; --i) {
        auto alert = m_alertCollection[i].lock();
        if (alert && alert->preferredWindowIdentifier() == identifier) {
            closing.prepend(alert);
            m_alertCollection.removeAt(i);
        }
    }
    for (const auto& alert : closing) {
        alert->close(VQX3Alert::ClosedByProgramIndex);
    }
}

void VQX3AlertHandler::alertWillAppear(VQX3Alert& alert) { requestShadeViewForAlert(alert); }

void VQX3AlertHandler::alertDidDisappear(VQX3Alert& alert) { discardShadeViewForAlert(alert); }

void VQX3AlertHandler::alertParentWindowWillClose(const AlertPtr& alert) {
    showAlert(alert, alert->preferredWindowIdentifier(), true, std::nullopt);
}

void VQX3AlertHandler::requestShadeViewForAlert(VQX3Alert& alert) {
    QWidget* host = alert.windowToDisplayAlert();
    if (auto* base = dynamic_cast<VQX3BaseWindow*>(host)) {
        base->requestShadeViewConsumingMouseEvents(alert.isGlued());
    } else if (host) {
        alert.setShadeView(VQX3NSWindowExtension::shadeWindow(host));
    }
    if (alert.isGlued()) {
        addGluedAlert(alert.shared_from_this());
    }
}

void VQX3AlertHandler::discardShadeViewForAlert(VQX3Alert& alert) {
    QWidget* host = alert.windowToDisplayAlert();
    if (auto* base = dynamic_cast<VQX3BaseWindow*>(host)) {
        base->dismissShadeView();
    } else if (QPointer<QWidget> shade = alert.shadeView(); shade) {
        shade->hide();
        shade->deleteLater();
        alert.setShadeView(nullptr);
    }
    if (alert.isGlued()) {
        removeGluedAlert(alert.shared_from_this());
    }
}

QWidget* VQX3AlertHandler::windowGluedToWindowByHIDAlert(const QWidget* window) const {
    for (const auto& alert : m_gluedAlerts) {
        if (window && alert->windowToDisplayAlert() == window) {
            return alert->additionalWindowToShade();
        }
    }
    return nullptr;
}

void VQX3AlertHandler::addGluedAlert(const AlertPtr& alert) {
    if (!alert) {
        return;
    }
    const qsizetype position = m_gluedAlerts.size();
    m_gluedAlerts.append(alert);
    m_gluedAlertsShadedViews.insert(position, VQX3NSWindowExtension::shadeWindow(alert->additionalWindowToShade()));
    if (position == 0) {
        notifyWindow(alert->windowToDisplayAlert(), true);
    }
}

void VQX3AlertHandler::removeGluedAlert(const AlertPtr& alert) {
    const qsizetype position = m_gluedAlerts.indexOf(alert);
    if (position < 0) {
        VQX3Log::error("[%@] Attempting to remove a not indexed glued alert!", ClassName);
        return;
    }
    m_gluedAlerts.removeAt(position);
    if (QPointer<QWidget> shade = m_gluedAlertsShadedViews.takeAt(position); shade) {
        shade->hide();
        shade->deleteLater();
    }
    notifyWindow(alert->windowToDisplayAlert(), false);
}

void VQX3AlertHandler::notifyWindow(QWidget* window, bool lockedStatusChanged) {
    const bool locked = lockedStatusChanged;
    QVariantMap userInfo;
    userInfo.insert(VQX3WindowChangedLockedByAlertStatusKey, locked);
    userInfo.insert(VQX3WindowChangedLockedByAlertWindowKey, QVariant::fromValue(window));
    NotificationCenter::defaultCenter().post(VQX3WindowChangedLockedByAlertStatus,
                                             QVariant::fromValue(static_cast<void*>(this)), userInfo);
}

namespace R = VQX3ReadyMadeAlerts;

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showCredentialAlertWithTitle(
    const QString& title, const QString& message, bool retrying, const QString& completeButtonTitle,
    const QString& cancelButtonTitle, const QString& username, const QString& password,
    const QString& preferredWindowIdentifier, VQX3Alert::DontShowAgainHandler dontShowAgainCheckboxHandler,
    R::CredentialCompletionHandler completionHandler) {
    return R::showCredentialAlert(*this, title, message, retrying, completeButtonTitle, cancelButtonTitle, username,
                                  password, preferredWindowIdentifier, std::move(dontShowAgainCheckboxHandler),
                                  std::move(completionHandler));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showProxyCredentialAlertWithUsername(
    const QString& username, const QString& password, const QString& server, const std::optional<Error>& error,
    const QString& preferredWindowIdentifier, R::CredentialCompletionHandler completionHandler) {
    return R::showProxyCredentialAlert(*this, username, password, server, error, preferredWindowIdentifier,
                                       std::move(completionHandler));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showProxyCredentialError(const Error& error,
                                                                      const QString& preferredWindowIdentifier,
                                                                      ButtonHandler buttonHandler) {
    return R::showProxyCredentialError(*this, error, preferredWindowIdentifier, std::move(buttonHandler));
}

QString VQX3AlertHandler::buttonTitleForProxyError(const std::optional<Error>& error) {
    return R::buttonTitleForProxyError(error);
}

void VQX3AlertHandler::showAlertVerdakSeeDialinInfoHandler(std::function<void()> dialInHandler) {
    std::weak_ptr<VQX3AlertHandler> weak = weak_from_this();
    R::showOtherPhoneAlert(*this, std::move(dialInHandler), [weak] {
        if (auto self = weak.lock()) {
            self->switchToComputer();
        }
    });
}

void VQX3AlertHandler::switchToComputer() {
    const auto mode = m_callingMode;
    if (mode && mode->numberOfCallsIncludingPreparativeCalls() > 0) {
        showAlertWithTitle(QString(), mode->tooltipForActiveCalls());
        return;
    }
    VQX3Log::debug("[%@] Other phone switchToComputer button clicked", ClassName);
    if (!mode) {
        return;
    }
    if (mode->isOtherPhoneActivated()) {
        mode->deactivateOtherPhoneMode();
    } else if (mode->isSharedControlEnabled()) {
        mode->disableSharedControl();
    }
}

void VQX3AlertHandler::showEndConferenceAlertWithPreferredWindowIdentifier(const QString& preferredWindowIdentifier,
                                                                           const QString& remoteDisplayName,
                                                                           ButtonHandler buttonHandler) {
    R::showEndConferenceAlert(*this, preferredWindowIdentifier, remoteDisplayName, std::move(buttonHandler));
}

void VQX3AlertHandler::showEndCallWithOptionsWithPreferredWindowIdentifier(const QString& preferredWindowIdentifier,
                                                                           ButtonHandler buttonHandler) {
    R::showEndCallWithOptionsAlert(*this, preferredWindowIdentifier, std::move(buttonHandler));
}

void VQX3AlertHandler::showSignoutAlertWithPreferredWindowIdentifier(const QString& preferredWindowIdentifier,
                                                                     bool signoutRequired, bool resetRequired,
                                                                     bool hasActiveCalls, ButtonHandler buttonHandler) {
    R::showSignoutAlert(*this, preferredWindowIdentifier, signoutRequired, resetRequired, hasActiveCalls,
                        std::move(buttonHandler));
}

QString VQX3AlertHandler::titleForSignoutAlertSignoutRequired(bool signoutRequired, bool resetRequired) {
    return R::titleForSignoutAlert(signoutRequired, resetRequired);
}

QString VQX3AlertHandler::messageForSignoutAlertSignoutRequired(bool signoutRequired, bool resetRequired,
                                                                bool hasActiveCalls) {
    return R::messageForSignoutAlert(signoutRequired, resetRequired, hasActiveCalls);
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showStagingViewAlertWithTitle(const QString& title,
                                                                           const QString& topMessage,
                                                                           const QString& bottomMessage,
                                                                           const QString& scrollViewText,
                                                                           ButtonHandler buttonHandler) {
    return R::showStagingViewAlert(*this, title, topMessage, bottomMessage, scrollViewText, std::move(buttonHandler));
}

void VQX3AlertHandler::showAlertForConvertingUsers(const QList<R::ContactName>& contacts, const QString& message,
                                                   bool firstNameFirst, ButtonHandler buttonHandler) {
    R::showAlertForConvertingUsers(*this, contacts, message, firstNameFirst, std::move(buttonHandler));
}

VQX3AlertHandler::AlertPtr VQX3AlertHandler::showHIDDeviceLockedAlert() { return R::showHIDDeviceLockedAlert(*this); }
