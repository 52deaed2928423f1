#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class VQX3CallSession;
namespace VQX3CallWindowServices {
class ParticipantNumberPrompt;
}

// Builds an ad-hoc conference on a call server without a conference factory: the
// call is held, a consultation call goes to the new participant, and once it is
// answered and the user confirms, the held call is merged with it. One per call
// session, holding it weakly; after every attempt (merged, declined, failed or
// ended) it is ready for the next one.
class VQX3YqConferenceCreationHandler : public std::enable_shared_from_this<VQX3YqConferenceCreationHandler> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3YqConferenceCreationHandler");

    static std::shared_ptr<VQX3YqConferenceCreationHandler>
    initWithCallSession(const std::shared_ptr<VQX3CallSession>& callSession);
    // Stops observing both calls and ends the attempt in progress; a consultation call
    // already placed goes on as an ordinary call.
    ~VQX3YqConferenceCreationHandler();

    // An addition is under way, from the number prompt to the end of the merge.
    bool addYqParticpantPending() const { return m_pending; }
    // Asks the user for the number to add; a cancelled or empty answer ends the addition.
    void addParticipantToCall();
    // Starts the consultation call to the number; an empty number does nothing.
    void mergeToCallWithContactNumber(const QString& number);
    std::shared_ptr<VQX3CallSession> consultationSession() const { return m_consultation.lock(); }
    // This call's add-someone window, made on first use and reused.
    std::shared_ptr<VQX3CallWindowServices::ParticipantNumberPrompt> addYQParticipantWindow() const {
        return m_addYQParticipantWindow;
    }

    QString description() const;

private:
    void logCalled(const char* method) const;
    bool showAddYQParticipantWindowWithCompletionHandler(std::function<void(const QString& number)> completion);
    void mergeOriginatorCallDidEnd();
    void consultationDidEstablish();
    void askToCompleteMerge();
    void cleanUp();

    std::weak_ptr<VQX3CallSession> m_callSession;
    std::weak_ptr<VQX3CallSession> m_consultation;
    std::shared_ptr<VQX3CallWindowServices::ParticipantNumberPrompt> m_addYQParticipantWindow;
    bool m_pending = false;
    // The add-someone window is open for this call.
    bool m_asking = false;
    std::vector<ObserverToken> m_observers;
    std::vector<ObserverToken> m_consultationObservers;
};
