/*
 * Shows a contacts provider as a list and turns clicks, keys, right clicks and drags into calls on
 * that provider or into signals. The view itself changes no contacts: it finds the row and its
 * kind, and handlers pass what they do not take to the base class or ignore it. setProvider ties
 * the view to the model's signals, which steer the spinner timer, the way rows are laid out and
 * the row painted as having its menu open. Calls dragged over contact rows are marked by an
 * overlay, whose row, opacity and target are shared by the drag handlers, the fade and paintEvent.
 * Lists of kind 1 also take dragged contacts.
 */
#include "VQX3ContactListTableView.h"

#include "VQX3ContactListRowDelegate.h"
#include "VQX3ContactsTableViewBaseDataProvider.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Toolkit/VQX3Tables.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace {

using Kind = VQX3ContactListRow::Kind;

Kind kindAt(const QModelIndex& index) {
    return Kind(index.data(VQX3ContactsTableViewBaseDataProvider::KindRole).toInt());
}

// Validity comes first, because an index without a model would still read as some kind.
bool isContactRow(const QModelIndex& index) {
    return index.isValid() && (kindAt(index) == Kind::Contact || kindAt(index) == Kind::GroupMember);
}

} // namespace

VQX3ContactListTableView::VQX3ContactListTableView(int kind, std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                                                   std::shared_ptr<VQX3VideoFeatureManager> videoGates, QWidget* parent)
    : VQX3RowListView(parent), m_kind(kind) {
    setObjectName(AutomationIdentifier);
    setAccessibleName(kind == 1 ? QStringLiteral("Favorites") : QStringLiteral("Contacts"));
    // The gates are moved on to the delegate, which requires both to be non-null and hands them to
    // the row views it makes.
    setRowDelegate(new VQX3ContactListRowDelegate(std::move(audioGates), std::move(videoGates), this));
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The line between rows marks where a dragged contact would land, which only kind 1 accepts. A
    // dragged call goes onto a row and has the overlay instead.
    setDropIndicatorShown(kind == 1);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(colours);
}

