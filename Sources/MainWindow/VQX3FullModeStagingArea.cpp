// The full client's conference staging area above the bottom bar.

#include "VQX3FullModeStagingArea.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Windows/VQX3MainWindow.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The host is kept by reference and must outlive this object. No widget is made here; the first
// toggle builds them.
VQX3FullModeStagingArea::VQX3FullModeStagingArea(Host& host, std::shared_ptr<VQX3MainWindowSession> session)
    : m_host(host), m_session(std::move(session)) {}

VQX3FullModeStagingArea::~VQX3FullModeStagingArea() = default;

// Runs once, from the first toggle, which has already checked that there is a bottom bar. The
// staging view is made hidden and outside the layout; the end of the opening animation puts it in.
void VQX3FullModeStagingArea::makeStagingArea() {
    auto* bar = m_host.stagingAreaBottomBar();
    QWidget* container = bar->stagingArea();
    m_stagingAreaViewController = new VQX3StagingAreaViewController(m_session);
    m_stagingAreaViewController->setDelegate(this);
    m_stagingAreaViewController->setContactsManager(m_host.stagingAreaContactsManager());
    m_stagingAreaViewController->hide();
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 1, 0, 0); // the 1-point spacer above the staging view
    layout->setSpacing(0);
    auto* fade = new QGraphicsOpacityEffect(container);
    // Drawn plainly while fully opaque, so that the items inside may fade by
    // themselves (effects do not nest).
    QObject::connect(fade, &QGraphicsOpacityEffect::opacityChanged, fade,
                     [fade](qreal opacity) { fade->setEnabled(opacity < 1.0); });
    // The effect must be on the container before the next line, since stagingAreaOpacity() finds
    // it there. Opacity goes to 0 before the height does, so that setStagingAreaHeight() sees both
    // at zero and hides the container.
    container->setGraphicsEffect(fade);
    stagingAreaOpacity()->setOpacity(0.0);
    setStagingAreaHeight(0);
}

// The effect is looked up on the container at each call instead of being kept in a member. The
// result is null without a bottom bar and before makeStagingArea() has run.
QGraphicsOpacityEffect* VQX3FullModeStagingArea::stagingAreaOpacity() const {
    auto* bar = m_host.stagingAreaBottomBar();
    return bar ? qobject_cast<QGraphicsOpacityEffect*>(bar->stagingArea()->graphicsEffect()) : nullptr;
}

void VQX3FullModeStagingArea::setStagingAreaHeight(int height) {
    QWidget* container = m_host.stagingAreaBottomBar()->stagingArea();
    container->setFixedHeight(height);
    // Either a height or some opacity keeps the container shown: 140 high is visible at any
    // opacity, while 0 high with opacity 0.0, as after closing, is hidden. The bar must exist
    // here, though the effect need not.
    container->setVisible(height > 0 || (stagingAreaOpacity() && stagingAreaOpacity()->opacity() > 0.0));
}

int VQX3FullModeStagingArea::stagingAreaViewHeight() const {
    return m_stagingAreaViewController ? m_stagingAreaViewController->height() : 0;
}

bool VQX3FullModeStagingArea::isStagingAreaAnimating() const {
    // Animations delete themselves after stopping, which clears the guarded pointer; the state
    // test covers one that has stopped but is not yet deleted.
    return m_stagingAreaAnimation && m_stagingAreaAnimation->state() == QAbstractAnimation::Running;
}

bool VQX3FullModeStagingArea::isConferenceStagingAreaVisible() const {
    return m_stagingAreaViewController && m_host.stagingAreaBottomBar() &&
           m_host.stagingAreaBottomBar()->isStagingAreaVisible();
}

