#pragma once

#include "VQX3CallLogItem.h"

#include <QWidget>

#include <functional>
#include <memory>

class VQX3VideoFeatureManager;
class ObserverToken;
class QLabel;
class QVBoxLayout;
class VQX3CallLogsManager;
class VQX3HoverButton;

inline const QString VQX3AutomationCallDetailsViewIdentifier =
    QStringLiteral("VQX3AutomationCallDetailsViewIdentifier");
inline const QString VQX3AutomationCallDetailsNameIdentifier =
    QStringLiteral("VQX3AutomationCallDetailsNameIdentifier");
inline const QString VQX3AutomationCallDetailsKindIdentifier =
    QStringLiteral("VQX3AutomationCallDetailsKindIdentifier");
inline const QString VQX3AutomationCallDetailsLineIdentifier =
    QStringLiteral("VQX3AutomationCallDetailsLineIdentifier");
inline const QString VQX3AutomationCallDetailsCallIdentifier =
    QStringLiteral("VQX3AutomationCallDetailsCallIdentifier");
inline const QString VQX3AutomationCallDetailsAudioButtonIdentifier =
    QStringLiteral("VQX3AutomationCallDetailsAudioButtonIdentifier");
inline const QString VQX3AutomationCallDetailsVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationCallDetailsVideoButtonIdentifier");
inline const QString VQX3AutomationCallDetailsRejoinButtonIdentifier =
    QStringLiteral("VQX3AutomationCallDetailsRejoinButtonIdentifier");

// The details of one history entry: the party's name, the kind of call, the line it was
// on, one line per grouped call (time and duration, or "Missed"), and the call-back or,
// for a past portal meeting, the rejoin buttons. It follows the history: when the
// entry is regrouped it shows the group that now holds its call.
class VQX3CallDetailsView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallDetailsView");
    // Asked to call back (or rejoin) the entry, with or without video.
    using CallHandler = std::function<void(const VQX3CallLogItemPtr& item, bool video)>;

    // The video button follows the given video gates (non-null); after a rebuild the
    // entry is found again in `manager`, held weakly.
    VQX3CallDetailsView(std::shared_ptr<VQX3CallLogsManager> manager, VQX3CallLogItemPtr item,
                        std::shared_ptr<VQX3VideoFeatureManager> videoGates, QWidget* parent = nullptr);
    ~VQX3CallDetailsView() override;

    void setCallHandler(CallHandler handler) { m_callHandler = std::move(handler); }
    const VQX3CallLogItemPtr& callLogItem() const { return m_item; }
    void reloadData();

    QLabel* nameLabel() const { return m_name; }
    VQX3HoverButton* audioButton() const { return m_audio; }
    VQX3HoverButton* videoButton() const { return m_video; }
    VQX3HoverButton* rejoinButton() const { return m_rejoin; }
    QList<QLabel*> callLines() const { return m_callLines; }

private:
    VQX3HoverButton* makeButton(const QString& title, const QString& automationId, const QString& accessibleName);

    const std::weak_ptr<VQX3CallLogsManager> m_manager;
    VQX3CallLogItemPtr m_item;
    const std::shared_ptr<VQX3VideoFeatureManager> m_videoGates;
    CallHandler m_callHandler;
    QLabel* m_name = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_line = nullptr;
    QVBoxLayout* m_callsLayout = nullptr;
    QList<QLabel*> m_callLines;
    VQX3HoverButton* m_audio = nullptr;
    VQX3HoverButton* m_video = nullptr;
    VQX3HoverButton* m_rejoin = nullptr;
    std::unique_ptr<ObserverToken> m_updates;
};
