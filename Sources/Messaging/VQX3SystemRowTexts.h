#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class KXMessage;
class KXMessagingParticipant;
class VQX3MessagingConversation;

// What the rows of events say: participants who joined or left, a subject set, the
// conversation closed, and the colour of a one-line notice. Every text is made anew
// from the message and the conversation's participants as they stand, so a row shown
// again (or after a contact was matched) never keeps another message's words.
class VQX3SystemRowTexts {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AddConversationParticipantView");

    // A joined or left row: the description line, and the hover line that stands for
    // it when several joined at once (then the description is empty).
    struct JoinedLeft {
        QString description;
        QString hoverText;
        bool hoverHidden = true;
    };
    static JoinedLeft joinedLeftTexts(const VQX3MessagingConversation* conversation, const KXMessage& message);
    // The names of the participants added by the message, in its order.
    static QStringList addedParticipantNames(const VQX3MessagingConversation* conversation, const KXMessage& message);
    // The header of the added-participants list: "Added(3)".
    static QString addedParticipantsTitle(qsizetype count);

    // A subject row: who set it, and the subject in quotation marks.
    static QString subjectAuthorText(const VQX3MessagingConversation* conversation, const KXMessage& message);
    static QString subjectText(const KXMessage& message);

    // A closed row: closed for inactivity (reason 2) or by the administrator.
    static QString closedText(const KXMessage& message);

    // The colour key of a notice row by its type: 0 an error, 1 the list's empty
    // search result, 2 the popover's; any other type keeps the current colour.
    static QString noticeColorKey(unsigned type, const QString& currentKey);

    // The name shown for an SDK participant: the matching conversation participant's,
    // else its own display name, else its address.
    static QString nameForParticipant(const VQX3MessagingConversation* conversation,
                                      const std::shared_ptr<KXMessagingParticipant>& participant);
};
