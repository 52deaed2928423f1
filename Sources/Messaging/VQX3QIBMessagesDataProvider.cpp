/*
 * Serves a conversation's messages to a list view as a Qt model, with each row's text, links,
 * height, labels and search highlight. m_rows keeps the messages newest first and numbers them as
 * table rows, while the view's list rows run oldest first, so a list row is size - 1 - table row;
 * m_heights runs parallel to m_rows. configureWithConversation fills both, and reload or the
 * conversationDid... methods, called once the conversation has changed, bring them back in step.
 * data() turns an index into a table row and hands each role to the method that works it out from
 * the message.
 */
#include "VQX3QIBMessagesDataProvider.h"

#include "Platform/Foundation/CocoaFormat.h"

#include "VQX3SystemRowTexts.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"

#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"
#include "Sources/Toolkit/VQX3TextStorage.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QFontMetricsF>
#include <QPoint>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The conversation's rows, newest first: its singled messages as they stand.
std::vector<std::shared_ptr<KXMessage>> rowsOf(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    // Without a conversation the list is empty, so configureWithConversation and reload need no
    // null check of their own.
    return conversation ? conversation->singledMessagesArray() : std::vector<std::shared_ptr<KXMessage>>();
}
} // namespace

// --- Text measurer -----------------------------------------------------------------

QFont VQX3MessageTextMeasurer::messageFont() {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    return font;
}

// Lays the text out line by line at the given width and adds up the line heights. size.height() is
// a ceiling: layout stops once it is reached, and the result is cut to it before rounding up, so a
// caller that wants the full height passes a huge one, as heightOfRow does.
qreal VQX3MessageTextMeasurer::heightForMessageSize(const QSizeF& size, const QString& text, const QFont& font) {
    if (text.isEmpty()) {
        return 0;
    }
    QString laidOut = text;
    // Line breaks of the text are breaks of the layout, as the rows draw them.
    laidOut.replace(QLatin1Char('\r'), QChar::LineSeparator).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    // textWidthForTable goes to zero or below when the table is narrower than its inset, so the
    // layout gets at least one pixel to break lines in.
    const qreal width = std::max<qreal>(1, size.width());
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (height >= size.height()) {
            break;
        }
    }
    layout.endLayout();
    // Rounded up so that a fraction of a pixel does not cut the last line: 30.2 becomes 31.
    return std::ceil(std::min<qreal>(height, size.height()));
}

// --- Rules ---------------------------------------------------------------------

VQX3MessageRowKind VQX3QIBMessagesDataProvider::rowKindForMessage(const VQX3MessagingConversation& conversation,
                                                                  const KXMessage& message) {
    switch (message.type()) {
    case KXMessageType::Text: {
        const bool own = message.isFromMe();
        // The file is tested before the emoji table, so a file whose body happens to be an emoji's
        // text is still a file row.
        if (message.hasAttachment()) {
            return own ? VQX3MessageRowKind::OutgoingAttachment : VQX3MessageRowKind::IncomingAttachment;
        }
        if (conversation.messageIsAnimoji(message.body())) {
            return own ? VQX3MessageRowKind::OutgoingAnimoji : VQX3MessageRowKind::IncomingAnimoji;
        }
        return own ? VQX3MessageRowKind::OutgoingMessage : VQX3MessageRowKind::IncomingMessage;
    }
    case KXMessageType::ParticipantsAdded:
    case KXMessageType::ParticipantsLeft:
        return VQX3MessageRowKind::Participants;
    case KXMessageType::SubjectChanged:
        return VQX3MessageRowKind::Subject;
    case KXMessageType::ConversationClosed:
        return VQX3MessageRowKind::Closed;
    // A hidden message keeps its place in m_rows, so table rows stay aligned with the
    // conversation's list; only its kind is None, and rowHeight gives such a row just RowPadding.
    case KXMessageType::Hidden:
        return VQX3MessageRowKind::None;
    }
    // A type this build does not know (a newer server's, read back from a stored
    // conversation) shows no row rather than an undefined one.
    return VQX3MessageRowKind::None;
}

// Rests on the order of the enum: the six message kinds must stay together between OutgoingMessage
// and IncomingAnimoji. A notice kind placed among them would gain a time label, an avatar and a
// sender here.
bool VQX3QIBMessagesDataProvider::isMessageKind(VQX3MessageRowKind kind) {
    return kind >= VQX3MessageRowKind::OutgoingMessage && kind <= VQX3MessageRowKind::IncomingAnimoji;
}

bool VQX3QIBMessagesDataProvider::isOwnKind(VQX3MessageRowKind kind) {
    return kind == VQX3MessageRowKind::OutgoingMessage || kind == VQX3MessageRowKind::OutgoingAttachment ||
           kind == VQX3MessageRowKind::OutgoingAnimoji;
}