void VQX3FullModeStagingArea::toggleConferenceStagingArea(bool drag, const QVariantList& contacts, const QUrl& url,
                                                          bool clearingFirst) {
    auto* bar = m_host.stagingAreaBottomBar();
    // A clearing request may pass during an animation because it leads to openStagingArea(), which
    // stops the running one first.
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
        // The button is off while the bar is in a group state; the end of hideStagingArea() turns
        // it on again.
        button->setEnabled(!group);
    }
    // A clearing request takes the opening path even when the area is already open. Otherwise a
    // closed area opens, an open one in a group state changes its height, and an open one outside
    // a group closes, except for a drag, which leaves it open.
    if (clearingFirst || !bar->isStagingAreaVisible()) {
        openStagingArea(drag, contacts, url);
    } else if (group) {
        // Only the height moves, since the area is already on show: on entering NewContactGroup,
        // for example, it grows from 140 to 172. The group takes ownership of this animation, so
        // both are deleted together when it stops.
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

void VQX3FullModeStagingArea::stopStagingAreaAnimation() {
    // A new animation of the container's alpha would stop the running one half-way and
    // its completion would never run: the running one is stopped here instead, and the
    // data container pinned for an interrupted opening is released.
    if (!isStagingAreaAnimating()) {
        return;
    }
    m_stagingAreaAnimation->stop();
    // Only an opening pins the data container, so the flag tells it apart from a resize or a
    // closing, which have nothing to release.
    if (m_stagingAreaOpening) {
        m_stagingAreaOpening = false;
        if (auto* main = m_host.stagingAreaClientMainView()) {
            main->unlockDataContainerHeight();
        }
    }
}

// Height and opacity run side by side on an empty container; the staging view, the button state
// and the participants follow when both have finished. Needs the bottom bar and the staging view
// to exist, which toggleConferenceStagingArea() sees to.
void VQX3FullModeStagingArea::openStagingArea(bool drag, const QVariantList& contacts, const QUrl& url) {
    VQX3Log::info("[%@] Opening conference staging area", VQX3FullModeMainWindowController::ClassName);
    auto* bar = m_host.stagingAreaBottomBar();
    // Must come before the lock below: stopping an interrupted opening unlocks the data container,
    // and in the other order it would release the new lock.
    stopStagingAreaAnimation();
    if (auto* main = m_host.stagingAreaClientMainView()) {
        main->lockDataContainerHeight();
    }
    m_stagingAreaOpening = true;
    auto* height = new QVariantAnimation;
    // An area already on show starts from its present height, so reopening it does not make it
    // collapse first; a hidden one grows from 0 to 140, or to 172 for a new group.
    height->setStartValue(bar->stagingArea()->isVisible() ? bar->stagingArea()->height() : 0);
    height->setEndValue(stagingAreaHeightForState(bar->state()));
    QObject::connect(height, &QVariantAnimation::valueChanged, bar,
                     [this](const QVariant& value) { setStagingAreaHeight(value.toInt()); });
    // No start value is set, so the fade begins at the current opacity and takes over smoothly
    // from a closing that was stopped half-way.
    auto* alpha = new QPropertyAnimation(stagingAreaOpacity(), "opacity");
    alpha->setEndValue(1.0);
    auto* animationGroup = new QParallelAnimationGroup;
    animationGroup->addAnimation(height);
    animationGroup->addAnimation(alpha);
    bar->stagingArea()->show();
    QObject::connect(animationGroup, &QAbstractAnimation::finished, bar,
                     [this, alive = std::weak_ptr<int>(m_alive), drag, contacts, url] {
                         // The connection belongs to the bar, which may outlive this object, so
                         // the weak token is tested before any member is touched. The staging view
                         // may also have been deleted in the meantime.
                         if (!alive.lock() || !m_stagingAreaViewController) {
                             return;
                         }
                         auto* bottomBar = m_host.stagingAreaBottomBar();
                         // From here the opening counts as finished, so a later
                         // stopStagingAreaAnimation() will not unlock the data container a second
                         // time.
                         m_stagingAreaOpening = false;
                         if (auto* main = m_host.stagingAreaClientMainView()) {
                             main->unlockDataContainerHeight();
                         }
                         VQX3StagingAreaViewController* staging = m_stagingAreaViewController;
                         // The view joins the layout only now, so it is not squeezed through the
                         // small heights of the animation.
                         bottomBar->stagingArea()->layout()->addWidget(staging);
                         staging->show();
                         if (auto* button = bottomBar->startConversationButton()) {
                             button->setState(true);
                             button->updateTitleAndImage();
                         }
                         // A drag carries on by itself in the platform's drag loop: no event is replayed.
                         (void)drag;
                         // A link takes precedence: when one is given, the contacts passed with it
                         // are not added.
                         if (!url.isEmpty()) {
                             addNumberFromURL(url);
                         } else {
                             staging->addParticipantsToStagingArea(contacts);
                         }
                     });
    m_stagingAreaAnimation = animationGroup;
    animationGroup->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3FullModeStagingArea::addNumberFromURL(const QUrl& url) {
    // The staging view must already exist, as it is used without a test. Only the Invalid result
    // brings up an alert; any other outcome passes without a message.
    if (m_stagingAreaViewController->addParticipantToStagingAreaFromURL(url) ==
        VQX3StagingAreaViewController::Invalid) {
        m_session->alertHandler().showAlertWithTitle(
            QString(),
            VQX3LocalizedString("VQX3MainWindowController.FailedToAddNumberFromURL",
                                "Could not add number to staging area, because URL is invalid."),
            VQX3MainWindowIdentifier);
    }
}

// Closing fades the area at its full height; the height is given up in one step when the fade has
// ended. That way the window is resized once and not on every frame.
void VQX3FullModeStagingArea::hideStagingArea() {
    auto* bar = m_host.stagingAreaBottomBar();
    if (!bar || !m_stagingAreaViewController) {
        return;
    }
    VQX3Log::info("[%@] Closing conference staging area", VQX3FullModeMainWindowController::ClassName);
    // If an opening is still running, this also unlocks the data container, because that opening's
    // own completion will not run.
    stopStagingAreaAnimation();
    auto* alpha = new QPropertyAnimation(stagingAreaOpacity(), "opacity");
    alpha->setEndValue(0.0);
    auto* animationGroup = new QParallelAnimationGroup;
    animationGroup->addAnimation(alpha);
    QObject::connect(animationGroup, &QAbstractAnimation::finished, bar, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.lock() || !m_stagingAreaViewController) {
            return;
        }
        auto* bottomBar = m_host.stagingAreaBottomBar();
        VQX3StagingAreaViewController* staging = m_stagingAreaViewController;
        // Measured while the view is still in the layout. The 1 added is the spacer above the
        // view: a view 139 high gives 140, and a window 700 high then becomes 560.
        const float shrink = static_cast<float>(staging->height() + 1);
        bottomBar->stagingArea()->layout()->removeWidget(staging);
        staging->hide(); // kept for the next opening
        // The fade has brought the opacity to 0, so a height of 0 also hides the container.
        setStagingAreaHeight(0);
        if (QWidget* window = m_host.stagingAreaWindow()) {
            // The top edge stays where it is; the window loses the staging area's height.
            QRect frame = window->geometry();
            frame.setHeight(frame.height() - static_cast<int>(shrink));
            window->setGeometry(frame);
        }
        if (auto* button = bottomBar->startConversationButton()) {
            button->setState(false);
            button->updateTitleAndImage();
            // Undoes the disabling that toggleConferenceStagingArea() does for group states, so
            // the area can be opened again from the button.
            button->setEnabled(true);
        }
        bottomBar->resetStateToDefault();
    });
    m_stagingAreaAnimation = animationGroup;
    animationGroup->start(QAbstractAnimation::DeleteWhenStopped);
}

