#pragma once

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class VQX3AlertHandler;
class VQX3CallSession;
class VQX3ToggleButton;

inline const QString VQX3AutomationMSSLayoutsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMSSLayoutsViewControllerIdentifier");
inline const QString VQX3AutomationMSSLayoutsChannelCountPopUpIdentifier =
    QStringLiteral("VQX3AutomationMSSLayoutsChannelCountPopUpIdentifier");
inline const QString VQX3AutomationMSSLayoutsChannelCountProgressIdentifier =
    QStringLiteral("VQX3AutomationMSSLayoutsChannelCountProgressIdentifier");
inline const QString VQX3AutomationMSSLayoutsLineIdentifier = QStringLiteral("VQX3AutomationMSSLayoutsLineIdentifier");
inline const QString VQX3AutomationMSSLayoutsLayoutTitleIdentifier =
    QStringLiteral("VQX3AutomationMSSLayoutsLayoutTitleIdentifier");
inline const QString VQX3AutomationMSSLayoutsChannelCountTitleIdentifier =
    QStringLiteral("VQX3AutomationMSSLayoutsChannelCountTitleIdentifier");
inline const QString VQX3AutomationMSSLayoutsVideoOptionsTitleIdentifier =
    QStringLiteral("VQX3AutomationMSSLayoutsVideoOptionsTitleIdentifier");
inline const QString VQX3AutomationMSSLayoutsShowNameBannersButtonIdentifier =
    QStringLiteral("VQX3AutomationMSSLayoutsShowNameBannersButtonIdentifier");
inline const QString VQX3AutomationMSSLayoutsHideSelfViewButtonIdentifier =
    QStringLiteral("VQX3AutomationMSSLayoutsHideSelfViewButtonIdentifier");

// The layouts panel of a call that receives several video streams: how many streams
// to receive (remembered for later calls), whether the name banners show on the tiles
// (remembered too) and whether the self-view is hidden (this call only).
class VQX3MSSLayoutsViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MSSLayoutsViewController");
    static constexpr int MaximumChannelCount = 4;

    // A change the call refuses is told through `alerts`.
    VQX3MSSLayoutsViewController(std::shared_ptr<VQX3CallSession> callSession, VQX3AlertHandler& alerts,
                                 QWidget* parent = nullptr);

    QComboBox* channelCountSelectionPopUp() const { return m_channelCount; }
    VQX3ToggleButton* showNameBannersToggleButton() const { return m_nameBanners; }
    VQX3ToggleButton* hideSelfViewToggleButton() const { return m_hideSelfView; }
    QProgressBar* channelCountChangeProgress() const { return m_progress; }
    // Reads the stored choices and the call's state again (each time it is shown).
    void viewWillAppear();
    // Once shown, the stream-count pop-up takes the keyboard.
    void viewDidAppear();
    void channelCountSelected(int index);
    void nameBannersToggled();
    void cameraPreviewToggled();

private:
    std::shared_ptr<VQX3CallSession> m_callSession;
    VQX3AlertHandler& m_alerts;
    QComboBox* m_channelCount = nullptr;
    VQX3ToggleButton* m_nameBanners = nullptr;
    VQX3ToggleButton* m_hideSelfView = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_reading = false;
};
