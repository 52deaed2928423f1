#include "VQX3NexboardCallContextMenuWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

VQX3NexboardCallContextMenuWindow::VQX3NexboardCallContextMenuWindow(
    bool video, VQX3AlternateCallMethodMenuWindowDelegate* callDelegate)
    : VQX3Popover(), m_video(video), m_callDelegate(callDelegate) {
    setObjectName(VQX3AutomationNexboardCallContextMenuWindowIdentifier);
    setEdgeMask(9);
    setArrowHeight(0);
    setArrowWidth(0);
    setClosesWhenResignsKey(true);
    setClosesWhenOtherWindowsAcceptKey(true);
    m_button = new VQX3HoverButton(this);
    m_button->setObjectName(video ? VQX3AutomationNexboardCallUsingVideoButtonIdentifier
                                  : VQX3AutomationNexboardCallUsingAudioButtonIdentifier);
    m_button->resize(200, 50);
    m_button->setMinimumSize(200, 50);
    m_button->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_button->setNormalImage(VQX3ToolkitImages::imageNamed(video ? QStringLiteral("main_white_video_n")
                                                                 : QStringLiteral("main_white_voice_n")));
    m_button->setHoverImage(VQX3ToolkitImages::imageNamed(video ? QStringLiteral("main_orange_video_n")
                                                                : QStringLiteral("main_orange_voice_n")));
    m_button->setButtonTitle(video ? VQX3LocalizedString("VQX3NexboardCallUsingVideo", "Call using Video")
                                   : VQX3LocalizedString("VQX3NexboardCallUsingAudio", "Call using Audio"));
    m_button->setAccessibleName(m_button->buttonTitle());
    m_button->setFocusPolicy(Qt::StrongFocus);
    connect(m_button, &QAbstractButton::clicked, this, &VQX3NexboardCallContextMenuWindow::buttonClicked);
    setSubViewController(m_button);
    setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
}

void VQX3NexboardCallContextMenuWindow::buttonClicked() {
    if (m_callDelegate) {
        m_callDelegate->nexboardCallContextMenuWindowDidRequestCalling(this);
    }
    closePopover();
}
