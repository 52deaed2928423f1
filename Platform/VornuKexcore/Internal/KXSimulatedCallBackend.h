#pragma once

#include "KXCallBackend.h"

// The simulated deployment's call server behind the backend seam: every request goes
// to it as it stands.
class KXSimulatedCallBackend : public KXCallBackend {
public:
    explicit KXSimulatedCallBackend(std::shared_ptr<SimulatedCallServer> server) : m_server(std::move(server)) {}

    QString serverName() const override { return m_server->serverName(); }
    QString displayNameForAccount(const QString& address) const override {
        return m_server->displayNameForAccount(address);
    }
    void registerEndpoint(const QString& address, const QString& password,
                          const std::weak_ptr<SimulatedCallEndpoint>& endpoint,
                          RegistrationCompletion completion) override;
    int unregisterEndpoint(const QString& address, const SimulatedCallEndpoint* endpoint) override {
        return m_server->unregisterEndpoint(address, endpoint);
    }
    qint64 placeCall(const QString& fromAddress, const std::weak_ptr<SimulatedCallEndpoint>& from,
                     const QString& toAddress, bool /*withVideo*/) override {
        return m_server->placeCall(fromAddress, from, toAddress);
    }
    qint64 placeMeetMeCall(const QString& fromAddress, const std::weak_ptr<SimulatedCallEndpoint>& from,
                           const QString& toAddress, const QString& passcode, bool /*withVideo*/) override {
        return m_server->placeCall(fromAddress, from, toAddress, passcode);
    }
    int answerDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool /*withVideo*/) override {
        return m_server->answerDialog(dialogId, by);
    }
    int rejectDialog(qint64 dialogId, const SimulatedCallEndpoint* by, int code, int protocolCode) override {
        return m_server->rejectDialog(dialogId, by, code, protocolCode);
    }
    int hangUpDialog(qint64 dialogId, const SimulatedCallEndpoint* by) override {
        return m_server->hangUpDialog(dialogId, by);
    }
    int holdDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool hold) override {
        return m_server->holdDialog(dialogId, by, hold);
    }
    int sendDigit(qint64 dialogId, const SimulatedCallEndpoint* by, QChar digit) override {
        return m_server->sendDigit(dialogId, by, digit);
    }
    int changeDialogMedia(qint64 dialogId, const SimulatedCallEndpoint* by, bool /*withVideo*/) override {
        return m_server->changeDialogMedia(dialogId, by);
    }
    int transferDialog(qint64 dialogId, const SimulatedCallEndpoint* by, const QString& target) override {
        return m_server->transferDialog(dialogId, by, target);
    }
    int transferToDialog(qint64 dialogId, qint64 targetDialogId, const SimulatedCallEndpoint* by) override {
        return m_server->transferToDialog(dialogId, targetDialogId, by);
    }
    SimulatedIncomingCallDetails incomingCallDetails(qint64 dialogId) const override {
        return m_server->incomingCallDetails(dialogId);
    }
    QString dialogCallee(qint64 dialogId) const override { return m_server->dialogCallee(dialogId); }
    QString dialogCalleeDisplayName(qint64 dialogId) const override {
        return m_server->dialogCalleeDisplayName(dialogId);
    }
    int audioPacketLossPercent(qint64) const override { return m_server->audioPacketLossPercent(); }
    int videoPacketLossFraction(qint64) const override { return m_server->videoPacketLossFraction(); }

private:
    std::shared_ptr<SimulatedCallServer> m_server;
};