void VQX3ContactListTableView::setProvider(VQX3ContactsTableViewBaseDataProvider* provider) {
    // Set before the model, since overrides such as doItemsLayout read it and may run as soon as
    // the model changes.
    m_provider = provider;
    setModel(provider);
    if (provider) {
        connect(provider, &VQX3ContactsTableViewBaseDataProvider::scrollingEnabledChanged, this, [this](bool enabled) {
            setVerticalScrollBarPolicy(enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            verticalScrollBar()->setEnabled(enabled);
            // When scrolling is turned off, the row of the open context menu goes to the delegate,
            // which paints it as hovered. When it is turned on again, -1 clears that.
            if (auto* delegate = qobject_cast<VQX3ContactListRowDelegate*>(rowDelegate())) {
                delegate->setMenuRow(enabled || !m_provider ? -1 : m_provider->contextMenuRow());
            }
            // Setting the menu row does not repaint anything, so the rows are redrawn here.
            viewport()->update();
        });
        // A search section's spinner turns while its search runs.
        if (!m_spinnerTimer) {
            m_spinnerTimer = new QTimer(this);
            // About 16 repaints a second. The delegate takes the spinner's angle from a clock, so
            // a late tick makes the ring jump further, some 22 degrees for each 60 ms, but not
            // turn slower.
            m_spinnerTimer->setInterval(60);
            connect(m_spinnerTimer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
        }
        const auto followSpinners = [this] {
            bool searching = false;
            // Only search results have headers, and they open the list.
            const bool results =
                m_provider && m_provider->rowCount() > 0 && kindAt(m_provider->index(0)) == Kind::SearchHeader;
            // A list that does not open with a search header costs one look at its first row and
            // no walk. In search results the walk ends at the first section still loading, as one
            // is enough to keep the timer running.
            for (int row = 0; results && row < m_provider->rowCount() && !searching; ++row) {
                const QModelIndex index = m_provider->index(row);
                searching = kindAt(index) == Kind::SearchHeader &&
                            index.data(VQX3ContactsTableViewBaseDataProvider::LoadingRole).toBool();
            }
            searching ? m_spinnerTimer->start() : m_spinnerTimer->stop();
        };
        connect(provider, &QAbstractItemModel::modelReset, this, followSpinners);
        connect(provider, &QAbstractItemModel::dataChanged, this, followSpinners);
        // The model may already hold rows, for which no signal will come.
        followSpinners();
        // The rows are placed in one pass: each row's size comes from its record, not
        // its look, so 100,000 of them take a few milliseconds, where a batched layout
        // showed nothing until its last batch was in (a batch per turn of the event loop,
        // each laying out the scroll bars again). Rows all of one height (the plain
        // list) are placed without asking each its size.
        const auto followHeights = [this] {
            // With uniform sizes the list view asks one row for its size and uses that for all, so
            // this may only be on while every row really has the same height. It is therefore
            // settled again after each change of the rows.
            setUniformItemSizes(!m_provider || m_provider->rowsAllOneHeight());
            setLayoutMode(QListView::SinglePass);
        };
        connect(provider, &QAbstractItemModel::modelReset, this, followHeights);
        connect(provider, &QAbstractItemModel::rowsInserted, this, followHeights);
        connect(provider, &QAbstractItemModel::rowsRemoved, this, followHeights);
        connect(provider, &QAbstractItemModel::layoutChanged, this, followHeights);
        followHeights();
        connect(provider, &VQX3ContactsTableViewBaseDataProvider::rowShouldScrollToTop, this, [this](int row) {
            if (m_provider) {
                scrollTo(m_provider->index(row), QAbstractItemView::PositionAtTop);
            }
        });
    }
}

// A layout asks the size of many rows, each through the delegate and the provider. The font size
// they depend on is read once here, lent to the provider for the length of the pass and withdrawn
// afterwards, so that it does not outlast a change of the font.
void VQX3ContactListTableView::doItemsLayout() {
    if (m_provider) {
        m_provider->setLayoutFontPixelSize(VQX3FontExtension::applicationFontPixelSize());
    }
    VQX3RowListView::doItemsLayout();
    if (m_provider) {
        m_provider->setLayoutFontPixelSize(std::nullopt);
    }
}

bool VQX3ContactListTableView::isSpinnerTurning() const { return m_spinnerTimer && m_spinnerTimer->isActive(); }

// Shared by mouse and keyboard. True means the press is used up and the caller must not pass it
// on. Opening or closing is left to whoever receives the signal. Contact rows return false and so
// keep the base class's handling.
bool VQX3ContactListTableView::activateRow(const QModelIndex& index) {
    if (!index.isValid()) {
        return false;
    }
    switch (kindAt(index)) {
    case Kind::SectionHeader:
        emit sectionHeaderActivated(index.data(VQX3ContactsTableViewBaseDataProvider::SectionRole).toInt());
        return true;
    case Kind::Group:
        emit groupRowActivated(index.row());
        return true;
    default:
        return false;
    }
}

void VQX3ContactListTableView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press taken here never reaches the base class, so clicking a header or a group neither
    // selects it nor begins a drag.
    if (event->button() == Qt::LeftButton && activateRow(index)) {
        event->accept();
        return;
    }
    VQX3RowListView::mousePressEvent(event);
}

void VQX3ContactListTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Other rows and buttons go on to the base class.
    if (event->button() == Qt::LeftButton && isContactRow(index) && m_provider) {
        m_provider->openDetailsForContactAtRow(index.row());
        // An invalid index stands for no hovered row, so the row lets go of its hovered state once
        // the details are opened.
        setHoveredIndex({});
        event->accept();
        return;
    }
    VQX3RowListView::mouseDoubleClickEvent(event);
}

