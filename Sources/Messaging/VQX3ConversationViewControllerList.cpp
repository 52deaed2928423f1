// The message table of the conversation pane: where it is scrolled to, when older or
// newer pages are asked for and the new-message banner. What is in view and the
// reading of it is a part of its own.

#include "VQX3ConversationViewController.h"

#include "VQX3AddedParticipantsMenuController.h"
#include "VQX3EmojiPopovers.h"
#include "VQX3MessageListView.h"
#include "VQX3MessageAttachmentController.h"
#include "VQX3QIBSendMessageErrorMenuController.h"
#include "VQX3QIBMessageRowDelegate.h"
#include "VQX3QIBMessagesDataProvider.h"
#include "VQX3QIBMessagingManager.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ProgressIndicator.h"
#include "Sources/Toolkit/VQX3TextViews.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolTip>

#include <cmath>

namespace {
// Tells the pane when the table's viewport changes size: heights follow the width.
class ViewportWatcher : public QObject {
public:
    // The filter is a child of the object passed as parent, which deletes it; buildTable passes
    // the table, so the callback goes away with the list.
    ViewportWatcher(QObject* parent, std::function<void()> resized) : QObject(parent), m_resized(std::move(resized)) {}

protected:
    // Resizes are only observed. The base class lets the event through, so the list still lays
    // itself out for the new size.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && m_resized) {
            m_resized();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

// Hands the pointer's moves over the table to the pane, tells it when the pointer
// leaves, and keeps the wheel from scrolling while scrolling is off.
class PointerWatcher : public QObject {
public:
    PointerWatcher(QObject* parent, std::function<void(const QPoint&)> moved, std::function<bool()> scrolls)
        : QObject(parent), m_moved(std::move(moved)), m_scrolls(std::move(scrolls)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
            m_moved(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            // A point left of and above the viewport lies over no row, so pointerMovedInTable
            // takes its path for "nothing under the pointer" and clears the hover state.
            m_moved(QPoint(-1, -1));
            break;
        case QEvent::Wheel:
            // Returning true ends the event here, before the list can scroll. The question is put
            // anew for each wheel event, so scrolling comes back as soon as the callback allows
            // it.
            if (!m_scrolls()) {
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QPoint&)> m_moved;
    std::function<bool()> m_scrolls;
};

// Keeps where the last left click on the table was let go: the row acts by the part
// it landed on.
class ClickWatcher : public QObject {
public:
    using QObject::QObject;
    // The point is in viewport coordinates, like the rectangles from visualRect. It is (-1, -1)
    // until a button has been released over the table.
    QPoint lastRelease() const { return m_lastRelease; }

protected:
    // The release passes through here before the list handles it and emits clicked, so the click
    // handler in buildTable already reads the new point. The release of another button is recorded
    // too.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_lastRelease = static_cast<QMouseEvent*>(event)->position().toPoint();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPoint m_lastRelease{-1, -1};
};

// A drag over a message's text selects it: the text is taken into a copy text view laid
// over the bubble, which keeps the selection (and copies it as plain text) until it
// loses the keyboard. A click stays the row's own: its links and its menus.
class MessageTextSelector : public QObject {
public:
    // The table must already have its model, because the connections below are made to that model
    // object. The copy view sits at fixed viewport coordinates, so a scroll or a change of rows
    // would leave it over the wrong text; each of these signals therefore takes it away.
    MessageTextSelector(QListView* table, VQX3QIBMessageRowDelegate* delegate)
        : QObject(table), m_table(table), m_delegate(delegate) {
        QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { end(); });
        QObject::connect(table->model(), &QAbstractItemModel::modelReset, this, [this] { end(); });
        QObject::connect(table->model(), &QAbstractItemModel::layoutChanged, this, [this] { end(); });
        QObject::connect(table->model(), &QAbstractItemModel::rowsInserted, this, [this] { end(); });
        QObject::connect(table->model(), &QAbstractItemModel::rowsRemoved, this, [this] { end(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter is installed on two objects: the table's viewport, whose mouse events drive
        // the drag, and the copy view itself, watched just for the loss of keyboard focus.
        if (watched == m_view) {
            if (event->type() == QEvent::FocusOut) {
                end();
            }
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A new press drops the earlier selection and disarms the drag. The drag is armed
            // again below if the left button went down inside a message's text, so dragging from
            // empty space selects nothing.
            end();
            m_pressed = QPoint(-1, -1);
            const QPoint at = mouse->position().toPoint();
            const QModelIndex index = m_table->indexAt(at);
            if (mouse->button() == Qt::LeftButton && index.isValid()) {
                // Text, font, colour and rectangle are taken at the press, while the row is known;
                // begin() uses these copies later without asking the model again.
                m_text = m_delegate->messageText(m_table->visualRect(index), index);
                if (m_text.rect.contains(at)) {
                    m_pressed = at;
                    m_body = index.data(VQX3QIBMessagesDataProvider::BodyRole).toString();
                }
            }
            break;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A negative x in m_pressed means that no drag is armed, for example after a press
            // beside the text.
            if (!(mouse->buttons() & Qt::LeftButton) || m_pressed.x() < 0) {
                break;
            }
            const QPoint at = mouse->position().toPoint();
            if (!m_view) {
                // Small jitters stay a click. With a drag distance of 10, a press at (50, 20) and
                // a move to (54, 25) give 4 + 5 = 9 and nothing happens; a move to (55, 25) gives
                // 10 and the copy view appears.
                if ((at - m_pressed).manhattanLength() < QApplication::startDragDistance()) {
                    break;
                }
                begin();
            }
            select(at);
            // The list must not see a move that extends the selection, or it would treat it as a
            // drag of its own.
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Without a copy view the press never became a drag, so the release falls through to
            // the list and counts as a click.
            if (m_view && m_pressed.x() >= 0) {
                m_pressed = QPoint(-1, -1);
                // The view needs the keyboard for copying, and it must hold the focus for a later
                // FocusOut to reach this filter and close it.
                m_view->setFocus(Qt::MouseFocusReason);
                return true; // a selection is no click on the row
            }
            m_pressed = QPoint(-1, -1);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The copy view is a child of the viewport, so it shares the coordinates of m_text.rect. The
    // viewport received the press, and Qt keeps sending it the moves until the release, even with
    // the new view lying under the pointer.
    void begin() {
        m_view = new VQX3CopyTextView(m_table->viewport());
        m_view->setObjectName(VQX3ConversationViewController::MessageTextViewIdentifier);
        m_view->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageText", "Message text"));
        m_view->setFrameShape(QFrame::NoFrame);
        // Frame, scroll bars and document margin are all removed so that nothing takes space from
        // the text rectangle; otherwise the lines would wrap differently or sit off the drawn
        // ones.
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_view->document()->setDocumentMargin(0);
        m_view->setFont(m_text.font);
        QPalette palette = m_view->palette();
        palette.setColor(QPalette::Base, m_text.fill);
        palette.setColor(QPalette::Text, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black")));
        m_view->setPalette(palette);
        // One character replaces one character, so a position in the view is also the position in
        // m_body. The copy is changed, not m_body.
        m_view->setPlainText(QString(m_body).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        m_view->setGeometry(m_text.rect.toAlignedRect());
        // This installs the filter on the view itself; the first branch of eventFilter depends on
        // it.
        m_view->installEventFilter(this);
        m_view->show();
    }
    // The anchor is worked out from the press point each time and the other end from the current
    // point. The selection can therefore shrink, grow or turn backwards past the start during one
    // drag.
    void select(const QPoint& at) {
        QWidget* area = m_view->viewport();
        QTextCursor cursor = m_view->cursorForPosition(area->mapFrom(m_table->viewport(), m_pressed));
        cursor.setPosition(m_view->cursorForPosition(area->mapFrom(m_table->viewport(), at)).position(),
                           QTextCursor::KeepAnchor);
        m_view->setTextCursor(cursor);
    }
    // Calling this with no copy view open does nothing, so the signals and events above may call
    // it freely. The filter comes off before hide(), because hiding a focused view sends FocusOut
    // and would enter end() again. The deletion is deferred, since the call may come from within
    // the view's own event.
    void end() {
        if (m_view) {
            m_view->removeEventFilter(this);
            m_view->hide();
            m_view->deleteLater();
            m_view = nullptr;
        }
    }

    QListView* m_table;
    VQX3QIBMessageRowDelegate* m_delegate;
    // The viewport owns the view and may delete it first; the guarded pointer then reads as null.
    QPointer<VQX3CopyTextView> m_view;
    VQX3QIBMessageRowDelegate::MessageText m_text;
    QString m_body;
    // Where the armed drag began, in viewport coordinates; a negative x means none is armed.
    QPoint m_pressed{-1, -1};
};

// The message list: the newest message at the bottom, also while the messages do not
// fill the view (the free space is above them).
class BottomAnchoredListView : public VQX3MessageListView {
public:
    using VQX3MessageListView::VQX3MessageListView;
    // The free space above the messages is the list's to give up: it never holds the
    // composer below from growing.
    QSize minimumSizeHint() const override { return {QListView::minimumSizeHint().width(), 2 * frameWidth() + 40}; }

protected:
    // The free height becomes a top margin that pushes the viewport down. A list 400 high without
    // a frame and with 150 of messages gets 400 - 150 - 4 = 246 of margin and a viewport of 154.
    // With 500 of messages the result is negative and the margin is 0. The sum uses the height of
    // the whole widget, not of the viewport, so the margin does not feed back into it.
    void updateGeometries() override {
        VQX3MessageListView::updateGeometries();
        // A couple of points of slack keep the scroll bar away while nothing scrolls.
        const int free = std::max(0, height() - 2 * frameWidth() - contentsSize().height() - 4);
        // Setting the margin resizes the viewport, which brings the list back into this method;
        // the comparison ends that loop once the value has settled.
        if (free != m_free) {
            m_free = free;
            setViewportMargins(0, free, 0, 0);
        }
    }

private:
    int m_free = 0;
};
} // namespace

// Builds the column from top to bottom: search bar, messages, banner. The order inside matters as
// well: the provider exists before the table, the model is set before the delegate and the text
// selector are made, and the event filters are installed in a deliberate sequence.
void VQX3ConversationViewController::buildTable(QBoxLayout* layout) {
    m_searchBar->build(layout, m_view);
    m_provider = new VQX3QIBMessagesDataProvider(m_view);
    m_table = new BottomAnchoredListView(m_view);
    m_table->setObjectName(MessageListIdentifier);
    m_table->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageList", "Messages"));
    m_table->setModel(m_provider);
    auto* delegate = new VQX3QIBMessageRowDelegate(m_provider, m_session->configFactory(), m_table);
    // The delegate asks for the controller by index while this pane counts in table rows, so the
    // index is translated first. Rows that hold no file get null. The first question about a file
    // may create its controller.
    delegate->setAttachmentLookup([this](const QModelIndex& index) {
        const int tableRow = m_provider->tableRowForIndex(index);
        const auto kind = m_provider->kindOfRow(tableRow);
        const bool file =
            kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment;
        return file ? attachmentControllerForRow(tableRow) : nullptr;
    });
    m_table->setItemDelegate(delegate);
    // Qt runs the filter installed last first. A mouse event thus meets the click watcher, then
    // the pointer watcher, the viewport watcher and this selector last, so the release point and
    // the hover state are already up to date when the selector swallows an event.
    m_table->viewport()->installEventFilter(new MessageTextSelector(m_table, delegate));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Scroll values must be pixels, because the saved position and the distance from the bottom
    // are used as pixel offsets.
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setFrameShape(QFrame::NoFrame);
    // Rows differ in height, so the list has to measure each one instead of reusing the size of
    // the first.
    m_table->setUniformItemSizes(false);
    // The space above a short conversation is the list's own.
    QPalette tablePalette = m_table->palette();
    // The top margin lies outside the viewport and is painted by the table itself with its Window
    // colour. Giving that the Base colour, together with autoFillBackground, makes the margin look
    // like part of the list.
    tablePalette.setColor(QPalette::Window, tablePalette.color(QPalette::Base));
    m_table->setPalette(tablePalette);
    m_table->setAutoFillBackground(true);
    m_table->setResizeMode(QListView::Adjust);
    layout->addWidget(m_table, 1);
    // The provider needs the viewport's width, not the table's, since rows are laid out inside the
    // viewport. Both guarded pointers are checked because a resize can still arrive while the pane
    // is being taken down.
    m_table->viewport()->installEventFilter(new ViewportWatcher(
        m_table, [provider = QPointer<VQX3QIBMessagesDataProvider>(m_provider), table = QPointer<QListView>(m_table)] {
            if (provider && table) {
                provider->setTableWidth(table->viewport()->width());
            }
        }));
    QObject::connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, m_view,
                     [this] { scrollViewDidScroll(); });
    // Without tracking, Qt reports moves just while a button is held, and hovering would have no
    // effect.
    m_table->setMouseTracking(true);
    m_table->viewport()->installEventFilter(new PointerWatcher(
        m_table, [this](const QPoint& position) { pointerMovedInTable(position); },
        [this] { return m_rowMenus->tableScrollingEnabled(); }));
    // A click acts where it landed; Return on the row as a whole.
    auto* clicks = new ClickWatcher(m_table);
    m_table->viewport()->installEventFilter(clicks);
    // The list emits clicked while it handles the release, after the click watcher has stored the
    // point, so lastRelease() belongs to this very click.
    QObject::connect(m_table, &QListView::clicked, m_view, [this, clicks](const QModelIndex& index) {
        m_rowMenus->rowActivated(m_provider->tableRowForIndex(index), clicks->lastRelease());
    });
    // A double click can emit activated too, with the button still down. Such a signal is skipped,
    // because the mouse already goes through the clicked handler and the row would otherwise act
    // twice.
    QObject::connect(m_table, &QListView::activated, m_view, [this](const QModelIndex& index) {
        if (QGuiApplication::mouseButtons() == Qt::NoButton) {
            m_rowMenus->rowActivated(m_provider->tableRowForIndex(index));
        }
    });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_table, &QListView::customContextMenuRequested, m_view, [this](const QPoint& position) {
        // For a scroll area this signal's position is in viewport coordinates, so it can be used
        // with indexAt and visualRect as it is.
        const QModelIndex index = m_table->indexAt(position);
        if (!index.isValid()) {
            return;
        }
        // The save menu belongs to a right click on a file's bubble.
        const int tableRow = m_provider->tableRowForIndex(index);
        const auto kind = m_provider->kindOfRow(tableRow);
        const bool file =
            kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment;
        // The row is as wide as the list and the bubble is just a part of it; a right click beside
        // the bubble opens no menu.
        if (file && VQX3QIBMessageRowDelegate::fileRowParts(m_table->visualRect(index), index)
                        .attachmentBubble.contains(position)) {
            m_rowMenus->showSaveAttachmetMenuForRow(tableRow);
        }
    });
    buildProgressAndBanner(layout);
}

// Under the messages: the loading bar and the new message banner.
void VQX3ConversationViewController::buildProgressAndBanner(QBoxLayout* layout) {
    // The spinning indicator lies over the messages; the view places it.
    m_progress = new VQX3ProgressIndicator(m_view);
    m_progress->setObjectName(ProgressIdentifier);
    m_progress->setAccessibleName(VQX3LocalizedString("VQX3QIBLoadingMessages", "Loading messages"));
    // The indicator is in no layout, so nothing else would give it a size.
    m_progress->setFixedSize(ProgressIndicatorSize, ProgressIndicatorSize);
    // Clicks and wheel turns go through the indicator to the messages below it.
    m_progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_progress->hide();

    m_banner = new VQX3ConversationNewMessageBannerView(m_view);
    m_banner->setObjectName(BannerIdentifier);
    m_banner->hide();
    layout->addWidget(m_banner);
}

// --- Row menus ------------------------------------------------------------------------

std::shared_ptr<VQX3MessageAttachmentController>
VQX3ConversationViewController::attachmentControllerForRow(int tableRow) {
    // Controllers are kept by message id rather than by row, because rows shift whenever messages
    // are inserted or removed. Null comes back for a row without a message, without a conversation
    // or for a message with no attachment.
    const auto message = m_provider->messageAtRow(tableRow);
    if (!message || !m_conversation || !message->hasAttachment()) {
        return nullptr;
    }
    // The subscript adds an empty entry for an unknown id, and the reference lets the lines below
    // fill that entry in place.
    auto& controller = m_attachmentControllers[message->messageId()];
    if (!controller) {
        controller = VQX3MessageAttachmentController::create(m_conversation, message, m_environment->alerts());
        // A change in the attachment repaints the viewport as a whole, so the handler needs no row
        // number that might be out of date by then.
        controller->setChangeHandler([table = QPointer<QListView>(m_table)] {
            if (table) {
                table->viewport()->update();
            }
        });
    }
    // A controller that has no attachment yet stays in the map but is not handed out, so callers
    // need not check for it and a later call can return it.
    return controller->attachment() ? controller : nullptr;
}

// Runs for each pointer move and once with (-1, -1) when the pointer leaves. It settles three
// hover states in turn: the joined names, the file bubble and the pair of buttons inside the
// bubble.
void VQX3ConversationViewController::pointerMovedInTable(const QPoint& position) {
    const QModelIndex index = m_table->indexAt(position);
    const int tableRow = index.isValid() ? m_provider->tableRowForIndex(index) : -1;
    const auto message = tableRow >= 0 ? m_provider->messageAtRow(tableRow) : nullptr;
    // The joined names of several people list them while the pointer is over the text.
    const bool overJoined =
        message && m_provider->kindOfRow(tableRow) == VQX3MessageRowKind::Participants &&
        m_provider->data(index, VQX3QIBMessagesDataProvider::AddedParticipantsRole).toStringList().size() > 1 &&
        VQX3QIBMessageRowDelegate::participantsTextRect(m_table->visualRect(index), index).contains(position);
    // A row with a single name has nothing more to list, hence the test for more than one above.
    if (overJoined) {
        m_rowMenus->pointerOverJoinedText(
            tableRow, VQX3QIBMessageRowDelegate::participantsTextRect(m_table->visualRect(index), index));
    } else {
        m_rowMenus->pointerOffJoinedText();
    }
    // The bubble under the pointer shows what a click on it does.
    const auto kind = tableRow >= 0 ? m_provider->kindOfRow(tableRow) : VQX3MessageRowKind::None;
    const bool file = kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment;
    const QString hovered = file && message ? message->messageId() : QString();
    // The comparison is by message id, so new rows sliding in do not make the same bubble look
    // like another. An empty id stands for no bubble.
    if (hovered != m_hoveredAttachmentMessageId) {
        // The old controller is looked up by id, because its row may have moved or gone. value()
        // returns null for an unknown id and adds no entry. Its button highlight is cleared here
        // too, as the code further down reaches just the bubble now under the pointer.
        if (auto previous = m_attachmentControllers.value(m_hoveredAttachmentMessageId)) {
            previous->setBubbleHovered(false);
            previous->setHoveredPairButton(VQX3AttachmentBubbleView::PairButton::None);
        }
        m_hoveredAttachmentMessageId = hovered;
        if (auto controller = file ? attachmentControllerForRow(tableRow) : nullptr) {
            controller->setBubbleHovered(true);
        }
    }
    // Over an unsent file's Retry or Delete button: its hover picture and its tooltip.
    auto pair = VQX3AttachmentBubbleView::PairButton::None;
    const auto controller = file ? attachmentControllerForRow(tableRow) : nullptr;
    // The buttons are hit-tested just while the bubble shows its failed state; otherwise pair
    // stays None, which also closes the tooltip.
    if (controller && controller->bubble().look().sendFailedViewShown) {
        const QRectF bubble(
            VQX3QIBMessageRowDelegate::fileRowParts(m_table->visualRect(index), index).attachmentBubble);
        pair = VQX3AttachmentBubbleView::pairButtonAt(bubble, position);
    }
    // Acting on changes alone shows the tooltip once on entering a button instead of again for
    // each pixel moved.
    if (pair != m_hoveredPairButton) {
        m_hoveredPairButton = pair;
        if (controller) {
            controller->setHoveredPairButton(pair);
        }
        const QString tip = VQX3AttachmentBubbleView::pairButtonToolTip(pair);
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(m_table->viewport()->mapToGlobal(position), tip, m_table->viewport());
        }
    }
}

// --- Scroll position ------------------------------------------------------------------

void VQX3ConversationViewController::scrollViewDidScroll() {
    // The joined row's hover label stood over a row that has moved away.
    m_rowMenus->pointerOffJoinedText();
    // restoreScrollPosition moves the bar itself; without this test its intermediate values would
    // be saved as the user's position and could set off further loading.
    if (!m_conversation || m_restoringScroll) {
        return;
    }
    const int offset = m_reading->offsetFromBottom();
    // The first scroll after a change of conversation comes from the table settling, so it must
    // not overwrite the position saved for the new conversation, nor start a reload. The flag is
    // cleared on both ways out below.
    if (!m_conversationChanged) {
        // The y of this rectangle is the distance from the bottom, not from the top. It stays
        // meaningful when older messages are added above. It is saved before the reload below,
        // which reads it back through restoreScrollPosition.
        m_conversation->setLastVisibleRect(
            QRectF(0, offset, m_table->viewport()->width(), m_table->viewport()->height()));
        if (offset <= NearBottomDistance) {
            reloadDataIfNeeded();
        }
    }
    // Reaching the bottom hides the banner. A Qib conversation needs unread messages for this;
    // with the other providers being at the bottom is enough.
    if ((m_conversation->hasUnreadMessages() || !m_conversation->isProviderType(VQX3MessagingProviderType::Qib)) &&
        m_reading->isAtBottom()) {
        setNewMessageBannerViewHidden(true);
    }
    const auto [first, count] = m_reading->visibleRows();
    if (m_conversation->hasUnreadMessages()) {
        m_reading->readMessagesInRange(first, count);
    }
    // Table rows count from the newest message, so the last row is the oldest. With 40 rows, first
    // 28 and count 12 give 40: the oldest is in view and an earlier page is requested. The test
    // for count keeps an empty list from asking.
    if (!m_conversation->hasDownloadedWholeHistory() && count > 0 && first + count == m_provider->numberOfRows()) {
        m_conversation->fetchMessagesEarlierThanLastMessage();
        m_conversationChanged = false;
        return;
    }
    // Row 0 at offset 0 is the newest loaded message. During a search the loaded stretch may end
    // before the newest one there is, so the next page is asked for from the front of the array,
    // which must not be empty.
    if (first == 0 && offset == 0 && m_conversation->searchActive() && !m_conversation->messagesArray().empty()) {
        m_conversation->fetchMessagesLaterThanMessage(m_conversation->messagesArray().front(), SearchPageSize);
    }
    m_conversationChanged = false;
}

// The layout is forced first, because the bar's maximum is stale until the new rows have been
// measured.
void VQX3ConversationViewController::restoreScrollPosition() {
    if (!m_conversation) {
        return;
    }
    m_restoringScroll = true;
    m_table->doItemsLayout();
    QScrollBar* bar = m_table->verticalScrollBar();
    const int offset = int(std::lround(m_conversation->lastVisibleRect().y()));
    // The saved distance is turned back into a bar value. With a maximum of 900, a distance of 120
    // gives 780; a distance of 1200, saved when the list was longer, is clamped to 900 and gives
    // 0, the top.
    bar->setValue(bar->maximum() - std::clamp(offset, 0, bar->maximum()));
    m_restoringScroll = false;
}

// The order is fixed: the conversation refreshes its rows, the provider reads them, and then the
// position is set against the new heights. Before the view is built there is nothing to update.
void VQX3ConversationViewController::reloadData() {
    if (!m_view) {
        return;
    }
    // The conversation's rows are brought up to date (it reports them as they change).
    if (m_conversation) {
        m_conversation->refreshQIBMessages();
    }
    m_provider->reload();
    if (m_searchBar->takeScrolledToFoundMessage()) {
        // The found message stays where the search bar brought it, and a banner click
        // still waiting for its reload keeps waiting.
    } else {
        // After a banner click the saved position may still be the old one, and restoring it would
        // undo the jump to the bottom. The rows are just laid out again, and the flag is used up
        // by this one reload.
        if (!m_hasClickedNewMessagesBanner) {
            restoreScrollPosition();
        } else {
            m_table->doItemsLayout();
        }
        m_hasClickedNewMessagesBanner = false;
    }
    updateDialButtonStates();
    updateAttachmentView();
    updateButtonVisibility();
}

// The first call reloads at once. Calls that follow within ReloadThrottle are dropped, not
// postponed, so a long scroll near the bottom does not reload at each step.
void VQX3ConversationViewController::reloadDataIfNeeded() {
    if (m_isReloadingData) {
        return;
    }
    // Set before the reload, so that a scroll signal raised by the reload cannot start a second
    // one inside it.
    m_isReloadingData = true;
    reloadData();
    // The timer holds a weak reference and does not keep a closed pane alive. The pane has to be
    // owned by a shared_ptr, otherwise lock() fails and the flag is never cleared.
    const std::weak_ptr<VQX3ConversationViewController> weak = weak_from_this();
    dispatchAfter(ReloadThrottle, [weak] {
        if (auto self = weak.lock()) {
            self->m_isReloadingData = false;
        }
    });
}

void VQX3ConversationViewController::scrollToTheLastMessage() {
    if (!m_conversation) {
        return;
    }
    const bool unread = m_conversation->hasUnreadMessages();
    m_table->doItemsLayout();
    // A reader who has scrolled up is left alone. The list follows when it is exactly at the
    // bottom, or when there are unread messages and m_shouldScrollDownIfNewMessages asks for one
    // jump.
    if (m_reading->offsetFromBottom() != 0 && !(unread && m_shouldScrollDownIfNewMessages)) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] numberOfRows: %li"), ClassName, qint64(m_provider->numberOfRows()));
    if (m_provider->numberOfRows() > 0) {
        m_shouldScrollDownIfNewMessages = false;
        // A y of 0 means the bottom. It has to be stored before reloadData, which would otherwise
        // restore the older position.
        m_conversation->setLastVisibleRect(QRectF(0, 0, m_table->viewport()->width(), m_table->viewport()->height()));
        // Messages count as read just when the window is active; in the background they stay
        // unread.
        if (unread && m_view->window() && m_view->window()->isActiveWindow()) {
            m_conversation->markAllContentAsRead();
        }
    }
    reloadData();
    m_table->scrollToBottom();
}

void VQX3ConversationViewController::setProgressIndicatorHidden(bool hidden, int position) {
    // The position is remembered so that the end of loading, which is not told which load it was,
    // can hide the indicator with the same value.
    m_lastIndicatorPosition = position;
    m_progress->setHidden(hidden);
    conversationView()->setProgresIndicatorPosition(unsigned(position));
    if (hidden) {
        m_progress->stopAnimation();
    } else {
        m_progress->startAnimation();
    }
}

// The three start notices differ in the position they pass on: 0 for earlier messages, 1 for
// search results, 2 for later ones.
void VQX3ConversationViewController::didStartLoadingMessagesBefore() { setProgressIndicatorHidden(false, 0); }

void VQX3ConversationViewController::didStartLoadingSearchResults() { setProgressIndicatorHidden(false, 1); }

void VQX3ConversationViewController::didStartLoadingMessagesAfter() { setProgressIndicatorHidden(false, 2); }

void VQX3ConversationViewController::didFinishedLoadingMessagesWithDataRetrievalRequestedId(qint64 requestId) {
    setProgressIndicatorHidden(true, m_lastIndicatorPosition);
    reloadData();
    // The list jumps for the answer to the latest request and not for an older one arriving late.
    // The jump follows the reload, since the found message needs its row first.
    if (m_conversation && m_conversation->searchActive() &&
        requestId == m_conversation->lastDataRetrivalRequestedId()) {
        m_searchBar->scrollToSearchedMessage();
    }
}

void VQX3ConversationViewController::didRemoveMessageRows(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, int first, int count) {
    // Row numbers make sense just for the conversation the provider is showing. While the pane is
    // switching, the provider may still hold another one, so both are compared; inserts and
    // changes are guarded in the same way.
    if (conversation && conversation == m_conversation && m_provider->messagingConversation() == conversation) {
        m_provider->conversationDidRemoveRows(first, count);
    }
}

void VQX3ConversationViewController::didInsertMessageRows(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, int first, int count) {
    if (conversation && conversation == m_conversation && m_provider->messagingConversation() == conversation) {
        // A list showing the newest message keeps showing it as rows come.
        m_table->doItemsLayout();
        // Measured before the insert, because new rows make the content taller and the distance
        // from the bottom would no longer be 0.
        const bool atBottom = m_reading->offsetFromBottom() == 0;
        m_provider->conversationDidInsertRows(first, count);
        if (atBottom) {
            m_table->doItemsLayout();
            m_table->scrollToBottom();
        }
    }
}

void VQX3ConversationViewController::didChangeMessageRows(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, int first, int count) {
    if (conversation && conversation == m_conversation && m_provider->messagingConversation() == conversation) {
        m_provider->conversationDidChangeRows(first, count);
    }
}

void VQX3ConversationViewController::didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("didUpdateMessages:"));
    // News about another conversation does not move the list, while the title below is refreshed
    // in either case.
    if (conversation && conversation == m_conversation) {
        scrollToTheLastMessage();
        // Cloud conversations are marked as read here without the active window test of
        // scrollToTheLastMessage.
        if (m_conversation->isProviderType(VQX3MessagingProviderType::Cloud)) {
            m_conversation->markAllContentAsRead();
        }
    }
    updateParticipantsTitle();
}

void VQX3ConversationViewController::didAddMessages(const QList<std::shared_ptr<KXMessage>>&) {
    scrollToTheLastMessage();
}

// --- Read marking ---------------------------------------------------------------------

void VQX3ConversationViewController::didChangeUnreadMessageCount() {
    if (!m_conversation) {
        return;
    }
    // What was noted as read belongs to the old count, so it is dropped before the banner is
    // decided. The banner follows the count just for Qib; other providers raise it in
    // didReceiveNewPrukMessage.
    m_reading->forgetReadMessages();
    if (m_conversation->isProviderType(VQX3MessagingProviderType::Qib)) {
        VQX3Log::debug(QStringLiteral("[%@] QIBConversation: New unread message count: %li. hasUnreadMessages: %hhd."),
                       ClassName, qint64(m_conversation->unreadMessageCount()), m_conversation->hasUnreadMessages());
        setNewMessageBannerViewHidden(!m_conversation->hasUnreadMessages());
    }
}

// --- Banner -----------------------------------------------------------------------------

void VQX3ConversationViewController::setNewMessageBannerViewHidden(bool hidden) {
    conversationView()->setNewMessageBannerViewHidden(hidden);
}

void VQX3ConversationViewController::didReceiveNewPrukMessage() {
    // Qib conversations are left out because didChangeUnreadMessageCount already drives their
    // banner.
    if (m_conversation && !m_conversation->isProviderType(VQX3MessagingProviderType::Qib)) {
        setNewMessageBannerViewHidden(false);
    }
}

void VQX3ConversationViewController::newMessageBannerViewWasClicked() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName,
                   QStringLiteral("newMessageBannerViewWasClicked"));
    // Set before the scroll, since moving to the bottom can trigger a reload through
    // scrollViewDidScroll, and that reload must find the flag to leave the position alone.
    m_hasClickedNewMessagesBanner = true;
    conversationView()->moveScrollToBottom();
    setNewMessageBannerViewHidden(true);
    if (m_conversation) {
        m_conversation->markAllContentAsRead();
    }
}

// --- Search -----------------------------------------------------------------------------
