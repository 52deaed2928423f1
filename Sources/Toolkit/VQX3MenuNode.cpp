#include "VQX3MenuNode.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "VQX3MenuItemViews.h"

VQX3MenuNode::VQX3MenuNode(Values v)
    : m_title(std::move(v.title)), m_description(std::move(v.description)), m_identifier(std::move(v.identifier)),
      m_activeIconName(std::move(v.activeIconName)), m_disabledIconName(std::move(v.disabledIconName)),
      m_highlightedIconName(std::move(v.highlightedIconName)), m_thumbnailImage(std::move(v.thumbnailImage)),
      m_selectionImage(std::move(v.selectionImage)), m_onClickHandler(std::move(v.onClickHandler)), m_type(v.type),
      m_drawSeparator(v.drawSeparator), m_automationIdentifier(std::move(v.automationIdentifier)), m_enabled(v.enabled),
      m_representedFeatureEnabled(v.representedFeatureEnabled), m_callSession(std::move(v.callSession)) {}

std::shared_ptr<VQX3MenuNode> VQX3MenuNode::make(const QString& title, const QString& description,
                                                 ClickHandler handler) {
    Values values;
    values.title = title;
    values.description = description;
    values.onClickHandler = std::move(handler);
    return make(std::move(values));
}

VQX3MenuItemView* VQX3MenuNode::holderView() const { return m_holderView; }

void VQX3MenuNode::setHolderView(VQX3MenuItemView* view) { m_holderView = view; }

void VQX3MenuNode::setEnabled(bool enabled) {
    m_enabled = enabled;
    refreshRow();
}

void VQX3MenuNode::setRepresentedFeatureEnabled(bool enabled) {
    m_representedFeatureEnabled = enabled;
    refreshRow();
}

void VQX3MenuNode::refreshRow() {
    if (m_holderView) {
        m_holderView->updateStateWithHighlightedState(false);
    }
    if (m_identifier == RecordingFeatureIdentifier) {
        updateMenuItemHeight();
    }
}

void VQX3MenuNode::updateMenuItemHeight() {
    const auto& session = m_callSession;
    if (session && (session->pauseRecordingCapabilityAllowed() || session->resumeRecordingCapabilityAllowed())) {
        m_heightOfView = session->isConferenceRecordingPaused() ? 75 : 55;
    } else {
        m_heightOfView = 30;
    }
}

QString VQX3MenuNode::menuNodeWindowIdentifier() const {
    if (!m_holderView || !m_holderView->window()) {
        return QString();
    }
    return m_holderView->window()->objectName();
}

QString VQX3MenuNode::description() const {
    const QString inherited = QStringLiteral("<%1: 0x%2>").arg(ClassName).arg(quintptr(this), 0, 16);
    return cocoaFormat(QStringLiteral("%@ - title=%@, enabled=%d"), inherited, m_title, int(m_enabled));
}
