#include "VQX3MSSLayoutsViewController.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Video/VQX3LayoutsPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QLabel* sectionLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    label->setPalette(palette);
    return label;
}

} // namespace

VQX3MSSLayoutsViewController::VQX3MSSLayoutsViewController(std::shared_ptr<VQX3CallSession> callSession,
                                                           VQX3AlertHandler& alerts, QWidget* parent)
    : QWidget(parent), m_callSession(std::move(callSession)), m_alerts(alerts) {
    setObjectName(VQX3AutomationMSSLayoutsViewControllerIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3MSSLayoutsLayoutSectionTitle", "Layout"));
    VQX3LayoutsPanel::applyPanelLook(this, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    column->addWidget(sectionLabel(this, VQX3AutomationMSSLayoutsLayoutTitleIdentifier,
                                   VQX3LocalizedString("VQX3MSSLayoutsLayoutSectionTitle", "Layout")));
    const QString countTitle =
        VQX3LocalizedString("VQX3MSSLayoutsNumberOfVideoStreamsTitle", "Number of video streams during call");
    column->addWidget(sectionLabel(this, VQX3AutomationMSSLayoutsChannelCountTitleIdentifier, countTitle));
    auto* row = new QHBoxLayout();
    m_channelCount = new QComboBox(this);
    m_channelCount->setObjectName(VQX3AutomationMSSLayoutsChannelCountPopUpIdentifier);
    m_channelCount->setAccessibleName(countTitle);
    m_channelCount->addItem(cocoaFormat(QStringLiteral("%u %@"), unsigned(MaximumChannelCount),
                                        VQX3LocalizedString("VQX3MSSMaxChannelTitleSuffix ", "(Maximum)")),
                            MaximumChannelCount);
    for (unsigned count : {3u, 2u, 1u}) {
        m_channelCount->addItem(cocoaFormat(QStringLiteral("%u"), count), int(count));
    }
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(VQX3AutomationMSSLayoutsChannelCountProgressIdentifier);
    m_progress->setRange(0, 1);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(40, 8);
    m_progress->hide();
    row->addWidget(m_channelCount, 1);
    row->addWidget(m_progress);
    column->addLayout(row);
    auto* line = new QWidget(this);
    line->setObjectName(VQX3AutomationMSSLayoutsLineIdentifier);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    line->setPalette(palette);
    column->addWidget(line);
    column->addWidget(sectionLabel(this, VQX3AutomationMSSLayoutsVideoOptionsTitleIdentifier,
                                   VQX3LocalizedString("VQX3MSSLayoutsVideoOptionsSectionTitle", "Video Options")));
    m_nameBanners =
        VQX3LayoutsPanel::checkToggle(this, VQX3AutomationMSSLayoutsShowNameBannersButtonIdentifier,
                                      VQX3LocalizedString("VQX3MSSLayoutsShowNameBannersTitle", "Show Name banners"));
    m_hideSelfView = VQX3LayoutsPanel::checkToggle(
        this, VQX3AutomationMSSLayoutsHideSelfViewButtonIdentifier,
        VQX3LocalizedString("VQX3QofLayoutsViewCameraPreviewButtonTitle", "Hide Self-View"));
    for (VQX3ToggleButton* toggle : {m_nameBanners, m_hideSelfView}) {
        toggle->setTitleBaselineOffset(2);
    }
    column->addWidget(m_nameBanners);
    column->addWidget(m_hideSelfView);
    connect(m_channelCount, &QComboBox::activated, this, &VQX3MSSLayoutsViewController::channelCountSelected);
    connect(m_nameBanners, &QAbstractButton::clicked, this, &VQX3MSSLayoutsViewController::nameBannersToggled);
    connect(m_hideSelfView, &QAbstractButton::clicked, this, &VQX3MSSLayoutsViewController::cameraPreviewToggled);
    viewWillAppear();
}

void VQX3MSSLayoutsViewController::viewWillAppear() {
    if (m_callSession) {
        m_nameBanners->setState(!m_callSession->participants().MSSConferenceNameBannersHidden());
        m_hideSelfView->setState(!m_callSession->media().cameraPreviewVisible());
    }
    const int stored = VQX3DeviceDefaults::lastMaxPreferredVideoChannelCount();
    const int index = m_channelCount->findData(stored);
    m_channelCount->setCurrentIndex(index >= 0 ? index : 0);
}

void VQX3MSSLayoutsViewController::viewDidAppear() { m_channelCount->setFocus(Qt::PopupFocusReason); }

void VQX3MSSLayoutsViewController::channelCountSelected(int index) {
    if (!m_callSession || index < 0) {
        return;
    }
    m_progress->setRange(0, 0);
    m_progress->show();
    m_channelCount->setEnabled(false);
    QPointer<VQX3MSSLayoutsViewController> guard(this);
    m_callSession->videoChannels().setMaxVideoChannelCount(m_channelCount->itemData(index).toInt(),
                                                           [guard](const std::optional<Error>& error) {
                                                               if (!guard) {
                                                                   return;
                                                               }
                                                               guard->m_progress->setRange(0, 1);
                                                               guard->m_progress->hide();
                                                               guard->m_channelCount->setEnabled(true);
                                                               if (error) {
                                                                   guard->m_alerts.handleError(*error);
                                                               }
                                                           });
}

void VQX3MSSLayoutsViewController::nameBannersToggled() {
    if (m_callSession) {
        m_callSession->participants().setMSSConferenceNameBannersHidden(!m_nameBanners->state());
    }
}

void VQX3MSSLayoutsViewController::cameraPreviewToggled() {
    if (m_callSession) {
        m_callSession->media().setCameraPreviewVisible(!m_hideSelfView->state());
    }
}
