#pragma once

#include "Sources/MainWindow/VQX3ConferencePasscodeViewController.h"
#include <QString>

inline const QString VQX3AutomationConferenceOneTimePinPopoverIdentifier =
    QStringLiteral("VQX3AutomationConferenceOneTimePinPopoverIdentifier");

// The passcode popover as the one-time PIN form: the PIN the owner of a virtual room
// chooses for the participants goes back to the finish callback, once per showing.
class VQX3ConferenceOneTimePinViewController : public VQX3ConferencePasscodeViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceOneTimePinViewController");
    using FinishBlock = std::function<void(const QString& pin, bool cancelled)>;

    explicit VQX3ConferenceOneTimePinViewController(QWidget* parent = nullptr);
    void setFinishBlock(FinishBlock block) { m_finishBlock = std::move(block); }

protected:
    void enter() override;
    void exit() override;

private:
    FinishBlock m_finishBlock;
};
