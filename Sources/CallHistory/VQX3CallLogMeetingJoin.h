#pragma once

#include "VQX3CallLogItem.h"

#include "Sources/CallHistory/VQX3PresentationOnlyModeCallbackNumberViewController.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"

#include "Platform/Foundation/Error.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class VQX3AlertHandler;
class VQX3MeetingsSession;
class QWidget;

Q_DECLARE_METATYPE(VQX3CallLogItemPtr)

// Rejoining a past portal meeting from the history: the request goes to the shared
// portal dialer, a room that is gone is told as such and any other failure as the
// error's alert; an entry last joined presentation-only asks first whether to do so
// again, and then which number the portal is to call back.
class VQX3CallLogMeetingJoin : public VQX3PresentationOnlyModeCallbackViewControllerDelegate,
                               public std::enable_shared_from_this<VQX3CallLogMeetingJoin> {
public:
    using Joiner = std::function<void(const VQX3VerdakDialRequest& request)>;

    // The owner's class name goes into the log lines; the joiner carries a request out
    // (the shared dialer with its alerts unless the owner says otherwise); the anchor is
    // the view whose window the callback popover is shown over; the questions are asked
    // through `alerts`.
    VQX3CallLogMeetingJoin(QString className, Joiner joiner, VQX3AlertHandler& alerts, QWidget* anchor);

    // Hands the request to the shared dialer, joined in the given session; the alerts
    // show through `alerts` only while `alive` says the owner still exists.
    static void joinVerdakCallWithRequest(const std::shared_ptr<VQX3MeetingsSession>& session, VQX3AlertHandler& alerts,
                                          const VQX3VerdakDialRequest& request, const QString& className,
                                          std::function<bool()> alive);
    // The alert of a failed join.
    static void showJoinError(VQX3AlertHandler& alerts, const Error& error);
    static QString virtualRoomNotFoundText();

    // The YES/NO question; NO runs `withoutPresentationOnly`, YES opens the callback
    // popover for the entry.
    void showAlertForPresentationOnlyModeForItem(const VQX3CallLogItemPtr& item,
                                                 std::function<void()> withoutPresentationOnly);
    // YES to the question: the popover for the entry.
    void openCallbackPopoverForItem(const VQX3CallLogItemPtr& item);
    void presentationOnlyModeCallBackDidCallActionWithCallbackNumber(const QString& number,
                                                                     const QVariant& item) override;
    VQX3PresentationOnlyModeCallbackNumberViewController* automaticCallbackViewController() const {
        return m_automaticCallbackViewController.get();
    }
    void setJoiner(Joiner joiner) { m_joiner = std::move(joiner); }
    // The view over whose window the callback popover opens.
    void setAnchor(QWidget* anchor) { m_anchor = anchor; }
    // The line logged when a callback number is chosen (given the number); by default the
    // history list's, which tells the number's length only.
    void setCallbackNumberLog(std::function<void(const QString& number)> log) { m_callbackNumberLog = std::move(log); }

private:
    QString m_className;
    Joiner m_joiner;
    VQX3AlertHandler& m_alerts;
    QPointer<QWidget> m_anchor;
    std::function<void(const QString& number)> m_callbackNumberLog;
    std::unique_ptr<VQX3PresentationOnlyModeCallbackNumberViewController> m_automaticCallbackViewController;
};