// The part of a row's height that the time label takes, which rowHeight subtracts when the label
// is hidden. Notices have none, so they give 0.
int VQX3QIBMessagesDataProvider::timeLabelHeight(VQX3MessageRowKind kind) {
    if (kind == VQX3MessageRowKind::IncomingAnimoji) {
        return 28;
    }
    return isMessageKind(kind) ? 13 : 0;
}

// The text is the table's width less the inset of its side, up to MaximumTextWidth. Nothing limits
// it from below; the measurer does that.
int VQX3QIBMessagesDataProvider::textWidthForTable(int tableWidth, bool fromMe) {
    return std::min(tableWidth - (fromMe ? OwnInset : OtherInset), MaximumTextWidth);
}

int VQX3QIBMessagesDataProvider::rowHeight(VQX3MessageRowKind kind, qreal textHeight, bool bodyEmpty,
                                           bool timeLabelHidden) {
    const int hidden = timeLabelHidden ? timeLabelHeight(kind) : 0;
    switch (kind) {
    case VQX3MessageRowKind::Closed:
        return ClosedRowHeight;
    case VQX3MessageRowKind::Subject:
        return int(std::ceil(textHeight)) + SubjectPadding;
    case VQX3MessageRowKind::OutgoingAnimoji:
        return OwnAnimojiHeight - hidden;
    case VQX3MessageRowKind::IncomingAnimoji:
        return OtherAnimojiHeight - hidden;
    case VQX3MessageRowKind::OutgoingMessage:
    case VQX3MessageRowKind::IncomingMessage:
        return int(std::ceil(textHeight)) - hidden + RowPadding;
    case VQX3MessageRowKind::OutgoingAttachment:
    case VQX3MessageRowKind::IncomingAttachment: {
        const int content = bodyEmpty ? AttachmentOnlyHeight : int(std::ceil(textHeight)) + AttachmentWithTextExtra;
        return content - hidden + RowPadding;
    }
    default:
        return RowPadding;
    }
}

// Decides whether a row goes without its time label because it closely follows a message from the
// same side. Each early return keeps the label: for notices, for a missing or non-text
// predecessor, for a gap of PrecedingMessageSeconds or more, and for a file on either side of the
// gap.
bool VQX3QIBMessagesDataProvider::shouldHideTimeLabel(VQX3MessageRowKind kind, const KXMessage& message,
                                                      const std::shared_ptr<KXMessage>& preceding,
                                                      bool precedingIsAnimoji) {
    if (!isMessageKind(kind) || !preceding || preceding->type() != KXMessageType::Text) {
        return false;
    }
    const QDateTime received = message.receivedDate();
    const QDateTime before = preceding->receivedDate();
    // An unknown date on either message counts as too far apart, so the label stays.
    if (!received.isValid() || !before.isValid() || before.secsTo(received) >= PrecedingMessageSeconds) {
        return false;
    }
    if (message.hasAttachment() || preceding->hasAttachment()) {
        return false;
    }
    // For an own row it is enough that both messages are the user's. Another's row needs the same
    // participant twice, and a message without a known participant matches nobody.
    bool sameSide = false;
    if (isOwnKind(kind)) {
        sameSide = message.isFromMe() == preceding->isFromMe();
    } else {
        const auto from = message.fromParticipant();
        const auto other = preceding->fromParticipant();
        sameSide = !preceding->isFromMe() && from && other && from->isEqual(*other);
    }
    if (!sameSide) {
        return false;
    }
    const bool textOrFile =
        kind == VQX3MessageRowKind::OutgoingMessage || kind == VQX3MessageRowKind::IncomingMessage ||
        kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment;
    // An animated emoji loses its label after any close message of its side, whereas a text does
    // so only after an animated emoji. Two texts in a row therefore both keep theirs.
    return !textOrFile || precedingIsAnimoji;
}

// --- Model -----------------------------------------------------------------------

VQX3QIBMessagesDataProvider::VQX3QIBMessagesDataProvider(QObject* parent) : QAbstractListModel(parent) {}

VQX3QIBMessagesDataProvider::~VQX3QIBMessagesDataProvider() = default;

// Takes the conversation's rows from scratch inside one model reset. Kept texts are dropped only
// when the conversation is a different one; configuring the same one again reuses them, since
// rowTextOfRow checks each against the current text.
void VQX3QIBMessagesDataProvider::configureWithConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    beginResetModel();
    if (conversation != m_conversation) {
        // Another conversation's texts; batches still under way find their storage gone.
        for (const RowText& row : std::as_const(m_rowTexts)) {
            // The storages are children of the provider and would otherwise live as long as it
            // does. Deleting one also ends its didProcessEditing connection.
            delete row.storage.data();
        }
        m_rowTexts.clear();
    }
    m_conversation = conversation;
    m_rows = rowsOf(conversation);
    // A height of 0 means not measured yet; layoutSizeOfRow then answers with the estimate.
    m_heights.assign(m_rows.size(), 0);
    m_rangesSetUp.clear();
    endResetModel();
}

