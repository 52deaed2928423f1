#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3DetachableViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class VQX3CallSession;
class VQX3TileLayoutView;

// The video of a conference call as a component of its window: the remote video in
// tiles, and an overlay with the network quality, the swap and the detach controls.
class VQX3VideoComponentViewController : public VQX3DetachableViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VideoComponentViewController");
    enum class Mode : int { Detached = 0, Main = 1, Roster = 2 };

    explicit VQX3VideoComponentViewController(const std::shared_ptr<VQX3CallSession>& callSession);
    ~VQX3VideoComponentViewController() override;

    Mode videoComponentMode() const { return m_mode; }
    void setVideoComponentMode(Mode mode);
    bool canSwap() const { return m_canSwap; }
    void setCanSwap(bool canSwap);
    void setCanDetach(bool canDetach);
    QWidget* brandingView() const override;
    VQX3TileLayoutView* tileLayoutView() const { return m_tiles; }
    QLabel* networkIndicator() const { return m_networkIndicator; }
    QPushButton* swapButton() const { return m_swapButton; }
    QPushButton* detachButton() const { return m_detachButton; }
    // The tiles follow the call's remote video channels.
    void reloadTiles();
    void updateNetworkQuality();

private:
    void refreshButtons();

    std::weak_ptr<VQX3CallSession> m_callSession;
    qint64 m_callId = 0;
    Mode m_mode = Mode::Main;
    bool m_canSwap = false;
    QPointer<QWidget> m_root;
    VQX3TileLayoutView* m_tiles = nullptr;
    QLabel* m_networkIndicator = nullptr;
    QPushButton* m_swapButton = nullptr;
    QPushButton* m_detachButton = nullptr;
    std::vector<ObserverToken> m_tokens;
};
