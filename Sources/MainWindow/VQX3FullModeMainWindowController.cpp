#include "VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3NSString.h"
#include "Platform/Foundation/Localization.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariantAnimation>

void VQX3FullModeMainWindowController::compose() {
    VQX3MainWindowController::compose();
    installKeyHandler();
    if (auto* button = dialPadButton()) {
        const std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
        QObject::connect(button, &QAbstractButton::clicked, button, [weak] {
            if (auto strong = std::static_pointer_cast<VQX3FullModeMainWindowController>(weak.lock())) {
                strong->toggleMainWindowDialPadWithString(QString());
            }
        });
    }
}

VQX3ClientMainViewController* VQX3FullModeMainWindowController::mainViewController() {
    return new VQX3ClientMainViewController;
}

std::unique_ptr<VQX3MainWindowStatusBarViewController> VQX3FullModeMainWindowController::statusBarViewController() {
    return std::make_unique<VQX3MainWindowStatusBarViewController>(this);
}

VQX3NavigationController* VQX3FullModeMainWindowController::contentNavigationController() {
    if (!m_contentNavigationController) {
        m_contentNavigationController = new VQX3NavigationController(clientMainViewController());
    }
    return m_contentNavigationController;
}

QWidget* VQX3FullModeMainWindowController::dialBarContainer() const {
    return clientMainViewController() ? clientMainViewController()->dialBarContainer() : nullptr;
}

void VQX3FullModeMainWindowController::showContent(const QString& className, VQX3DashboardTab dashboardTab,
                                                   VQX3ToggleButton* tab) {
    if (!userDashboardViewController()) {
        return;
    }
    userDashboardViewController()->setActiveTab(dashboardTab);
    tabBarViewController()->selectButton(tab);
    QWidget* content = VQX3MainWindowHosts::makeView(className, clientMainViewController()->dataContainer());
    if (auto* navigation = contentNavigationController()) {
        navigation->setRootViewController(content);
    }
    adoptTransientScreen(content);
    setCurrentContent(content, dialBarViewController());
}

void VQX3FullModeMainWindowController::switchToIM() {
    showContent(QStringLiteral("VQX3ConversationsListViewController"), VQX3DashboardTab::Messaging,
                tabBarViewController()->imButton());
    updateDialBarButtons(false, false);
}

void VQX3FullModeMainWindowController::imTabClicked() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("imTabClicked"));
    if (auto* search = dialBarViewController()
                           ? dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier)
                           : nullptr) {
        search->clear();
    }
    switchToIM();
    updateCallLogBadge();
}

void VQX3FullModeMainWindowController::toCompactMode() {
    VQX3MainWindowController::toCompactMode();
    if (auto* main = clientMainViewController()) {
        main->setContentToolbarView(
            dialBarViewController(),
            std::max(34, dialBarViewController() ? dialBarViewController()->sizeHint().height() : 0));
    }
}

void VQX3FullModeMainWindowController::handleURL(const QUrl& url, const QDateTime&) {
    if (VQX3StagingAreaViewController::isCallLink(url)) {
        const QString number = dialStringFromURL(url);
        if (number.isEmpty()) {
            VQX3Log::warn("[%@] Call link without a usable number %@", ClassName,
                          VQX3ProtocolHandler::logDescription(url));
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                QString(),
                VQX3LocalizedString("VQX3MainWindowController.FailedToAddNumberFromURL",
                                    "Could not add number to staging area, because URL is invalid."),
                VQX3MainWindowIdentifier);
            return;
        }
        // The staging area is in the main window: a link opened while it is closed
        // brings it back.
        bringAppToFront();
        m_stagedURLs.append(url);
        m_stagedNumbers.append(number);
        if (isConferenceStagingAreaVisible()) {
            addNumberFromURL(url);
        } else {
            toggleConferenceStagingArea(false, {}, url);
        }
        return;
    }
    VQX3Log::warn("[%@] Incorrect url received %@", ClassName, VQX3ProtocolHandler::logDescription(url));
}

