#pragma once

#include "Sources/Toolkit/VQX3Popover.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Video/VQX3VerdakLayoutsTableViewController.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;
class QComboBox;
class QLabel;
class VQX3CallSession;
class VQX3HoverButton;

class VQX3ToggleButton;

inline const QString VQX3AutomationVerdakLayoutsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsViewControllerIdentifier");
inline const QString VQX3AutomationVerdakLayoutsContentViewIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsContentViewIdentifier");
inline const QString VQX3AutomationVerdakLayoutsSeparatorLineIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsSeparatorLineIdentifier");
inline const QString VQX3AutomationVerdakLayoutsViewCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsViewCloseButtonIdentifier");
inline const QString VQX3AutomationVerdakLayoutsViewMyVideoPopupIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsViewMyVideoPopupIdentifier");
inline const QString VQX3AutomationVerdakLayoutsTablePopoverIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsTablePopoverIdentifier");
inline const QString VQX3AutomationConferenceRosterAutomaticVerdakLayoutsButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterAutomaticVerdakLayoutsButtonIdentifier");
inline const QString VQX3AutomationConferenceRosterFixedVerdakLayoutsButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterFixedVerdakLayoutsButtonIdentifier");
inline const QString VQX3AutomationVerdakLayoutsViewVideoLayoutLabelIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsViewVideoLayoutLabelIdentifier");
inline const QString VQX3AutomationVerdakLayoutsViewMyVideoLabelIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsViewMyVideoLabelIdentifier");
inline const QString VQX3AutomationVerdakLayoutsViewDescriptionLabelIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsViewDescriptionLabelIdentifier");
inline const QString VQX3AutomationVerdakLayoutsViewShowNameBannersButtonIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsViewShowNameBannersButtonIdentifier");

// The layouts panel of a conference on a server that composes the picture itself:
// its automatic layout or a fixed one from the table, how the user's own video shows
// and whether names show on the video. Every choice goes to the conference; the panel
// follows the conference's notifications.
class VQX3VerdakLayoutsViewController : public QWidget, public VQX3VerdakLayoutsTableViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakLayoutsViewController");
    enum MyVideoItem : int { Mixed = 0, Separate = 1, MixedAndSeparate = 2, Hidden = 3 };
    static constexpr int ButtonsWidth = 122;
    static constexpr int ButtonsHeight = 100;
    // Empty space above the pictures of the Automatic and Fixed buttons.
    static constexpr double ImageTopMargin = 17.0;

    static constexpr int VerticalMargin = 10;
    static constexpr int HorizontalPadding = 19;
    static constexpr int ContainerWidth = 244;
    static constexpr int TopPadding = 18;
    static constexpr int BottomPadding = 21;
    static constexpr int DescriptionWidth = 218;

    // Where the panel's parts sit, top-left based: the content view in the panel, the
    // rest in the content view.
    struct PanelGeometry {
        QRect content, close, videoLayoutLabel, automaticButton, fixedButton, line, myVideoLabel, myVideoPopup,
            description, nameBanners;
        QSize panel;
    };
    static PanelGeometry panelGeometry(int labelAscent, int labelHeight, int popupHeight, int descriptionTextHeight,
                                       int bannersHeight);

    explicit VQX3VerdakLayoutsViewController(std::shared_ptr<VQX3CallSession> callSession, QWidget* parent = nullptr);
    ~VQX3VerdakLayoutsViewController() override;

    // The video component's layouts popover that shows this panel.
    VQX3Popover* ownPopover() const { return m_ownPopover; }
    void setOwnPopover(VQX3Popover* popover) { m_ownPopover = popover; }
    VQX3Popover* tableContainerPopover() const { return m_tablePopover; }
    VQX3VerdakLayoutsTableViewController* tableViewController() const { return m_table; }
    VQX3ToggleButton* automaticLayoutButton() const { return m_automatic; }
    VQX3ToggleButton* fixedLayoutButton() const { return m_fixed; }
    QComboBox* myVideoPopupButton() const { return m_myVideo; }
    VQX3ToggleButton* showNamesBannersButton() const { return m_nameBanners; }
    void viewWillAppear();
    void updateButtonStates();
    void updateMyVideoPopupMenu();
    void setVideoLayout(int layout);
    void videoLayoutSelected(int layout) override;
    void fixedLayoutButtonClicked();
    void automaticLayoutButtonClicked();
    void closeButtonClicked();
    void showNamesBannerButtonClicked();
    // The My Video items, in the menu's order.
    void mixedSelfViewSelected() { myVideoItemSelected(Mixed); }
    void separateSelfViewSelected() { myVideoItemSelected(Separate); }
    void mixedAndSeparateSelfViewSelected() { myVideoItemSelected(MixedAndSeparate); }
    void hiddenSelfViewSelected() { myVideoItemSelected(Hidden); }
    void myVideoItemSelected(int item);

private:
    // The constructor's steps, top to bottom: the title with the close button, the
    // automatic and fixed choices, the own-video choices with the name banners, the
    // layouts table's popover; then the controls' actions and the conference's changes.
    void buildHeader();
    void buildLayoutChoices();
    void buildMyVideoChoices();
    void layoutPanel();
    bool isOwnConference(const Notification& notification) const;
    void buildLayoutsTable();
    void connectControls();
    void observeConference();
    void closePopovers();

    std::shared_ptr<VQX3CallSession> m_callSession;
    QPointer<VQX3Popover> m_ownPopover;
    QPointer<VQX3Popover> m_tablePopover;
    VQX3VerdakLayoutsTableViewController* m_table = nullptr;
    VQX3ToggleButton* m_automatic = nullptr;
    VQX3ToggleButton* m_fixed = nullptr;
    VQX3HoverButton* m_close = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_videoLayoutLabel = nullptr;
    QLabel* m_myVideoLabel = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_separatorLine = nullptr;
    QComboBox* m_myVideo = nullptr;
    VQX3ToggleButton* m_nameBanners = nullptr;
    std::vector<ObserverToken> m_tokens;
};
