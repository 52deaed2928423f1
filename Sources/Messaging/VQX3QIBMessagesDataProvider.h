#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <set>
#include <utility>
#include <vector>

class KXMessage;
class VQX3TextStorage;
class VQX3MessagingConversation;
class VQX3MessagingParticipant;

// What a row of the message table shows, by the message's kind, direction and content.
enum class VQX3MessageRowKind : int {
    None = 0, // a kind that is never shown: an empty row
    OutgoingMessage = 1,
    IncomingMessage = 2,
    OutgoingAttachment = 3,
    IncomingAttachment = 4,
    OutgoingAnimoji = 5,
    IncomingAnimoji = 6,
    Participants = 7, // participants were added or one left
    Subject = 8,
    Closed = 9,
};

// Lays message text out the way the rows draw it and answers its height.
class VQX3MessageTextMeasurer {
public:
    // The font of message bodies: Helvetica at 12 points.
    static QFont messageFont();
    // The height of the text laid out at the width (no padding, no hyphenation).
    static qreal heightForMessageSize(const QSizeF& size, const QString& text, const QFont& font = messageFont());
};

// The model of the message table of one conversation. The table row 0 is the newest
// message and is drawn at the bottom; the list view reads from the top, so its index
// row r is table row count - 1 - r. Heights follow the row kind, the text laid out at
// the table's width and whether the row's time label is hidden. A row's size hint is
// its height as last measured (at whatever width and with whatever neighbours then), or
// an estimate (the height of a two-line text) until it is first measured: laying out every row's text before a long
// conversation is first shown would take as long as the conversation is long. MeasuredHeightRole measures the row
// afresh (the list asks it of the rows it shows and lays them out again when it
// differs).
class VQX3QIBMessagesDataProvider : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        BodyRole,
        SenderRole,
        TimeRole,
        HideTimeRole,
        FileNameRole,
        FailedRole,
        TableRowRole,
        // Whether the pointer rests on the row's joined names (they dim while it does).
        HoveredRole,
        // The names of the participants a joined row adds, in its order.
        AddedParticipantsRole,
        // A received file's status (2 ready to download, 3 downloading, 4 and 5 here),
        // or -1 without one; and what a click on its bubble does, in words.
        AttachmentStatusRole,
        AttachmentActionRole,
        // The links of the row's text (a QVariantList of start, length and URL maps),
        // found off the main thread: empty until they are marked, then the row changes.
        LinksRole,
        // An own row's line: "Me" and the time (none yet while the message is unsent).
        UserAndTimeRole,
        // The sender's round picture and presence dot on another's message row (QImage):
        // none on own rows; the dot only for a sender the contacts know.
        AvatarRole,
        PresenceImageRole,
        // The current search hit painted in the row's text: a QPoint of start and length
        // (UTF-16 units of the row's text), or none.
        HighlightRangeRole,
        // The font the row's text is drawn in (QFont); none: the message font. The
        // conference chat's rows give the theme's message font.
        BodyFontRole,
        // The row's text as it is painted (a VQX3AttributedString): the message body in
        // its font, with its links marked once they are found.
        BodyTextRole,
        // The row's height with its text laid out afresh (an int); the row's size hint
        // follows it from then on.
        MeasuredHeightRole,
    };
    static constexpr int OwnInset = 120;
    static constexpr int OtherInset = 134;
    static constexpr int MaximumTextWidth = 342;
    static constexpr int RowPadding = 51;
    static constexpr int ClosedRowHeight = 41;
    static constexpr int SubjectInset = 65;
    static constexpr int SubjectPadding = 60;
    static constexpr int OwnAnimojiHeight = 76;
    static constexpr int OtherAnimojiHeight = 89;
    static constexpr int AttachmentWithTextExtra = 175;
    static constexpr int AttachmentOnlyHeight = 140;
    static constexpr int PrecedingMessageSeconds = 60;

    explicit VQX3QIBMessagesDataProvider(QObject* parent = nullptr);
    ~VQX3QIBMessagesDataProvider() override;

    // Takes the conversation and its rows as they stand.
    void configureWithConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    std::shared_ptr<VQX3MessagingConversation> messagingConversation() const { return m_conversation; }
    // Takes the conversation's rows again: rows added at either end are inserted, any
    // other change resets the model.
    void reload();
    // The joined row whose names the pointer rests on, or -1.
    void setHoveredTableRow(int tableRow);
    int hoveredTableRow() const { return m_hoveredTableRow; }
    // The conversation's own report of its rows (row 0 its newest): the rows removed,
    // inserted or changed are taken alone, as a proxy model follows its source. Rows it
    // does not show (a draft) or that lie behind messages that were not sent fall back to
    // reload().
    void conversationDidRemoveRows(int first, int count);
    void conversationDidInsertRows(int first, int count);
    void conversationDidChangeRows(int first, int count);
    // The phrase whose matches the rows highlight (a search view), or empty.
    void setHighlightedPhrase(const QString& phrase);
    QString highlightedPhrase() const { return m_phrase; }
    // The width of the table: heights depend on it.
    void setTableWidth(int width);
    int tableWidth() const { return m_tableWidth; }

    int numberOfRows() const { return int(m_rows.size()); }
    std::shared_ptr<KXMessage> messageAtRow(int tableRow) const;
    int tableRowForMessage(const std::shared_ptr<KXMessage>& message) const;
    QModelIndex indexForTableRow(int tableRow) const;
    int tableRowForIndex(const QModelIndex& index) const;
    VQX3MessageRowKind kindOfRow(int tableRow) const;
    // The row's height, its text laid out afresh (and kept for its size hint).
    int heightOfRow(int tableRow) const;
    // The height a row not measured yet is laid out at: a text of two lines.
    int estimatedRowHeight() const;
    // A row's size as the list lays it out (its size hint): by model row.
    QSize layoutSizeOfRow(int row) const;
    bool shouldHideTimeLabel(int tableRow) const;
    // Whether the row paints the conversation's current search hit.
    bool rowHasHighlightedText(int tableRow) const;
    // Where the row paints the current search hit, as start and length in its text; a
    // length of 0 when it paints none. A text row holds the hit when the current search
    // message is its own or one shown with it: the phrase's first match, ignoring case,
    // inside that message's part of the text, or the whole part when the part lacks it.
    // A file's row holds it when the current search message is its own.
    std::pair<int, int> highlightRangeOfRow(int tableRow) const;
    // The same rule over a row's parts: each part's message id and its body, the row's
    // own first; the parts are joined by two carriage returns.
    static std::pair<int, int> highlightRange(const QList<std::pair<QString, QString>>& parts,
                                              const QString& currentMessageId, const QString& phrase);
    // The text a text or attachment row shows: its body, with the bodies of the
    // messages shown together with it.
    QString textOfRow(int tableRow) const;

    // What a click on a file's bubble does in the status: "Download", "Cancel
    // download", "Open", or nothing.
    static QString attachmentActionText(int status);
    // The line over an own message: "Me" and its time, or "Me" alone while it is a draft
    // or being sent.
    static QString userAndTimeText(int status, const QString& time);
    static VQX3MessageRowKind rowKindForMessage(const VQX3MessagingConversation& conversation,
                                                const KXMessage& message);
    static bool isMessageKind(VQX3MessageRowKind kind);
    static bool isOwnKind(VQX3MessageRowKind kind);
    // 13 for text, attachment and own animated-emoji rows, 28 for another's animated
    // emoji; 0 for the others.
    static int timeLabelHeight(VQX3MessageRowKind kind);
    // The width text is laid out at: the table width less the row's inset, at most 342.
    static int textWidthForTable(int tableWidth, bool fromMe);
    // The whole rule for one row: the kind, the measured text height, whether the body
    // is empty and whether the time label is hidden.
    static int rowHeight(VQX3MessageRowKind kind, qreal textHeight, bool bodyEmpty, bool timeLabelHidden);
    // The time label of a message row is hidden after a message from the same side,
    // received less than a minute before, when neither has a file; text and file rows
    // moreover only after an animated emoji.
    static bool shouldHideTimeLabel(VQX3MessageRowKind kind, const KXMessage& message,
                                    const std::shared_ptr<KXMessage>& preceding, bool precedingIsAnimoji);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // Whether the rows kept follow the conversation's rows one for one, the
    // conversation having had this many.
    bool rowsFollowConversation(int conversationRowCount) const;
    QString senderOfRow(int tableRow) const;
    QString bodyOfRow(int tableRow, const KXMessage& message) const;
    QString accessibleTextOfRow(const QModelIndex& index, int tableRow, const KXMessage& message) const;
    std::shared_ptr<VQX3MessagingParticipant> participantOfRow(int tableRow) const;

    std::shared_ptr<VQX3MessagingConversation> m_conversation;
    // The text rows whose messages' parts were measured since the rows were last taken:
    // a message without id, whose part a search cannot find, is told once per showing.
    mutable std::set<const KXMessage*> m_rangesSetUp;
    void setUpRangesOfRow(const std::shared_ptr<KXMessage>& message, VQX3MessageRowKind kind) const;
    std::vector<std::shared_ptr<KXMessage>> m_rows; // newest first
    QString m_phrase;
    int m_tableWidth = 400;
    // The text a row paints, kept per message while the rows are the same: the body's
    // text storage, whose links are marked after it is first painted, and those links.
    struct RowText {
        QString text;
        QPointer<VQX3TextStorage> storage;
        QVariantList links;
    };
    mutable QHash<QString, RowText> m_rowTexts; // by message identifier
    // The row's text storage, made (and its links looked for) on the first request;
    // none for a row without text.
    const RowText* rowTextOfRow(int tableRow) const;
    QVariantList linksOfRow(int tableRow) const;
    int m_hoveredTableRow = -1;
    // The rows' heights as last measured, by table row, 0 for a row never measured: a
    // row's text, its neighbour or the width may have changed since, and the list
    // measures the rows it shows again.
    mutable std::vector<int> m_heights;
    mutable qreal m_lineHeight = 0;
    mutable int m_estimatedHeight = 0;
};