QString VQX3FullModeMainWindowController::dialStringFromURL(const QUrl& url) {
    if (!VQX3StagingAreaViewController::isCallLink(url)) {
        return {};
    }
    const QString scheme = url.scheme().toLower();
    const bool sipAddress = scheme == QLatin1String("sip") || scheme == QLatin1String("sips");
    // A number written as the host ("callto://5551234") has already been rewritten as
    // an IPv4 address by the parser: it cannot be read back, and is refused rather
    // than staged as a different number.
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
    // A SIP address ends at its parameters (";") or its headers ("?").
    if (!text.isEmpty() && text.contains(QLatin1Char(';'))) {
        VQX3Log::debug("[%@] Splitting dial string '%@' by ';'", ClassName, hidden(text));
    }
    const qsizetype parameters =
        sipAddress ? text.indexOf(QRegularExpression(QStringLiteral("[;?]"))) : text.indexOf(QLatin1Char(';'));
    if (parameters >= 0) {
        VQX3Log::debug("[%@] Taking first component from available components:\n%@\n", ClassName,
                       hidden(text.left(parameters)));
        text.truncate(parameters);
    }
    text = text.trimmed();
    // A SIP address may name a person ("bob@example.test") where a number has digits.
    const bool valid = VQX3NSString::isValidAddressWithLetters(text) ||
                       (sipAddress && VQX3NSString::isValidIMAddress(text) && !text.contains(QLatin1Char(' ')));
    if (text.isEmpty() || text.size() > MaximumLinkNumberLength || !valid) {
        return {};
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            return {};
        }
    }
    VQX3Log::debug("[%@] Final dial string: '%@'", ClassName, hidden(text));
    return text;
}

// --- Conference staging area -------------------------------------------------------------

std::shared_ptr<VQX3CallSessionManager> VQX3FullModeMainWindowController::stagingCallSessionManager() const {
    if (auto manager = m_callSessionManager.lock()) {
        return manager;
    }
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<VQX3CallSessionManager>() : nullptr;
}

void VQX3FullModeMainWindowController::makeStagingArea() {
    auto* bar = bottomBarViewController();
    QWidget* container = bar->stagingArea();
    m_stagingAreaViewController = new VQX3StagingAreaViewController;
    m_stagingAreaViewController->setDelegate(this);
    m_stagingAreaViewController->setContactsManager(contactsManager());
    m_stagingAreaViewController->hide();
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 1, 0, 0); // the 1-point spacer above the staging view
    layout->setSpacing(0);
    auto* fade = new QGraphicsOpacityEffect(container);
    // Drawn plainly while fully opaque, so that the items inside may fade by
    // themselves (effects do not nest).
    QObject::connect(fade, &QGraphicsOpacityEffect::opacityChanged, fade,
                     [fade](qreal opacity) { fade->setEnabled(opacity < 1.0); });
    container->setGraphicsEffect(fade);
    stagingAreaOpacity()->setOpacity(0.0);
    setStagingAreaHeight(0);
}

QGraphicsOpacityEffect* VQX3FullModeMainWindowController::stagingAreaOpacity() const {
    auto* bar = bottomBarViewController();
    return bar ? qobject_cast<QGraphicsOpacityEffect*>(bar->stagingArea()->graphicsEffect()) : nullptr;
}

void VQX3FullModeMainWindowController::setStagingAreaHeight(int height) {
    QWidget* container = bottomBarViewController()->stagingArea();
    container->setFixedHeight(height);
    container->setVisible(height > 0 || (stagingAreaOpacity() && stagingAreaOpacity()->opacity() > 0.0));
}

int VQX3FullModeMainWindowController::stagingAreaViewHeight() const {
    return m_stagingAreaViewController ? m_stagingAreaViewController->height() : 0;
}

bool VQX3FullModeMainWindowController::isStagingAreaAnimating() const {
    return m_stagingAreaAnimation && m_stagingAreaAnimation->state() == QAbstractAnimation::Running;
}

bool VQX3FullModeMainWindowController::isConferenceStagingAreaVisible() const {
    return m_stagingAreaViewController && bottomBarViewController() &&
           bottomBarViewController()->isStagingAreaVisible();
}