void VQX3ContactListTableView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_provider) {
        if (isContactRow(index)) {
            QList<int> rows;
            for (const QModelIndex& selected : selectionModel()->selectedRows()) {
                rows << selected.row();
            }
            // Selected rows come in the order of the selection, not of the list. Picking row 7 and
            // then row 3 still hands over 3, 7.
            std::sort(rows.begin(), rows.end());
            if (rows.isEmpty()) {
                // The current row can be unselected, for instance after the selection was cleared,
                // and then it stands alone.
                rows << index.row();
            }
            // The provider answers whether it took the choice. If it did not, Return opens the
            // details of the current row only, however many are selected.
            if (!m_provider->chooseContactsAtRows(rows)) {
                m_provider->openDetailsForContactAtRow(index.row());
            }
            return;
        }
        if (activateRow(index)) {
            return;
        }
    }
    // Space only works on section headers and groups. On a contact row activateRow returns false
    // and the key keeps its usual meaning in the base class.
    if (event->key() == Qt::Key_Space && activateRow(index)) {
        return;
    }
    VQX3RowListView::keyPressEvent(event);
}

// Decides whether a right click may open a menu and, if so, brings the view's window to the front
// first. A null view is refused like a window that is ignoring right clicks.
bool VQX3ContactListTableView::takeRightClick(QWidget* view) {
    QWidget* shown = view ? view->window() : nullptr;
    // While the window asks a question about its rows, their right clicks wait.
    if (!shown || VQX3NSWindowExtension::ignoresRightClick(shown)) {
        return false;
    }
    shown->raise();
    shown->activateWindow();
    return true;
}

void VQX3ContactListTableView::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for from the keyboard has no meaningful pointer position, so it goes to the
    // current row.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if ((isContactRow(index) || (index.isValid() && kindAt(index) == Kind::Group)) && !takeRightClick(this)) {
        // Accepted although nothing opens, so that the event does not travel on to a parent widget
        // that might show a menu of its own.
        event->accept();
        return;
    }
    if (index.isValid() && kindAt(index) == Kind::Group) {
        // A right click on a group opens or closes its menu, as its more button does.
        QWidget* anchor =
            hoverView() && hoverView()->index() == index ? static_cast<QWidget*>(hoverView()) : viewport();
        emit groupMenuRequested(index, anchor);
        event->accept();
        return;
    }
    if (isContactRow(index) && m_provider) {
        // The menu goes by the row: the row's own view while it is under the pointer.
        if (hoverView() && hoverView()->index() == index) {
            m_provider->openContextMenuForContactAtRow(index.row(), VQX3ContactContextMenuTypeFull, hoverView());
        } else {
            // The viewport covers all rows, so the row's rectangle is passed along to tell the
            // provider where the menu belongs. A hover view marks the place by itself.
            m_provider->openContextMenuForContactAtRow(index.row(), VQX3ContactContextMenuTypeFull, viewport(),
                                                       visualRect(index));
        }
        event->accept();
        return;
    }
    VQX3RowListView::contextMenuEvent(event);
}

