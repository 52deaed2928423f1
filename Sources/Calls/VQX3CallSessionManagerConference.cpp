#include "VQX3CallSessionManager.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Platform/Foundation/SharedInstances.h"

namespace {

// The addresses of one multi-participant dial-out still to be answered. The completion
// runs when the last one is answered; an answer that never comes (the request was
// dropped with its session, or a confirmation was declined) counts as a failure.
class VQX3CallSessionManagerDialoutGroup {
public:
    explicit VQX3CallSessionManagerDialoutGroup(std::function<void(const QStringList&)> completion)
        : m_completion(std::move(completion)) {}
    void enter() { ++m_pending; }
    void leave(const QString& address, bool failed) {
        if (failed) {
            m_failed << address;
        }
        if (--m_pending == 0 && m_completion) {
            auto completion = std::exchange(m_completion, nullptr);
            const QStringList failedAddresses = m_failed;
            dispatchMain([completion, failedAddresses] { completion(failedAddresses); });
        }
    }

private:
    std::function<void(const QStringList&)> m_completion;
    QStringList m_failed;
    int m_pending = 0;
};

// One address's answer: reported once, by the completion or, when that never runs, by
// the ticket's end.
class VQX3CallSessionManagerDialoutTicket {
public:
    VQX3CallSessionManagerDialoutTicket(std::shared_ptr<VQX3CallSessionManagerDialoutGroup> group, QString address)
        : m_group(std::move(group)), m_address(std::move(address)) {
        m_group->enter();
    }
    ~VQX3CallSessionManagerDialoutTicket() { answer(true); }
    void answer(bool failed) {
        if (auto group = std::exchange(m_group, nullptr)) {
            group->leave(m_address, failed);
        }
    }

private:
    std::shared_ptr<VQX3CallSessionManagerDialoutGroup> m_group;
    QString m_address;
};

} // namespace

void VQX3CallSessionManager::addParticipants(const QStringList& addresses, qint64 callId,
                                             std::function<void(const QStringList& failed)> completion) {
    auto session = callSessionWithID(callId);
    auto group = std::make_shared<VQX3CallSessionManagerDialoutGroup>(std::move(completion));
    // Held for the whole loop so that the completion cannot run before every address
    // is under way.
    auto loop = std::make_shared<VQX3CallSessionManagerDialoutTicket>(group, QString());
    for (const QString& address : addresses) {
        auto ticket = std::make_shared<VQX3CallSessionManagerDialoutTicket>(group, address);
        if (!session) {
            continue; // the ticket's end counts it as failed
        }
        const bool asked = session->transfers().addParticipantToConference(
            address, [ticket](const std::optional<Error>& error) { ticket->answer(error.has_value()); });
        if (!asked) {
            VQX3Log::error("[%@] Participant %@ was refused by the call. { Called from: %@ }",
                           QStringLiteral("VQX3CallSessionManager"), address, session->description());
        }
    }
    loop->answer(false);
}