// Brings m_rows in step with the conversation by the smallest change it can tell: older rows
// added, rows added at both ends, or else a full reset. The same message objects in the same order
// emit nothing, so a message that changed in place has to be announced through
// conversationDidChangeRows.
void VQX3QIBMessagesDataProvider::reload() {
    // Paging back in time only adds older rows after the ones shown: they are added
    // without taking the whole list again.
    if (m_conversation && !m_rows.empty()) {
        const auto& shown = m_conversation->singledMessagesArray();
        // Messages are compared as objects, not by content: the shown rows must be the very start
        // of the conversation's list for the surplus to count as older.
        if (shown.size() >= m_rows.size() &&
            std::equal(m_rows.begin(), m_rows.end(), shown.begin(),
                       [](const auto& kept, const auto& taken) { return kept.get() == taken.get(); })) {
            const int older = int(shown.size() - m_rows.size());
            if (older > 0) {
                // Older messages go to the end of m_rows but to the top of the list, hence list
                // rows 0 to older - 1. The vectors change only between the begin and end calls, as
                // the Qt model contract demands.
                beginInsertRows(QModelIndex(), 0, older - 1);
                m_rows.insert(m_rows.end(), shown.begin() + qsizetype(m_rows.size()), shown.end());
                m_heights.resize(m_rows.size(), 0);
                endInsertRows();
            }
            return;
        }
    }
    auto fresh = rowsOf(m_conversation);
    if (fresh == m_rows) {
        return;
    }
    const auto old = int(m_rows.size());
    const auto now = int(fresh.size());
    if (old > 0 && now > old) {
        // Older messages follow the loaded ones (the top of the view); newer ones come
        // before them (the bottom of the view).
        const auto found = std::search(fresh.begin(), fresh.end(), m_rows.begin(), m_rows.end());
        // The loaded rows must appear as one unbroken stretch. With c b a loaded and e d c b a z
        // fresh, the stretch starts at 2, so newer is 2 and older is 6 - 3 - 2 = 1.
        if (found != fresh.end()) {
            const int newer = int(found - fresh.begin());
            const int older = now - old - newer;
            if (older > 0) {
                beginInsertRows(QModelIndex(), 0, older - 1);
                m_rows.insert(m_rows.end(), fresh.end() - older, fresh.end());
                m_heights.resize(m_rows.size(), 0);
                endInsertRows();
            }
            if (newer > 0) {
                // Taken after the older rows went in, so the count includes them. In the example
                // above m_rows now holds 4, and the two newer messages become list rows 4 and 5 at
                // the bottom.
                const int first = int(m_rows.size());
                beginInsertRows(QModelIndex(), first, first + newer - 1);
                m_rows.insert(m_rows.begin(), fresh.begin(), fresh.begin() + newer);
                m_heights.insert(m_heights.begin(), size_t(newer), 0);
                endInsertRows();
            }
            return;
        }
    }
    // Something was removed, replaced or inserted in the middle, so no simple insertion describes
    // the change. Heights and the record of checked rows start over, but m_rowTexts stays, because
    // its entries go by message identifier and not by row.
    beginResetModel();
    m_rows = std::move(fresh);
    m_heights.assign(m_rows.size(), 0);
    m_rangesSetUp.clear();
    endResetModel();
}

// Tells whether m_rows still has as many rows as the conversation had before the change being
// announced. If not, a change was missed and the given positions would hit the wrong rows, so the
// callers fall back to reload.
bool VQX3QIBMessagesDataProvider::rowsFollowConversation(int conversationRowCount) const {
    return m_conversation && int(m_rows.size()) == conversationRowCount;
}

// Expects the conversation to have removed the messages already, so its present size plus count
// must equal the rows held here. first and count are table rows, newest first.
void VQX3QIBMessagesDataProvider::conversationDidRemoveRows(int first, int count) {
    const int total = int(m_conversation ? m_conversation->singledMessagesArray().size() : 0);
    if (!rowsFollowConversation(total + count) || first < 0 || count <= 0) {
        reload();
        return;
    }
    // Table row t is list row size - 1 - t.
    const int rows = int(m_rows.size());
    // With 10 rows, first 2 and count 3, table rows 2 to 4 are list rows 5 to 7. The range is
    // worked out from the size before the erase.
    beginRemoveRows(QModelIndex(), rows - first - count, rows - first - 1);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    m_heights.erase(m_heights.begin() + first, m_heights.begin() + first + count);
    endRemoveRows();
}

// Expects the new messages to be in the conversation's list already: its size less count must
// match the rows held here, and the messages are copied from the same positions.
void VQX3QIBMessagesDataProvider::conversationDidInsertRows(int first, int count) {
    const auto& shown =
        m_conversation ? m_conversation->singledMessagesArray() : std::vector<std::shared_ptr<KXMessage>>();
    if (!rowsFollowConversation(int(shown.size()) - count) || first < 0 || count <= 0 ||
        first + count > int(shown.size())) {
        reload();
        return;
    }
    const int rows = int(m_rows.size());
    // With 10 rows, one newest message (first 0, count 1) becomes list row 10, below the last one.
    // An older page at first 10 would start at list row 0.
    beginInsertRows(QModelIndex(), rows - first, rows - first + count - 1);
    m_rows.insert(m_rows.begin() + first, shown.begin() + first, shown.begin() + first + count);
    m_heights.insert(m_heights.begin() + first, size_t(count), 0);
    endInsertRows();
}

