#include "VQX3ConferenceRosterParticipantListView.h"

#include "VQX3ConferenceRosterParticipantListHeaderView.h"
#include "VQX3ConferenceRosterParticipantTableView.h"
#include "VQX3RosterSupport.h"

#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Toolkit/VQX3Containers.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Draws the staging drop image where the pointer is, over the overlay's tint: a running
// drag's own picture cannot be swapped, so the roster shows it itself.
class DropImageView : public QWidget {
public:
    explicit DropImageView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        parent->installEventFilter(this);
    }
    void show(const QImage& image, const QPoint& at) {
        m_image = image;
        m_at = at;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        if (!m_image.isNull()) {
            QPainter painter(this);
            painter.drawImage(m_at - QPoint(m_image.width() / 2, m_image.height() / 2), m_image);
        }
    }

private:
    QImage m_image;
    QPoint m_at;
};

} // namespace

VQX3ConferenceRosterParticipantListView::VQX3ConferenceRosterParticipantListView(
    std::weak_ptr<VQX3ConferenceRosterParticipantListViewDelegate> delegate, QWidget* parent)
    : QWidget(parent), m_delegate(std::move(delegate)) {
    m_headerView = new VQX3ConferenceRosterParticipantListHeaderView(this);
    m_headerView->setDelegate(m_delegate);
    m_contentWrapperView = new QWidget(this);
    m_contentWrapperView->setMinimumHeight(50);
    m_tableView = new VQX3ConferenceRosterParticipantTableView(m_contentWrapperView);
    auto* wrapper = new QVBoxLayout(m_contentWrapperView);
    wrapper->setContentsMargins(0, 0, 0, 0);
    wrapper->addWidget(m_tableView);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_headerView);
    column->addWidget(m_contentWrapperView, 1);
    // Over the whole wrapper, and seen only while an acceptable drop is over the roster.
    m_overlay = VQX3OverlayView::addOverlayToView(m_contentWrapperView);
    m_overlay->setObjectName(VQX3AutomationConferenceRosterDropOverlayIdentifier);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->hide();
    m_dropImageView = new DropImageView(m_overlay);
    m_dropImageView->setGeometry(m_overlay->rect());
    setAcceptDrops(true);
}

bool VQX3ConferenceRosterParticipantListView::isOverlayShown() const { return !m_overlay->isHidden(); }

void VQX3ConferenceRosterParticipantListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3RosterSupport::color("VQX3White"));
}

void VQX3ConferenceRosterParticipantListView::dragEnterEvent(QDragEnterEvent* event) {
    auto delegate = m_delegate.lock();
    const QMimeData* data = event->mimeData();
    if (!data->hasFormat(VQX3DraggedContactsPasteboardType) || !delegate ||
        !delegate->callAcceptsDropWithDraggingInfo(data)) {
        // Refused: the platform shows its operation-not-allowed pointer.
        endDrop();
        event->ignore();
        return;
    }
    m_stagingDropImage = data->hasFormat(VQX3StagingAreaDropImagePasteboardType)
                             ? QImage::fromData(data->data(VQX3StagingAreaDropImagePasteboardType))
                             : QImage();
    m_overlay->show();
    m_overlay->raise();
    showDropImageAt(event->position().toPoint());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VQX3ConferenceRosterParticipantListView::dragMoveEvent(QDragMoveEvent* event) {
    showDropImageAt(event->position().toPoint());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VQX3ConferenceRosterParticipantListView::dragLeaveEvent(QDragLeaveEvent* event) {
    endDrop();
    QWidget::dragLeaveEvent(event);
}

void VQX3ConferenceRosterParticipantListView::dropEvent(QDropEvent* event) {
    endDrop();
    auto delegate = m_delegate.lock();
    if (delegate && delegate->callAcceptsDropWithDraggingInfo(event->mimeData()) &&
        delegate->performDragOperation(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void VQX3ConferenceRosterParticipantListView::showDropImageAt(const QPoint& point) {
    static_cast<DropImageView*>(m_dropImageView)->show(m_stagingDropImage, m_overlay->mapFrom(this, point));
}

void VQX3ConferenceRosterParticipantListView::endDrop() {
    m_stagingDropImage = QImage();
    static_cast<DropImageView*>(m_dropImageView)->show(QImage(), QPoint());
    m_overlay->hide();
}