void VQX3ContactListTableView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Without acceptance here Qt sends no move events for the drag. The row under the pointer is
    // not looked at yet: dragMoveEvent decides that again at each step.
    if (data->hasFormat(VQX3ContactsTableViewBaseDataProvider::CallIdPasteboardType) ||
        (m_kind == 1 && data->hasFormat(VQX3DraggedContactsPasteboardType))) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void VQX3ContactListTableView::dragMoveEvent(QDragMoveEvent* event) {
    const QMimeData* data = event->mimeData();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (data->hasFormat(VQX3ContactsTableViewBaseDataProvider::CallIdPasteboardType)) {
        // A call goes onto a contact row, which shows the drop overlay while it is over it.
        if (isContactRow(index)) {
            showCallDropOverlay(index.row());
            // The action is set first and then taken with accept(), which keeps it.
            // acceptProposedAction would put the proposed one back.
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            hideCallDropOverlay();
            event->ignore();
        }
        return;
    }
    if (m_kind == 1 && data->hasFormat(VQX3DraggedContactsPasteboardType)) {
        // The base class looks after the drop indicator and scrolling at the edges, but it may
        // also refuse the position. Action and acceptance are therefore set after it, and its
        // answer is overruled.
        VQX3RowListView::dragMoveEvent(event);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->ignore();
}

void VQX3ContactListTableView::dragLeaveEvent(QDragLeaveEvent* event) {
    hideCallDropOverlay();
    VQX3RowListView::dragLeaveEvent(event);
}

void VQX3ContactListTableView::showCallDropOverlay(int row) {
    if (m_overlayFade) {
        // A fade still running would lower the opacity again at its next step, right after it is
        // set to full below.
        m_overlayFade->stop();
    }
    if (m_callDropRow != row) {
        viewport()->update();
    }
    m_callDropRow = row;
    // The target tells a shown overlay from one that is fading out, which the opacity alone cannot
    // do in the middle of a fade.
    m_overlayOpacity = m_overlayTarget = 1.0;
    viewport()->update();
}

void VQX3ContactListTableView::hideCallDropOverlay() {
    // Called at every move away from contact rows, so a fade already under way must be left alone.
    // Starting it anew each time would keep it from ending.
    if (m_callDropRow < 0 || m_overlayTarget == 0) {
        return;
    }
    m_overlayTarget = 0;
    if (!m_overlayFade) {
        m_overlayFade = new QVariantAnimation(this);
        m_overlayFade->setDuration(500);
        connect(m_overlayFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_overlayOpacity = value.toDouble();
            viewport()->update();
        });
        connect(m_overlayFade, &QVariantAnimation::finished, this, [this] {
            // The row is kept until the fade is over, because paintEvent still draws the overlay
            // there. If the overlay has been asked for again in the meantime, the target is 1 and
            // the row stays.
            if (m_overlayTarget == 0) {
                m_callDropRow = -1;
                m_overlayOpacity = 0;
                viewport()->update();
            }
        });
    }
    // Starts from the opacity of the moment, so there is no jump. From 1.0 the overlay is at 0.5
    // after 250 of the 500 ms.
    m_overlayFade->setStartValue(m_overlayOpacity);
    m_overlayFade->setEndValue(0.0);
    m_overlayFade->start();
}

void VQX3ContactListTableView::paintEvent(QPaintEvent* event) {
    // The rows go first, as the overlay is translucent and has to lie on top of them.
    VQX3RowListView::paintEvent(event);
    if (m_callDropRow < 0 || m_overlayOpacity <= 0 || !m_provider) {
        return;
    }
    // The drop overlay: the theme's blue border over a translucent blue.
    const QRect row = visualRect(m_provider->index(m_callDropRow));
    QPainter painter(viewport());
    painter.setOpacity(m_overlayOpacity);
    QColor blue = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
    QColor fill = blue;
    // The painter's opacity multiplies with this: halfway through the fade the fill is at 0.15.
    fill.setAlphaF(0.3f);
    painter.fillRect(row, fill);
    painter.setPen(QPen(blue, 2));
    // A pen 2 wide covers one pixel on either side of its line, so the outline is moved in by 1 to
    // keep the border within the row.
    painter.drawRect(QRectF(row).adjusted(1, 1, -1, -1));
}

