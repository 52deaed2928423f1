#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class VQX3CallSessionManager;
class VQX3CallSession;
class VQX3TouchBar;

// The moderator group of the active call's touch strip: a record button (start, stop or
// resume a paused recording) and "Silence all". No Linux desktop has such a strip, so
// touchBar() says so and answers nothing; the buttons' titles, enabled states and
// actions are kept, so the group behaves the same wherever one exists.
class VQX3ConferenceModeratorTouchBarController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceModeratorTouchBarController");
    inline static const QString CustomizationIdentifier =
        QStringLiteral("com.vornu.lorimel.touchbar.conferenceModerator");
    inline static const QString GroupItemIdentifier =
        QStringLiteral("com.vornu.lorimel.touchbar.conferenceModerator.group");
    inline static const QString RecordItemIdentifier =
        QStringLiteral("com.vornu.lorimel.touchbar.conferenceModerator.record");
    inline static const QString SilenceAllItemIdentifier =
        QStringLiteral("com.vornu.lorimel.touchbar.conferenceModerator.silenceAll");

    // A button of the strip as it would show.
    struct Button {
        QString title;
        QString imageName;
        bool enabled = false;
    };
    // An item of the strip: its identifier, the label the customisation shows and, for
    // the group, the items inside it in order.
    struct Item {
        QString identifier;
        QString customizationLabel;
        QList<Item> items;
    };

    // The strip acts on its call among the given call sessions.
    explicit VQX3ConferenceModeratorTouchBarController(std::weak_ptr<VQX3CallSessionManager> calls);
    VQX3ConferenceModeratorTouchBarController(const VQX3ConferenceModeratorTouchBarController&) = delete;
    VQX3ConferenceModeratorTouchBarController& operator=(const VQX3ConferenceModeratorTouchBarController&) = delete;

    // Whether this desktop has a touch strip: never.
    static bool touchBarAvailable() { return false; }
    // A new strip for the group each time it is asked; none where there is no strip.
    std::shared_ptr<VQX3TouchBar> touchBar() const;
    // The group for its identifier; nothing for any other.
    std::optional<Item> touchBarMakeItemForIdentifier(const QString& identifier) const;

    qint64 callId() const { return m_callId; }
    // Follows the call's recording and capabilities from then on: the record button says
    // what a press does (start, stop or resume).
    void setCallId(qint64 callId);
    const Button& recordButton() const { return m_recordButton; }
    const Button& silenceAllButton() const { return m_silenceAllButton; }
    void recordClicked();
    void silenceAllClicked();

private:
    void createViews();
    void updateViews();
    std::shared_ptr<VQX3CallSession> callSession() const;

    qint64 m_callId = 0;
    const std::weak_ptr<VQX3CallSessionManager> m_calls;
    Button m_recordButton;
    Button m_silenceAllButton;
    std::vector<ObserverToken> m_tokens;
};
