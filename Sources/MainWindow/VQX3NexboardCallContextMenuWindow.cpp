#include "VQX3NexboardCallContextMenuWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include <QFontMetricsF>
#include <QPointer>

namespace {
// The title first and the picture to its right, the two centred together in the button.
class ImageRightOfTitleCell final : public VQX3ButtonCell {
public:
    void placeImageAndTitle(const QRectF& frame, double, QRectF* imageRect, QRectF* titleRect,
                            Qt::Alignment* titleAlignment) const override {
        constexpr double Gap = 4;
        const double title = m_button ? QFontMetricsF(m_button->font()).horizontalAdvance(m_button->buttonTitle()) : 0;
        const QSizeF image = imageRect->size();
        const double content = title + (image.isEmpty() ? 0 : Gap + image.width());
        const double left = frame.left() + std::max(0.0, (frame.width() - content) / 2);
        *titleRect = QRectF(left, titleRect->top(), title + 1, titleRect->height());
        if (!image.isEmpty()) {
            *imageRect =
                QRectF(QPointF(left + title + Gap, frame.top() + (frame.height() - image.height()) / 2), image);
        }
        *titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    QPointer<VQX3HoverButton> m_button;
};
} // namespace

VQX3NexboardCallContextMenuWindow::VQX3NexboardCallContextMenuWindow(
    bool video, VQX3AlternateCallMethodMenuWindowDelegate* callDelegate)
    : VQX3Popover(), m_video(video), m_callDelegate(callDelegate) {
    setObjectName(VQX3AutomationNexboardCallContextMenuWindowIdentifier);
    setEdgeMask(9);
    setArrowHeight(0);
    setArrowWidth(0);
    setClosesWhenResignsKey(true);
    setClosesWhenOtherWindowsAcceptKey(true);
    setHasShadow(true);
    auto cell = std::make_shared<ImageRightOfTitleCell>();
    m_button = new VQX3HoverButton(cell, this);
    cell->m_button = m_button;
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