void VQX3ContactListTableView::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(VQX3ContactsTableViewBaseDataProvider::CallIdPasteboardType)) {
        // The overlay goes whether or not the call is taken, since no leave event follows a drop.
        hideCallDropOverlay();
        const QModelIndex index = indexAt(event->position().toPoint());
        // Only a drag that started in this program carries a call of ours.
        const bool taken = m_provider && isContactRow(index) &&
                           m_provider->transferDroppedCall(data, event->source() != nullptr, index.row());
        // Ignoring the event tells the drag's source that the call was not taken.
        taken ? event->acceptProposedAction() : event->ignore();
        return;
    }
    if (m_kind == 1 && data->hasFormat(VQX3DraggedContactsPasteboardType) && m_provider) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // The number is a place between rows, from 0 to the row count. A drop on the empty space
        // below the rows goes to the end.
        int row = index.isValid() ? index.row() : m_provider->rowCount();
        // Below the middle of a row drops after it.
        if (index.isValid() && event->position().y() > visualRect(index).center().y()) {
            // For row 3 covering 114 to 151 the middle is 132, so a drop at 120 gives 3 and one at
            // 140 gives 4.
            row = index.row() + 1;
        }
        m_provider->acceptDrop(row);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void VQX3ContactListTableView::startDrag(Qt::DropActions) {
    // The badge of the dragged contacts (avatar and name) follows the pointer.
    const QModelIndexList indexes = selectedIndexes();
    if (QMimeData* data = indexes.isEmpty() || !model() ? nullptr : model()->mimeData(indexes)) {
        auto* drag = new QDrag(this);
        // The drag takes ownership of the data, so it is not deleted here.
        drag->setMimeData(data);
        // The badge is read from the dragged contacts' own format. If that holds no readable
        // picture, the drag goes without a badge.
        const QImage badge = QImage::fromData(data->data(VQX3DraggedContactsPasteboardType));
        if (!badge.isNull()) {
            drag->setPixmap(QPixmap::fromImage(badge));
            // At its own size, its middle level with the middle of the row it left.
            const QRect frame = visualRect(indexes.first());
            const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
            drag->setHotSpot(dragImageHotSpot(frame, pointer, badge.size()));
        }
        // The pointer is hidden while contacts are dragged: the badge is the pointer. Over
        // a place that refuses them the not-allowed pointer shows instead.
        VQX3RunningDrag::hidePointerWhereTaken(drag);
        VQX3Log::debug("[%@] Table view %p dragging session %p will begin at point %fx%f for %ld row view(s). { "
                       "Called from: %@ }",
                       VQX3ContactsTableViewBaseDataProvider::ClassName, static_cast<const void*>(this),
                       static_cast<const void*>(drag), QCursor::pos().x(), QCursor::pos().y(), qint64(indexes.size()),
                       m_provider ? m_provider->description() : QString());
        // Rows go as a copy within the application, as the toolkit's drag-and-drop table sends them.
        const Qt::DropAction operation = VQX3DragAndDropTableView::execRowDrag(drag);
        // The drag has ended, dropped or not.
        if (m_provider) {
            // By now a drop onto this same view has already passed through dropEvent, so rows may
            // have moved. The provider gets the resulting action along with the place where the
            // pointer ended.
            m_provider->draggingSessionEnded(this, drag, QCursor::pos(), operation);
        }
    } else if (m_provider) {
        // With no selection or no data there is no drag, but the provider is still told that the
        // session is over.
        m_provider->draggingSessionEnded(this);
    }
    // Done with or without a drag. The change comes back through selectionChanged, so the provider
    // hears of the empty selection too.
    clearSelection();
}

QPoint VQX3ContactListTableView::dragImageHotSpot(const QRect& rowFrame, const QPoint& pointer, const QSize& image) {
    // The image's top lies (row height - image height) / 2 below the row's top; the
    // pointer keeps its place over the image. Horizontally the image starts at the
    // pointer less half its width.
    const int imageTop = rowFrame.y() + (rowFrame.height() - image.height()) / 2;
    // For a row at 100 that is 38 high, an image of 60 by 30 and the pointer at 120, the image's
    // top is 104 and the hot spot is (30, 16). An image taller than the row starts above it: at a
    // height of 50 its top is 94.
    return QPoint(image.width() / 2, pointer.y() - imageTop);
}

void VQX3ContactListTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // The base class goes first, so that the view has dealt with the change when the provider
    // looks at it. The provider is given the view and not the difference, and can read the whole
    // selection from it.
    VQX3RowListView::selectionChanged(selected, deselected);
    if (m_provider) {
        m_provider->selectionDidChange(this);
    }
}
