#pragma once

#include "Sources/Messaging/VQX3ChatInputContainerAttachmentView.h"

#include <QString>

// The automation identifiers of the conversation view's controls. VQX3ConversationViewController
// names them under its own name.
class VQX3ConversationViewIdentifiers {
public:
    inline static const QString TitleIdentifier = QStringLiteral("VQX3AutomationQIBConversationTitleIdentifier");
    inline static const QString MessageListIdentifier = QStringLiteral("VQX3AutomationQIBMessagesTableViewIdentifier");
    // The text of a message taken for selection, laid over its bubble.
    inline static const QString MessageTextViewIdentifier = QStringLiteral("VQX3AutomationQIBMessageViewIdentifier");
    inline static const QString InputIdentifier = QStringLiteral("VQX3AutomationQIBMessageInputIdentifier");
    inline static const QString SendButtonIdentifier = QStringLiteral("VQX3AutomationQIBSendButtonIdentifier");
    inline static const QString CallButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsViewDialAudioButtonIdentifier");
    inline static const QString VideoCallButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsViewDialVideoButtonIdentifier");
    inline static const QString MenuButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsViewMenuButtonIdentifier");
    inline static const QString ParticipantListButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsViewParticipantListButtonIdentifier");
    inline static const QString AttachButtonIdentifier =
        QStringLiteral("VQX3AutomationQibWindowAttachmenButtonIdentifier");
    inline static const QString AttachmentViewIdentifier = QStringLiteral("VQX3AutomationQIBDraftAttachmentIdentifier");
    inline static const QString AttachmentThumbnailIdentifier =
        VQX3ChatInputContainerAttachmentView::ThumbnailIdentifier;
    inline static const QString AttachmentStatusIdentifier =
        QStringLiteral("VQX3AutomationQIBDraftAttachmentStatusIdentifier");
    inline static const QString DeleteAttachmentIdentifier =
        VQX3ChatInputContainerAttachmentView::DeleteAttachmentIdentifier;
    inline static const QString CounterIdentifier = QStringLiteral("VQX3AutomationQIBCharacterCounterIdentifier");
    inline static const QString ClearMessageIdentifier =
        QStringLiteral("VQX3AutomationQibWindowClearInputTextViewButtonIdentifier");
    inline static const QString SubjectFieldIdentifier =
        QStringLiteral("VQX3AutomationQibWindowEnteredSubjectTextFieldIdentifier");
    inline static const QString SubjectDoneIdentifier =
        QStringLiteral("VQX3AutomationQibWindowDoneSubjectButtonIdentifier");
    inline static const QString SubjectEmojiIdentifier =
        QStringLiteral("VQX3AutomationQibWindowSubjectEmojiButtonIdentifier");
    inline static const QString SubjectClearIdentifier =
        QStringLiteral("VQX3AutomationQibWindowClearSubjectTextFieldIdentifier");
    inline static const QString BannerIdentifier = QStringLiteral("VQX3AutomationQIBNewMessageBannerIdentifier");
    inline static const QString TypingIdentifier = QStringLiteral("VQX3AutomationQIBTypingLabelIdentifier");
    inline static const QString TypingLineIdentifier = QStringLiteral("VQX3AutomationQIBTypingLineIdentifier");
    inline static const QString TypingAvatarIdentifier = QStringLiteral("VQX3AutomationQIBTypingAvatarIdentifier");
    inline static const QString DropWarningIdentifier = QStringLiteral("VQX3AutomationQIBDropWarningIdentifier");
    inline static const QString ProgressIdentifier = QStringLiteral("VQX3AutomationQIBMessagesProgressIdentifier");

protected:
    VQX3ConversationViewIdentifiers() = default;
};

// The sizes and timings of the conversation view: the pictures, the input's heights, the
// subject editor's animation, the reading timer and the search page. VQX3ConversationViewController
// names them under its own name.
class VQX3ConversationViewMetrics {
public:
    static constexpr int AttachmentThumbnailSize = 50;
    static constexpr int TypingAvatarSize = 20;
    static constexpr int ProgressIndicatorSize = 20;
    // The subject editor slides open and shut in this time.
    static constexpr int SubjectAnimationMilliseconds = 1000;
    static constexpr int MessageIconSize = 32;
    static constexpr double ReadTimerInterval = 3.0;
    static constexpr double ReloadThrottle = 0.5;
    static constexpr int NearBottomDistance = 34;
    static constexpr int SearchPageSize = 15;
    // Messages handed to the server for marking stay pending this many ticks; one that
    // is still unread after them may be queued again.
    static constexpr int PendingReadTicks = 3;
    static constexpr int MinimumInputHeight = 37;
    static constexpr int MaximumInputHeight = 75;
    static constexpr int AttachmentInputHeight = 93;
    static constexpr int ClearedInputHeight = 36;
    // Halving a pasted picture stops at this many steps.
    static constexpr int MaximumPictureHalvings = 12;

protected:
    VQX3ConversationViewMetrics() = default;
};
