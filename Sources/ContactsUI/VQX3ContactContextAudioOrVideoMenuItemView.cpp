/*
 * Builds a contact menu row with an audio and a video call button where the base row shows its
 * highlighted icon. Both buttons are visible only while the row is highlighted, and both run the
 * one click handler of the row's menu node. The video click differs in that it first sets
 * m_isVideoSelected and afterwards closes the window holding the row. Rows come from the menu item
 * view factory once the maker for their node type has been registered with the video gates.
 */
#include "VQX3ContactContextAudioOrVideoMenuItemView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include <QBoxLayout>
#include <QPointer>

VQX3ContactContextAudioOrVideoMenuItemView::VQX3ContactContextAudioOrVideoMenuItemView(
    std::shared_ptr<VQX3MenuNode> node, std::shared_ptr<VQX3VideoFeatureManager> videoGates)
    : VQX3ContactContextMenuItemView(std::move(node)) {
    // Must not be null: the gates are dereferenced below to enable the video button.
    Q_ASSERT(videoGates);
    // The call buttons take the highlighted icon's place.
    m_highlightedIconImageView->setImage(QImage());
    m_highlightedIconImageView->hide();
    // Taking the view out of the layout frees its space but does not delete it, so code that still
    // uses the pointer keeps working.
    layout()->removeWidget(m_highlightedIconImageView);

    const QColor orange = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    m_inactiveAudioImage = VQX3NSImageExtension::imageTintedWithColor(
        VQX3ToolkitImages::imageNamed(QStringLiteral("main_white_voice_n")), orange);
    m_activeAudioImage = VQX3ToolkitImages::imageNamed(QStringLiteral("main_orange_voice_n"));

    m_audioCallButton = new VQX3HoverButton(this);
    m_audioCallButton->setObjectName(VQX3AutomationContactContextAudioCallButtonIdentifier);
    // Normal and hover picture start out the same, so audio is marked as the default; later only
    // the normal one is swapped.
    m_audioCallButton->setNormalImage(m_activeAudioImage);
    m_audioCallButton->setHoverImage(m_activeAudioImage);
    m_audioCallButton->setAccessibleName(VQX3LocalizedString("VQX3NexboardCallUsingAudio", "Call using Audio"));
    connect(m_audioCallButton, &QAbstractButton::clicked, this,
            &VQX3ContactContextAudioOrVideoMenuItemView::audioCallButtonClicked);

    m_videoCallButton = new VQX3HoverButton(this);
    m_videoCallButton->setObjectName(VQX3AutomationContactContextVideoCallButtonIdentifier);
    m_videoCallButton->setNormalImage(VQX3NSImageExtension::imageTintedWithColor(
        VQX3ToolkitImages::imageNamed(QStringLiteral("main_white_video_n")), orange));
    m_videoCallButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("main_orange_video_n")));
    m_videoCallButton->setAccessibleName(VQX3LocalizedString("VQX3NexboardCallUsingVideo", "Call using Video"));
    // Read once, here: a row already built keeps this state if availability changes later.
    m_videoCallButton->setEnabled(videoGates->isVideoAvailable());
    connect(m_videoCallButton, &QAbstractButton::clicked, this,
            &VQX3ContactContextAudioOrVideoMenuItemView::videoCallButtonClicked);
    // The orange picture marks the method a click uses: the video one while the pointer
    // is over the video button.
    QPointer<VQX3ContactContextAudioOrVideoMenuItemView> guard(this);
    m_videoCallButton->setMouseEnteredCallback([guard] {
        if (guard) {
            guard->m_audioCallButton->setNormalImage(guard->m_inactiveAudioImage);
        }
    });
    m_videoCallButton->setMouseExitedCallback([guard] {
        if (guard) {
            guard->m_audioCallButton->setNormalImage(guard->m_activeAudioImage);
        }
    });

    // The cast is unchecked and relies on the base class having installed a QHBoxLayout. Audio is
    // added first, so it precedes video.
    auto* row = static_cast<QHBoxLayout*>(layout());
    for (VQX3HoverButton* button : {m_audioCallButton, m_videoCallButton}) {
        configureSizeConstraintsForButton(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    m_isVideoSelected = false;
    updateStateWithHighlightedState(false);
}

// The buttons are child widgets, destroyed only after this class's part of the object is gone;
// cutting the connections first keeps a late click from reaching it.
VQX3ContactContextAudioOrVideoMenuItemView::~VQX3ContactContextAudioOrVideoMenuItemView() {
    m_audioCallButton->disconnect(this);
    m_videoCallButton->disconnect(this);
}

void VQX3ContactContextAudioOrVideoMenuItemView::registerWithMenuItemViewFactory(
    std::shared_ptr<VQX3VideoFeatureManager> videoGates) {
    // The maker holds its own reference to the gates, so they live as long as it stays registered,
    // and its rows share them.
    VQX3MenuItemViewFactory::registerViewMaker(
        AudioOrVideoMenuNodeType, [videoGates](const std::shared_ptr<VQX3MenuNode>& node) {
            return new VQX3ContactContextAudioOrVideoMenuItemView(node, videoGates);
        });
}

void VQX3ContactContextAudioOrVideoMenuItemView::configureSizeConstraintsForButton(VQX3HoverButton* button) {
    button->setFixedSize(20, 20);
    // Hidden, its place kept: the columns of all rows stay in line.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
}

void VQX3ContactContextAudioOrVideoMenuItemView::updateStateWithHighlightedState(bool highlighted) {
    VQX3ContactContextMenuItemView::updateStateWithHighlightedState(highlighted);
    // Must follow the base call, which may show the icon again.
    m_highlightedIconImageView->hide();
    if (m_audioCallButton && m_videoCallButton) {
        m_audioCallButton->setVisible(highlighted);
        m_videoCallButton->setVisible(highlighted);
    }
}

// Without a handler the click does nothing; the window is not closed from here.
void VQX3ContactContextAudioOrVideoMenuItemView::audioCallButtonClicked() {
    if (const auto handler = m_menuItem->onClickHandler()) {
        handler(m_menuItem);
    }
}

void VQX3ContactContextAudioOrVideoMenuItemView::videoCallButtonClicked() {
    // Set before the handler runs, so that code called from it already sees the choice.
    m_isVideoSelected = true;
    // The handler may destroy this row, so the node and the window are held in locals and no
    // member is touched after the call.
    const auto node = m_menuItem;
    QPointer<QWidget> menuWindow = window();
    if (const auto handler = node->onClickHandler()) {
        handler(node);
    }
    // The guarded pointer is null if the handler already destroyed the window. For a row without a
    // parent, window() returns the row itself, which is left open.
    if (menuWindow && menuWindow != this) {
        menuWindow->close();
    }
}
