#include "VQX3WhiteboardToolbarView.h"

#include "VQX3CollaborationZoomingToolsView.h"

#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

VQX3WhiteboardToolbarView::VQX3WhiteboardToolbarView(QWidget* parent) : VQX3CollaborationToolbarView(parent) {
    setObjectName(VQX3AutomationWhiteboardToolbarViewIdentifier);
    setCursor(Qt::ArrowCursor);
}

void VQX3WhiteboardToolbarView::layoutCompactMode() {
    // "H:|-8-[detach(24)]-8-[swap(24)]-(>=8)-[presenter]-8-[stop]-8-|"
    QHBoxLayout* row = resetRow();
    row->addWidget(detachButton());
    row->addWidget(swapButton());
    row->addStretch(1);
    row->addWidget(currentPresenterTextField());
    row->addWidget(stopSharingButton());
    for (QWidget* child :
         {static_cast<QWidget*>(detachButton()), static_cast<QWidget*>(swapButton()),
          static_cast<QWidget*>(currentPresenterTextField()), static_cast<QWidget*>(stopSharingButton())}) {
        child->show();
    }
}

void VQX3WhiteboardToolbarView::resizeEvent(QResizeEvent* event) {
    VQX3CollaborationToolbarView::resizeEvent(event);
    zoomingToolsView()->setInCompactMode(event->size().width() < CompactZoomWidth);
}
