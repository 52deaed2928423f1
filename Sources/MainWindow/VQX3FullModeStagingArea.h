#pragma once

#include "Sources/MainWindow/VQX3StagingAreaViewController.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <memory>

class QAbstractAnimation;
class QGraphicsOpacityEffect;
class VQX3CallSessionManager;
class VQX3ClientMainViewController;
class VQX3ContactsManager;
class VQX3MainWindowBottomBarViewController;

// The full client's conference staging area: its container above the bottom bar,
// opened and closed with an animation, and the calls and conferences it starts. It is
// the staging area's delegate.
class VQX3FullModeStagingArea : public VQX3StagingAreaViewControllerDelegate {
public:
    // What the staging area is given of the window it opens in.
    class Host {
    public:
        virtual ~Host() = default;
        // The bottom bar holds the area's container, its state and its group.
        virtual VQX3MainWindowBottomBarViewController* stagingAreaBottomBar() const = 0;
        // Its data container keeps its height while the area opens.
        virtual VQX3ClientMainViewController* stagingAreaClientMainView() const = 0;
        // The window loses the area's height when it closes.
        virtual QWidget* stagingAreaWindow() const = 0;
        virtual std::shared_ptr<VQX3ContactsManager> stagingAreaContactsManager() const = 0;
        // The call engine that places the staged calls.
        virtual std::shared_ptr<VQX3CallSessionManager> stagingAreaCallSessionManager() const = 0;
    };

    // The staging strip it makes works on the session's contacts.
    VQX3FullModeStagingArea(Host& host, std::shared_ptr<VQX3MainWindowSession> session);
    ~VQX3FullModeStagingArea() override;
    VQX3FullModeStagingArea(const VQX3FullModeStagingArea&) = delete;
    VQX3FullModeStagingArea& operator=(const VQX3FullModeStagingArea&) = delete;

    // Opens the staging area's container above the bottom bar (animated), resizes it
    // for contact-group modes or closes it; requests during an animation are dropped
    // unless they clear the area.
    void toggleConferenceStagingArea(bool drag, const QVariantList& contacts, const QUrl& url, bool clearingFirst);
    void toggleConferenceStagingArea(bool drag, const QVariantList& contacts, const QUrl& url) {
        toggleConferenceStagingArea(drag, contacts, url, false);
    }
    void toggleConferenceStagingArea() { toggleConferenceStagingArea(false, {}, QUrl(), false); }
    bool isConferenceStagingAreaVisible() const;
    VQX3StagingAreaViewController* stagingAreaViewController() const { return m_stagingAreaViewController; }
    // The container's height when open in a bottom-bar state: 172 while a group is
    // made, else 140.
    static int stagingAreaHeightForState(VQX3StagingAreaState state) {
        return state == VQX3StagingAreaState::NewContactGroup ? 172 : 140;
    }
    int stagingAreaViewHeight() const;
    bool isStagingAreaAnimating() const;

    void hideStagingArea() override;
    VQX3StagingAreaState stagingAreaState() const override;
    QVariant selectedContactsGroup() const override;
    void clearSelectedGroup() override;
    void startAudioConferenceWithNumbers(const QStringList& numbers) override;
    void startVideoConferenceWithNumbers(const QStringList& numbers) override;
    // Adds a number from a link to the open area; an invalid link is told.
    void addNumberFromURL(const QUrl& url);

private:
    void makeStagingArea();
    void openStagingArea(bool drag, const QVariantList& contacts, const QUrl& url);
    void setStagingAreaHeight(int height);
    QGraphicsOpacityEffect* stagingAreaOpacity() const;
    void stopStagingAreaAnimation();

    Host& m_host;
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QPointer<VQX3StagingAreaViewController> m_stagingAreaViewController;
    QPointer<QAbstractAnimation> m_stagingAreaAnimation;
    bool m_stagingAreaOpening = false;
};