// Without a bottom bar the state counts as Default, so the staging view gets a usable answer.
VQX3StagingAreaState VQX3FullModeStagingArea::stagingAreaState() const {
    return m_host.stagingAreaBottomBar() ? m_host.stagingAreaBottomBar()->state() : VQX3StagingAreaState::Default;
}

// An invalid QVariant stands for no group when there is no bottom bar.
QVariant VQX3FullModeStagingArea::selectedContactsGroup() const {
    return m_host.stagingAreaBottomBar() ? m_host.stagingAreaBottomBar()->selectedContactsGroup() : QVariant();
}

void VQX3FullModeStagingArea::clearSelectedGroup() {
    if (auto* bar = m_host.stagingAreaBottomBar()) {
        bar->clearSelectedGroup();
    }
}

// An empty list does nothing and leaves the area open. One number is placed as an ordinary call;
// two or more become a conference.
void VQX3FullModeStagingArea::startAudioConferenceWithNumbers(const QStringList& numbers) {
    if (numbers.isEmpty()) {
        return;
    }
    if (auto manager = m_host.stagingAreaCallSessionManager()) {
        if (numbers.size() == 1) {
            manager->startCallWithNumber(numbers.first());
        } else {
            manager->startConferenceWithNumbers(numbers);
        }
    }
    VQX3Analytics::reportCallOrigination(1);
    // With no arguments the toggle closes an open area, provided the bar is not in a group state
    // and no animation is running. It is reached even when there is no call manager.
    toggleConferenceStagingArea();
}

// Follows the same steps as the audio variant: nothing for an empty list, a single video call for
// one number and a video conference for more.
void VQX3FullModeStagingArea::startVideoConferenceWithNumbers(const QStringList& numbers) {
    if (numbers.isEmpty()) {
        return;
    }
    if (auto manager = m_host.stagingAreaCallSessionManager()) {
        if (numbers.size() == 1) {
            manager->startVideoCallWithNumber(numbers.first());
        } else {
            manager->startVideoConferenceWithNumbers(numbers);
        }
    }
    VQX3Analytics::reportCallOrigination(1);
    toggleConferenceStagingArea();
}