void VQX3QIBMessagesDataProvider::conversationDidChangeRows(int first, int count) {
    const int total = int(m_conversation ? m_conversation->singledMessagesArray().size() : 0);
    if (!rowsFollowConversation(total) || first < 0 || count <= 0 || first + count > total) {
        reload();
        return;
    }
    const int rows = int(m_rows.size());
    // The order turns round between table and list, so the last changed table row gives the first
    // index. No roles are named, which tells the view that everything about these rows may have
    // changed.
    emit dataChanged(index(rows - first - count), index(rows - first - 1));
}

// Any row may gain or lose a match, so all of them are announced; highlightRangeOfRow works the
// match out afresh when asked.
void VQX3QIBMessagesDataProvider::setHighlightedPhrase(const QString& phrase) {
    if (phrase == m_phrase) {
        return;
    }
    m_phrase = phrase;
    if (!m_rows.empty()) {
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
}

// A width of zero or less is ignored, so the last usable width stays. The kept heights are not
// cleared: each serves as the size hint until its row is measured again at the new width.
void VQX3QIBMessagesDataProvider::setTableWidth(int width) {
    if (width == m_tableWidth || width <= 0) {
        return;
    }
    m_tableWidth = width;
    if (!m_rows.empty()) {
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::SizeHintRole});
    }
}

// The bounds check the other row methods lean on: a row outside the list gives null, including the
// -1 of an invalid index and the row past the oldest message.
std::shared_ptr<KXMessage> VQX3QIBMessagesDataProvider::messageAtRow(int tableRow) const {
    return tableRow >= 0 && tableRow < int(m_rows.size()) ? m_rows[size_t(tableRow)] : nullptr;
}

// Matches the object, not the identifier, and searches from the newest row. -1 means the message
// has no row.
int VQX3QIBMessagesDataProvider::tableRowForMessage(const std::shared_ptr<KXMessage>& message) const {
    const auto found = std::find(m_rows.begin(), m_rows.end(), message);
    return found == m_rows.end() ? -1 : int(found - m_rows.begin());
}

QModelIndex VQX3QIBMessagesDataProvider::indexForTableRow(int tableRow) const {
    return tableRow >= 0 && tableRow < int(m_rows.size()) ? index(int(m_rows.size()) - 1 - tableRow) : QModelIndex();
}

// The inverse of indexForTableRow: with 10 rows, list row 9 is table row 0, the newest message.
int VQX3QIBMessagesDataProvider::tableRowForIndex(const QModelIndex& index) const {
    return index.isValid() ? int(m_rows.size()) - 1 - index.row() : -1;
}

VQX3MessageRowKind VQX3QIBMessagesDataProvider::kindOfRow(int tableRow) const {
    const auto message = messageAtRow(tableRow);
    return message && m_conversation ? rowKindForMessage(*m_conversation, *message) : VQX3MessageRowKind::None;
}

QString VQX3QIBMessagesDataProvider::textOfRow(int tableRow) const {
    const auto message = messageAtRow(tableRow);
    if (!message || !m_conversation) {
        return QString();
    }
    // A file row shows its own body alone; other rows go on with the bodies of the messages
    // coalesced into them.
    if (message->hasAttachment()) {
        return message->body();
    }
    setUpRangesOfRow(message, kindOfRow(tableRow));
    return message->body() + m_conversation->bodyForCoalesceMessage(message);
}

// Only logs a warning for a row message or coalesced message without an identifier; it changes
// nothing that is shown. It reads m_conversation without a check, so the caller must have made
// sure there is one.
void VQX3QIBMessagesDataProvider::setUpRangesOfRow(const std::shared_ptr<KXMessage>& message,
                                                   VQX3MessageRowKind kind) const {
    // The kind is tested before the insertion, so only text rows enter the set. A second insertion
    // of the same message fails, which keeps the warnings to one round per message although the
    // text is asked for at each paint.
    if ((kind != VQX3MessageRowKind::OutgoingMessage && kind != VQX3MessageRowKind::IncomingMessage) ||
        !m_rangesSetUp.insert(message.get()).second) {
        return;
    }
    const QString row = kind == VQX3MessageRowKind::OutgoingMessage ? QStringLiteral("VQX3QIBOutgoingMessageView")
                                                                    : QStringLiteral("VQX3QIBIncomingMessageView");
    if (message->messageId().isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] Coalesced message properties - status: %ld id: %@ message body : %d "
                                     "coalesed : %hhd fromMe : %hhd hasAttachment : %hhd isRead : %hhd. Range for "
                                     "selection message cannot be set up. { Called from: %@ }"),
                      row, long(message->status()), message->messageId(), int(!message->body().isNull()),
                      int(message->isCoalesced()), int(message->isFromMe()), int(message->hasAttachment()),
                      int(message->isRead()), row);
    }
    for (const auto& shown : m_conversation->listOfMessagesForCoalesceMessage(message)) {
        if (shown->messageId().isEmpty()) {
            VQX3Log::warn(QStringLiteral("[%@] Single message id is nil. Range for selection message cannot be set "
                                         "up. { Called from: %@ }"),
                          row, row);
        }
    }
}

