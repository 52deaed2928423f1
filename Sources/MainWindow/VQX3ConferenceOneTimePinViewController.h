#pragma once

#include "Sources/MainWindow/VQX3ConferencePasscodeViewController.h"
#include <QString>

inline const QString VQX3AutomationConferenceOneTimePinPopoverIdentifier =
    QStringLiteral("VQX3AutomationConferenceOneTimePinPopoverIdentifier");

// The PIN prompt as the one-time PIN form: the PIN the owner of a virtual room chooses
// for the participants, typed in plain digits, goes back to the finish block instead of
// to a conference.
class VQX3ConferenceOneTimePinViewController : public VQX3ConferencePasscodeViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceOneTimePinViewController");
    using FinishBlock = std::function<void(const QString& pin, bool cancelled)>;

    explicit VQX3ConferenceOneTimePinViewController(VQX3AlertHandler& alerts, QWidget* parent = nullptr);
    FinishBlock finishBlock() const { return m_finishBlock; }
    void setFinishBlock(FinishBlock block) { m_finishBlock = std::move(block); }
    void sendPasscode() override;

protected:
    void exitButtonClicked() override;

private:
    FinishBlock m_finishBlock;
};