void VQX3FullModeMainWindowController::toggleConferenceStagingArea(bool drag, const QVariantList& contacts,
                                                                   const QUrl& url, bool clearingFirst) {
    auto* bar = bottomBarViewController();
    if (!bar || (isStagingAreaAnimating() && !clearingFirst)) {
        return;
    }
    if (!m_stagingAreaViewController) {
        makeStagingArea();
    }
    if (clearingFirst) {
        m_stagingAreaViewController->clearStagingArea();
    }
    m_stagingAreaViewController->setupStagingAreaVisibilityForMode();
    const VQX3StagingAreaState state = bar->state();
    const bool group = VQX3StagingAreaStateIsGroup(state);
    if (auto* button = bar->startConversationButton()) {
        button->setEnabled(!group);
    }
    if (clearingFirst || !bar->isStagingAreaVisible()) {
        openStagingArea(drag, contacts, url);
    } else if (group) {
        auto* animation = new QVariantAnimation;
        animation->setStartValue(bar->stagingArea()->height());
        animation->setEndValue(stagingAreaHeightForState(state));
        QObject::connect(animation, &QVariantAnimation::valueChanged, bar,
                         [this](const QVariant& value) { setStagingAreaHeight(value.toInt()); });
        auto* animationGroup = new QParallelAnimationGroup;
        animationGroup->addAnimation(animation);
        m_stagingAreaAnimation = animationGroup;
        animationGroup->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (!drag) {
        hideStagingArea();
    }
}

void VQX3FullModeMainWindowController::stopStagingAreaAnimation() {
    // A new animation of the container's alpha would stop the running one half-way and
    // its completion would never run: the running one is stopped here instead, and the
    // data container pinned for an interrupted opening is released.
    if (!isStagingAreaAnimating()) {
        return;
    }
    m_stagingAreaAnimation->stop();
    if (m_stagingAreaOpening) {
        m_stagingAreaOpening = false;
        if (auto* main = clientMainViewController()) {
            main->unlockDataContainerHeight();
        }
    }
}

void VQX3FullModeMainWindowController::openStagingArea(bool drag, const QVariantList& contacts, const QUrl& url) {
    VQX3Log::info("[%@] Opening conference staging area", ClassName);
    auto* bar = bottomBarViewController();
    stopStagingAreaAnimation();
    if (auto* main = clientMainViewController()) {
        main->lockDataContainerHeight();
    }
    m_stagingAreaOpening = true;
    auto* height = new QVariantAnimation;
    height->setStartValue(bar->stagingArea()->isVisible() ? bar->stagingArea()->height() : 0);
    height->setEndValue(stagingAreaHeightForState(bar->state()));
    QObject::connect(height, &QVariantAnimation::valueChanged, bar,
                     [this](const QVariant& value) { setStagingAreaHeight(value.toInt()); });
    auto* alpha = new QPropertyAnimation(stagingAreaOpacity(), "opacity");
    alpha->setEndValue(1.0);
    auto* animationGroup = new QParallelAnimationGroup;
    animationGroup->addAnimation(height);
    animationGroup->addAnimation(alpha);
    bar->stagingArea()->show();
    const std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    QObject::connect(animationGroup, &QAbstractAnimation::finished, bar, [weak, drag, contacts, url] {
        auto strong = std::static_pointer_cast<VQX3FullModeMainWindowController>(weak.lock());
        if (!strong || !strong->m_stagingAreaViewController) {
            return;
        }
        auto* bottomBar = strong->bottomBarViewController();
        strong->m_stagingAreaOpening = false;
        if (auto* main = strong->clientMainViewController()) {
            main->unlockDataContainerHeight();
        }
        VQX3StagingAreaViewController* staging = strong->m_stagingAreaViewController;
        bottomBar->stagingArea()->layout()->addWidget(staging);
        staging->show();
        if (auto* button = bottomBar->startConversationButton()) {
            button->setState(true);
            button->updateTitleAndImage();
        }
        // A drag carries on by itself in the platform's drag loop: no event is replayed.
        (void)drag;
        if (!url.isEmpty()) {
            strong->addNumberFromURL(url);
        } else {
            staging->addParticipantsToStagingArea(contacts);
        }
    });
    m_stagingAreaAnimation = animationGroup;
    animationGroup->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3FullModeMainWindowController::addNumberFromURL(const QUrl& url) {
    if (m_stagingAreaViewController->addParticipantToStagingAreaFromURL(url) ==
        VQX3StagingAreaViewController::Invalid) {
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(
            QString(),
            VQX3LocalizedString("VQX3MainWindowController.FailedToAddNumberFromURL",
                                "Could not add number to staging area, because URL is invalid."),
            VQX3MainWindowIdentifier);
    }
}

void VQX3FullModeMainWindowController::hideStagingArea() {
    auto* bar = bottomBarViewController();
    if (!bar || !m_stagingAreaViewController) {
        return;
    }
    VQX3Log::info("[%@] Closing conference staging area", ClassName);
    stopStagingAreaAnimation();
    auto* alpha = new QPropertyAnimation(stagingAreaOpacity(), "opacity");
    alpha->setEndValue(0.0);
    auto* animationGroup = new QParallelAnimationGroup;
    animationGroup->addAnimation(alpha);
    const std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    QObject::connect(animationGroup, &QAbstractAnimation::finished, bar, [weak] {
        auto strong = std::static_pointer_cast<VQX3FullModeMainWindowController>(weak.lock());
        if (!strong || !strong->m_stagingAreaViewController) {
            return;
        }
        auto* bottomBar = strong->bottomBarViewController();
        VQX3StagingAreaViewController* staging = strong->m_stagingAreaViewController;
        const float shrink = static_cast<float>(staging->height() + 1);
        bottomBar->stagingArea()->layout()->removeWidget(staging);
        staging->hide(); // kept for the next opening
        strong->setStagingAreaHeight(0);
        if (QWidget* window = strong->mainWindow()) {
            // The top edge stays where it is; the window loses the staging area's height.
            QRect frame = window->geometry();
            frame.setHeight(frame.height() - static_cast<int>(shrink));
            window->setGeometry(frame);
        }
        if (auto* button = bottomBar->startConversationButton()) {
            button->setState(false);
            button->updateTitleAndImage();
            button->setEnabled(true);
        }
        bottomBar->resetStateToDefault();
    });
    m_stagingAreaAnimation = animationGroup;
    animationGroup->start(QAbstractAnimation::DeleteWhenStopped);
}

VQX3StagingAreaState VQX3FullModeMainWindowController::stagingAreaState() const {
    return bottomBarViewController() ? bottomBarViewController()->state() : VQX3StagingAreaState::Default;
}

QVariant VQX3FullModeMainWindowController::selectedContactsGroup() const {
    return bottomBarViewController() ? bottomBarViewController()->selectedContactsGroup() : QVariant();
}

void VQX3FullModeMainWindowController::clearSelectedGroup() {
    if (auto* bar = bottomBarViewController()) {
        bar->clearSelectedGroup();
    }
}

void VQX3FullModeMainWindowController::startAudioConferenceWithNumbers(const QStringList& numbers) {
    if (numbers.isEmpty()) {
        return;
    }
    if (auto manager = stagingCallSessionManager()) {
        if (numbers.size() == 1) {
            manager->startCallWithNumber(numbers.first());
        } else {
            manager->startConferenceWithNumbers(numbers);
        }
    }
    VQX3Analytics::reportCallOrigination(1);
    toggleConferenceStagingArea();
}

void VQX3FullModeMainWindowController::startVideoConferenceWithNumbers(const QStringList& numbers) {
    if (numbers.isEmpty()) {
        return;
    }
    if (auto manager = stagingCallSessionManager()) {
        if (numbers.size() == 1) {
            manager->startVideoCallWithNumber(numbers.first());
        } else {
            manager->startVideoConferenceWithNumbers(numbers);
        }
    }
    VQX3Analytics::reportCallOrigination(1);
    toggleConferenceStagingArea();
}

// --- Dial pad ----------------------------------------------------------------------------

void VQX3FullModeMainWindowController::toggleMainWindowDialPadWithString(const QString& string) {
    VQX3Log::info("[%@] toggle dial pad", ClassName);
    if (m_isDialPadOpened && m_dialPadWindowController) {
        m_dialPadWindowController->hideDialPad();
        return;
    }
    if (!m_dialPadWindowController) {
        m_dialPadWindowController = sharedDialPadWindowController(mainWindow());
    }
    if (QWidget* window = mainWindow()) {
        window->raise();
    }
    QWidget* anchor = dialPadButton();
    if (!anchor) {
        anchor = mainWindow();
    }
    m_dialPadWindowController->showDialPadWindowOfType(1, 0, anchor, anchor ? anchor->rect() : QRect(), this);
    if (VQX3DialPadHelper::isProperDialPadDigit(string)) {
        dialPadDidSelectDialButton(VQX3DialPadHelper::buttonTypeForString(string));
        m_dialPadWindowController->setDialPadText(string);
    }
}

QAbstractButton* VQX3FullModeMainWindowController::dialPadButton() const {
    QWidget* dialBar = dialBarViewController();
    return dialBar ? dialBar->findChild<QAbstractButton*>(VQX3AutomationDialBarDialPadButtonIdentifier) : nullptr;
}

void VQX3FullModeMainWindowController::dialPadDidSelectDialButton(int buttonType) {
    if (VQX3DialPadHelper::stringForDialButtonType(buttonType).isNull()) {
        return; // no key: no tone
    }
    auto manager = stagingCallSessionManager();
    if (auto call = manager ? manager->findActiveCallForDTFMTone() : nullptr) {
        call->media().sendDTMF(static_cast<KXDTMFTone>(VQX3DialPadHelper::dtmfToneForButtonType(buttonType)));
    }
}

void VQX3FullModeMainWindowController::audioCallWithNumber(const QString& number) {
    setDialPadButtonState(false);
    if (m_dialPadWindowController) {
        m_dialPadWindowController->hideDialPad();
    }
    if (auto manager = stagingCallSessionManager()) {
        manager->startCallWithNumber(number);
    }
    VQX3Analytics::reportCallOrigination(0);
}

void VQX3FullModeMainWindowController::setMainWindowDialPadVisible(bool visible) {
    const bool shown = m_isDialPadOpened && m_dialPadWindowController;
    if (visible != shown) {
        toggleMainWindowDialPadWithString(QString());
    }
}

void VQX3FullModeMainWindowController::dialPadDidShow() {
    m_isDialPadOpened = true;
    setDialPadButtonState(true);
}

void VQX3FullModeMainWindowController::dialPadDidHide() {
    setDialPadButtonState(false);
    m_isDialPadOpened = false;
}