bool VQX3QIBMessagesDataProvider::shouldHideTimeLabel(int tableRow) const {
    const auto message = messageAtRow(tableRow);
    if (!message || !m_conversation) {
        return false;
    }
    // The row before is the next one in the table: its neighbour, not a search.
    const auto preceding = messageAtRow(tableRow + 1);
    return shouldHideTimeLabel(kindOfRow(tableRow), *message, preceding,
                               preceding && m_conversation->messageIsAnimoji(preceding->body()));
}

// Measures a row and stores the result in m_heights, which is what the size hint then reports.
// Without a message or a conversation it answers RowPadding and stores nothing.
int VQX3QIBMessagesDataProvider::heightOfRow(int tableRow) const {
    const auto message = messageAtRow(tableRow);
    if (!message || !m_conversation) {
        return RowPadding;
    }
    const VQX3MessageRowKind kind = kindOfRow(tableRow);
    QString text;
    int width = 0;
    if (kind == VQX3MessageRowKind::Subject) {
        text = message->subject();
        width = m_tableWidth - SubjectInset;
    } else if (isMessageKind(kind) && kind != VQX3MessageRowKind::OutgoingAnimoji &&
               kind != VQX3MessageRowKind::IncomingAnimoji) {
        text = textOfRow(tableRow);
        width = textWidthForTable(m_tableWidth, message->isFromMe());
    }
    // Each request lays the text out again, so a row follows its text, the width and a
    // neighbour that hides its time label as soon as they change; the size hint keeps it.
    const qreal textHeight =
        text.isEmpty()
            ? 0
            : VQX3MessageTextMeasurer::heightForMessageSize(QSizeF(width, std::numeric_limits<float>::max()), text);
    const int height = rowHeight(kind, textHeight, message->body().isEmpty(), shouldHideTimeLabel(tableRow));
    if (size_t(tableRow) < m_heights.size()) {
        m_heights[size_t(tableRow)] = height;
    }
    return height;
}

int VQX3QIBMessagesDataProvider::estimatedRowHeight() const {
    // Asked for every row before a long conversation is first shown, so it reads no
    // message: a text of two lines under its sender's line.
    if (m_lineHeight <= 0) {
        // Worked out once and then kept, with a positive m_lineHeight marking it as done.
        m_lineHeight = QFontMetricsF(VQX3MessageTextMeasurer::messageFont()).height();
        m_estimatedHeight = rowHeight(VQX3MessageRowKind::IncomingMessage, 2 * m_lineHeight, false, false);
    }
    return m_estimatedHeight;
}

// Takes a list row, unlike the methods around it that take table rows. An invalid size for a row
// out of range makes data() give no size hint.
QSize VQX3QIBMessagesDataProvider::layoutSizeOfRow(int row) const {
    // Asked of every row at each layout: the kept height, or the estimate until the row
    // is measured.
    const auto rows = m_heights.size();
    if (row < 0 || std::size_t(row) >= rows) {
        return {};
    }
    // m_heights is newest first: of 5 rows, list row 0 reads m_heights[4], the oldest message.
    const int height = m_heights[rows - 1 - std::size_t(row)];
    return QSize(m_tableWidth, height > 0 ? height : estimatedRowHeight());
}

bool VQX3QIBMessagesDataProvider::rowHasHighlightedText(int tableRow) const {
    return highlightRangeOfRow(tableRow).second > 0;
}

// Finds the start and length of the highlight in a row's joined text, where parts are the bodies
// in the order shown. With the parts "Hello" and "see you", the second one current and the phrase
// "you", the start is 5 + 2 + 4 = 11 and the length 3. If the phrase is not in the current body,
// that whole body is marked: start 7, length 7.
std::pair<int, int> VQX3QIBMessagesDataProvider::highlightRange(const QList<std::pair<QString, QString>>& parts,
                                                                const QString& currentMessageId,
                                                                const QString& phrase) {
    if (currentMessageId.isEmpty() || phrase.isEmpty()) {
        return {0, 0};
    }
    int start = 0;
    for (const auto& [messageId, body] : parts) {
        if (messageId == currentMessageId) {
            const qsizetype found = body.indexOf(phrase, 0, Qt::CaseInsensitive);
            return found >= 0 ? std::pair<int, int>{start + int(found), int(phrase.size())}
                              : std::pair<int, int>{start, int(body.size())};
        }
        // Counts two characters between one body and the next. This must agree with what
        // bodyForCoalesceMessage puts between them, or highlights in later parts shift.
        start += int(body.size()) + 2;
    }
    return {0, 0};
}

