#include "VQX3ReceiveLibrarySharingView.h"

#include "VQX3CollaborationToolbarView.h"
#include "VQX3CollaborationZoomingToolsView.h"
#include "VQX3LibrarySharingNotSupportedView.h"
#include "VQX3ScreenSharingDocumentView.h"

#include "Platform/VornuKexcore/Collaboration/KXScreenSharingView.h"

#include <QLayout>

VQX3ReceiveLibrarySharingView::VQX3ReceiveLibrarySharingView(VQX3SharingViewDelegate* delegate, QWidget* toolbarView,
                                                             const QString& presenterName, QWidget* parent)
    : VQX3SharingView(delegate, toolbarView, parent) {
    setObjectName(VQX3AutomationLibrarySharingViewIdentifier);
    if (auto* toolbar = qobject_cast<VQX3CollaborationToolbarView*>(toolbarView)) {
        toolbar->suppressItem(toolbar->currentPresenterTextField());
        toolbar->suppressItem(toolbar->stopSharingButton());
        toolbar->suppressItem(toolbar->zoomingToolsView());
        if (toolbar->remoteControlButton()) {
            toolbar->suppressItem(toolbar->remoteControlButton());
        }
    }
    m_textOverlayView = new VQX3LibrarySharingNotSupportedView(presenterName, this);
    // The library's picture is never drawn: its view gets no content sharing.
    m_sharingView = new VQX3ScreenSharingDocumentView(std::make_unique<KXScreenSharingView>(QRectF(0, 0, 800, 600)));
    m_sharingView->setDrawsContent(false);
    m_sharingView->setParent(this);
    setupSubviews();
    setupConstraints();
    // The panel takes the content's place below the slider row; a slide, when one is
    // chosen, takes the panel's.
    layout()->addWidget(m_textOverlayView);
    static_cast<QBoxLayout*>(layout())->setStretchFactor(m_textOverlayView, 1);
    contentModeDidChange();
}

void VQX3ReceiveLibrarySharingView::contentModeDidChange() {
    const bool slide = contentMode() == VQX3CollaborationContentMode::Slide;
    contentScrollView()->setVisible(slide);
    m_textOverlayView->setVisible(!slide);
}

VQX3MagnifiedDocumentView* VQX3ReceiveLibrarySharingView::sharingModeContentSubview() const { return m_sharingView; }