// Only the row that holds the search's current message gets a range; other rows give {0, 0} even
// if their text contains the phrase.
std::pair<int, int> VQX3QIBMessagesDataProvider::highlightRangeOfRow(int tableRow) const {
    const auto message = messageAtRow(tableRow);
    const auto current =
        m_conversation && m_conversation->searchActive() ? m_conversation->currentSearchMessage() : nullptr;
    if (!message || !current || m_phrase.isEmpty()) {
        return {0, 0};
    }
    const VQX3MessageRowKind kind = kindOfRow(tableRow);
    // The row's own message comes first, as in textOfRow, so that positions count from the start
    // of the shown text.
    QList<std::pair<QString, QString>> parts{{message->messageId(), message->body()}};
    if (kind == VQX3MessageRowKind::OutgoingMessage || kind == VQX3MessageRowKind::IncomingMessage) {
        for (const auto& shown : m_conversation->listOfMessagesForCoalesceMessage(message)) {
            parts.append({shown->messageId(), shown->body()});
        }
    } else if (kind != VQX3MessageRowKind::OutgoingAttachment && kind != VQX3MessageRowKind::IncomingAttachment) {
        return {0, 0};
    }
    return highlightRange(parts, current->messageId(), m_phrase);
}

// Null for the user's own messages and for those without a sender, so such rows have neither
// avatar nor presence picture.
std::shared_ptr<VQX3MessagingParticipant> VQX3QIBMessagesDataProvider::participantOfRow(int tableRow) const {
    const auto message = messageAtRow(tableRow);
    if (!message || message->isFromMe() || !message->fromParticipant() || !m_conversation) {
        return nullptr;
    }
    return m_conversation->messagingParticipantForKXParticipant(message->fromParticipant());
}

// Tries the conversation's display name for the participant first, then the name that came with
// the message, and last the address. Empty only if none of these is known.
QString VQX3QIBMessagesDataProvider::senderOfRow(int tableRow) const {
    const auto message = messageAtRow(tableRow);
    if (!message) {
        return QString();
    }
    if (message->isFromMe()) {
        return VQX3LocalizedString("VQX3QIBMessageFromMe", "Me");
    }
    const auto from = message->fromParticipant();
    if (!from) {
        return QString();
    }
    if (m_conversation) {
        if (const auto participant = m_conversation->messagingParticipantForKXParticipant(from)) {
            const QString name = participant->participantDisplayName();
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    return from->displayName().isEmpty() ? from->address() : from->displayName();
}

namespace {
// The links a row's text carries, as the row menus and a click read them.
QVariantList linksOfText(const VQX3AttributedString& text) {
    // Start and length are positions in the row's full text, coalesced bodies included, so they
    // fit the text that BodyTextRole gives.
    QVariantList links;
    for (const VQX3AttributedString::Run& run : text.runs()) {
        if (run.attributes.isAnchor()) {
            links.append(QVariantMap{{QStringLiteral("start"), run.location},
                                     {QStringLiteral("length"), run.length},
                                     {QStringLiteral("url"), QUrl(run.attributes.anchorHref())}});
        }
    }
    return links;
}
} // namespace

// Gives the styled text and links of a text or file row, building them on first use and again when
// the text changes. Null for notices, animated emojis and empty texts. The pointer leads into
// m_rowTexts, so callers read it at once and do not keep it.
const VQX3QIBMessagesDataProvider::RowText* VQX3QIBMessagesDataProvider::rowTextOfRow(int tableRow) const {
    const auto message = messageAtRow(tableRow);
    const VQX3MessageRowKind kind = kindOfRow(tableRow);
    if (!message || !isMessageKind(kind) || kind == VQX3MessageRowKind::OutgoingAnimoji ||
        kind == VQX3MessageRowKind::IncomingAnimoji) {
        return nullptr;
    }
    const QString text = textOfRow(tableRow);
    if (text.isEmpty()) {
        return nullptr;
    }
    // A message without an identifier (not sent yet) is known by its object.
    const QString id =
        message->messageId().isEmpty() ? QStringLiteral("@%1").arg(quintptr(message.get())) : message->messageId();
    RowText& row = m_rowTexts[id];
    // The text is compared too, because a row's text grows when another message is coalesced into
    // it while its identifier stays the same.
    if (row.storage && row.text == text) {
        return &row;
    }
    // The body in the message font; its links are marked later, in batches, and each
    // batch repaints the row.
    row.text = text;
    // The old links point at positions in the previous text, so they go before the new text is
    // marked.
    row.links.clear();
    const VQX3AttributedString body = VQX3MessagingConversation::attributedStringForMessageBody(text);
    if (row.storage) {
        // The row is being asked for this text now: no change to tell.
        const QSignalBlocker quiet(row.storage.data());
        row.storage->setAttributedString(body);
    } else {
        // The method is const for the sake of data(), but the storage needs the provider as parent
        // and the connection as receiver, both non-const.
        auto* self = const_cast<VQX3QIBMessagesDataProvider*>(this);
        row.storage = new VQX3TextStorage(body, self);
        // Held weakly so that the connection does not keep a message alive that the conversation
        // has let go.
        const std::weak_ptr<KXMessage> weakMessage = message;
        connect(row.storage, &VQX3TextStorage::didProcessEditing, self, [self, id, weakMessage] {
            // The entry is looked up again by its key, as m_rowTexts may have been cleared or
            // rearranged since the connection was made.
            const auto found = self->m_rowTexts.find(id);
            if (found == self->m_rowTexts.end() || !found->storage) {
                return;
            }
            found->links = linksOfText(found->storage->attributedString());
            const int changed = self->tableRowForMessage(weakMessage.lock());
            // The message may have left the rows meanwhile; then the links are kept but no row is
            // repainted.
            if (changed >= 0) {
                const QModelIndex index = self->indexForTableRow(changed);
                emit self->dataChanged(index, index, {BodyTextRole, LinksRole});
            }
        });
    }
    // Comes after the connection, so that the handler above hears of the links as they are marked.
    // It runs for a replaced text as well, which has lost its marks.
    VQX3NSTextViewExtension::updateLinks(row.storage);
    return &row;
}

QVariantList VQX3QIBMessagesDataProvider::linksOfRow(int tableRow) const {
    const RowText* row = rowTextOfRow(tableRow);
    return row ? row->links : QVariantList();
}

// The caption of a file's action for its transfer status. Any status not listed gives an empty
// text, as does the -1 that attachmentStatusOfMessage returns without a file.
QString VQX3QIBMessagesDataProvider::attachmentActionText(int status) {
    switch (status) {
    case 2:
        return VQX3LocalizedString("VQX3QIBAttachmentDownload", "Download");
    case 3:
        return VQX3LocalizedString("VQX3QIBAttachmentCancelDownload", "Cancel download");
    case 4:
    case 5:
        return VQX3LocalizedString("VQX3QIBAttachmentOpen", "Open");
    default:
        return QString();
    }
}

void VQX3QIBMessagesDataProvider::setHoveredTableRow(int tableRow) {
    if (tableRow == m_hoveredTableRow) {
        return;
    }
    // Both the row left and the row entered are announced, and -1 or a row that no longer exists
    // is skipped. The new value is stored first, so a view that asks at once gets the current
    // state.
    const int before = std::exchange(m_hoveredTableRow, tableRow);
    for (const int row : {before, tableRow}) {
        if (row >= 0 && row < int(m_rows.size())) {
            const QModelIndex changed = indexForTableRow(row);
            emit dataChanged(changed, changed, {HoveredRole});
        }
    }
}

int VQX3QIBMessagesDataProvider::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The text a row shows: a notice's own wording, else the message's text.
QString VQX3QIBMessagesDataProvider::bodyOfRow(int tableRow, const KXMessage& message) const {
    // Without a conversation kindOfRow gives None, so the notice cases below can count on
    // m_conversation being set.
    switch (kindOfRow(tableRow)) {
    case VQX3MessageRowKind::Subject:
        return VQX3SystemRowTexts::subjectAuthorText(m_conversation.get(), message) + QLatin1Char('\n') +
               VQX3SystemRowTexts::subjectText(message);
    case VQX3MessageRowKind::Closed:
        return VQX3SystemRowTexts::closedText(message);
    case VQX3MessageRowKind::Participants: {
        const auto texts = VQX3SystemRowTexts::joinedLeftTexts(m_conversation.get(), message);
        return texts.hoverHidden ? texts.description : texts.hoverText;
    }
    default:
        return textOfRow(tableRow);
    }
}

// What a screen reader says: the sender, the text, the file and a failure.
QString VQX3QIBMessagesDataProvider::accessibleTextOfRow(const QModelIndex& index, int tableRow,
                                                         const KXMessage& message) const {
    // Builds the sentence from the outside in: an own failed message "Hi" with the file a.pdf
    // reads "Me: Hi [a.pdf] (not sent)" in English. A notice is read as its plain wording, without
    // a sender.
    QString text = data(index, BodyRole).toString();
    if (!isMessageKind(kindOfRow(tableRow))) {
        return text;
    }
    const QString file = data(index, FileNameRole).toString();
    if (!file.isEmpty()) {
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("[%1]").arg(file);
    }
    if (message.status() == KXMessageStatus::Failed) {
        text += QStringLiteral(" (%1)").arg(VQX3LocalizedString("VQX3QIBMessageNotSent", "not sent"));
    }
    const QString sender = senderOfRow(tableRow);
    return sender.isEmpty() ? text : QStringLiteral("%1: %2").arg(sender, text);
}

namespace {
// The name of the message's file (not of its thumbnail).
QString fileNameOfMessage(const KXMessage& message) {
    for (const auto& attachment : message.attachments()) {
        if (attachment && !attachment->isThumbnail() && !attachment->name().isEmpty()) {
            return attachment->name();
        }
    }
    // If no attachment object has a name, the first of the names the message itself lists is used.
    const QStringList names = message.attachmentNames();
    return names.isEmpty() ? QString() : names.first();
}

// The transfer state of the message's file, -1 without one.
int attachmentStatusOfMessage(const KXMessage& message) {
    // Thumbnails are passed over. Should a message carry several files, the status of the last one
    // counts.
    int status = -1;
    for (const auto& attachment : message.attachments()) {
        if (attachment && !attachment->isThumbnail()) {
            status = int(attachment->status());
        }
    }
    return status;
}
} // namespace

QVariant VQX3QIBMessagesDataProvider::data(const QModelIndex& index, int role) const {
    // Answered before the message is looked up, because the view asks it of each row at layout; it
    // needs only the kept height or the estimate.
    if (role == Qt::SizeHintRole) {
        const QSize size = index.isValid() ? layoutSizeOfRow(index.row()) : QSize();
        return size.isValid() ? QVariant(size) : QVariant();
    }
    const int tableRow = tableRowForIndex(index);
    const auto message = messageAtRow(tableRow);
    if (!message) {
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case BodyRole:
        return bodyOfRow(tableRow, *message);
    case Qt::AccessibleTextRole:
        return accessibleTextOfRow(index, tableRow, *message);
    case KindRole:
        return int(kindOfRow(tableRow));
    case SenderRole:
        return senderOfRow(tableRow);
    case TimeRole:
    case UserAndTimeRole: {
        // A message not received yet has no date to show (and nothing to log per paint).
        const QDateTime received = message->receivedDate();
        const QString date = received.isValid() ? VQX3NSDate::formattedDateStringForDate(received) : QString();
        // Both roles share the date. TimeRole gives it whatever the status, while userAndTimeText
        // leaves it out for a message still unsent.
        return role == TimeRole ? QVariant(date) : QVariant(userAndTimeText(int(message->status()), date));
    }
    case HideTimeRole:
        return shouldHideTimeLabel(tableRow);
    case FileNameRole:
        return fileNameOfMessage(*message);
    case FailedRole:
        // Sending failed; an own text that was never sent offers the same.
        return message->status() == KXMessageStatus::Failed ||
               (message->status() == KXMessageStatus::Draft && message->isFromMe() && !message->hasAttachment());
    case AttachmentStatusRole:
    case AttachmentActionRole: {
        const int status = attachmentStatusOfMessage(*message);
        return role == AttachmentStatusRole ? QVariant(status) : QVariant(attachmentActionText(status));
    }
    case LinksRole:
        return linksOfRow(tableRow);
    case BodyTextRole: {
        // The first request returns the text without link marks and starts the marking; the
        // dataChanged for BodyTextRole and LinksRole then brings the view back for them.
        const RowText* row = rowTextOfRow(tableRow);
        return row ? QVariant::fromValue(row->storage->attributedString()) : QVariant();
    }
    case AddedParticipantsRole:
        return kindOfRow(tableRow) == VQX3MessageRowKind::Participants
                   ? VQX3SystemRowTexts::addedParticipantNames(m_conversation.get(), *message)
                   : QStringList();
    case HighlightRangeRole: {
        const auto [start, length] = highlightRangeOfRow(tableRow);
        // The range travels as a point, x being the start and y the length; no match gives an
        // invalid value instead of an empty range.
        return length > 0 ? QVariant(QPoint(start, length)) : QVariant();
    }
    case AvatarRole:
    case PresenceImageRole: {
        if (!isMessageKind(kindOfRow(tableRow))) {
            return QVariant();
        }
        const auto participant = participantOfRow(tableRow);
        if (!participant) {
            return QVariant();
        }
        if (role == AvatarRole) {
            return participant->avatarImage();
        }
        // The presence picture is given only for a participant with a contact; the avatar above
        // has no such condition.
        return participant->hasContact() ? QVariant(participant->contactPresenceImage()) : QVariant();
    }
    case TableRowRole:
        return tableRow;
    case HoveredRole:
        return tableRow == m_hoveredTableRow;
    // Asking for this role lays the text out anew and updates the kept height, so it costs far
    // more than the size hint.
    case MeasuredHeightRole:
        return heightOfRow(tableRow);
    default:
        return QVariant();
    }
}

// For a sent message with the time "10:42" this gives "Me 10:42" in English. A draft or a message
// being sent has the time left out, and the space after the name remains.
QString VQX3QIBMessagesDataProvider::userAndTimeText(int status, const QString& time) {
    const bool unsent = status == int(KXMessageStatus::Draft) || status == int(KXMessageStatus::Sending);
    return cocoaFormat(QStringLiteral("%@ %@"), VQX3LocalizedString("VQX3QIBMessagesDataProvider.MeCapitalized", "Me"),
                       unsent ? QString() : time);
}
