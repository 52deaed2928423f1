#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QWidget>

#include <memory>
#include <vector>

inline const QString VQX3AutomationBLACallDetailsTextFieldIdentifier =
    QStringLiteral("VQX3AutomationBLACallDetailsTextFieldIdentifier");
inline const QString VQX3AutomationBLACallImageIdentifier = QStringLiteral("VQX3AutomationBLACallImageIdentifier");
inline const QString VQX3AutomationBLACallTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationBLACallTitleTextFieldIdentifier");
inline const QString VQX3AutomationBLACallViewIdentifier = QStringLiteral("VQX3AutomationBLACallViewIdentifier");
inline const QString VQX3AutomationBLACallPrimaryActionButtonIdentifier =
    QStringLiteral("VQX3AutomationBLACallPrimaryActionButtonIdentifier");
inline const QString VQX3AutomationBLACallSecondaryActionButtonIdentifier =
    QStringLiteral("VQX3AutomationBLACallSecondaryActionButtonIdentifier");

class VQX3CallSession;
class VQX3HoverButton;
class VQX3ImageView;
class VQX3TextLabel;

// Who acts on a bridged-line call: the row of the line.
class VQX3BLACallViewDelegate {
public:
    virtual ~VQX3BLACallViewDelegate() = default;
    virtual void performPrimaryCallActionForCallSession(const std::shared_ptr<VQX3CallSession>& session) = 0;
    virtual void performSecondaryCallActionForCallSession(const std::shared_ptr<VQX3CallSession>& session) = 0;
};

// Puts a hold timer's text into "Hold %@".
namespace VQX3BLAHeldCallStateValueTransformer {
QString transformedValue(const QString& value);
}

// One call on a bridged line: who, its state (with the running call or hold time of
// an own call), and under the pointer the actions that fit the state: answer a ringing
// call, end or resume an own call, bridge into a call that runs elsewhere on the line.
class VQX3BLACallView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3BLACallView");
    inline static constexpr int RowHeight = 22;

    VQX3BLACallView(std::shared_ptr<VQX3CallSession> session, VQX3BLACallViewDelegate* delegate,
                    QWidget* parent = nullptr);

    std::shared_ptr<VQX3CallSession> callSession() const { return m_session.lock(); }
    bool hover() const { return m_hover; }
    void setHover(bool hover);
    VQX3HoverButton* primaryButton() const { return m_primaryButton; }
    VQX3HoverButton* secondaryButton() const { return m_secondaryButton; }
    VQX3ImageView* stateImageView() const { return m_stateImageView; }
    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    VQX3TextLabel* detailsTextField() const { return m_detailsTextField; }
    // The details as shown while the pointer is outside.
    QString stateText() const;
    void updateLayout();
    void performPrimaryAction();
    void performSecondaryAction();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateTitle();
    void updateActionButtons();
    void updateDetailsText();
    void observe(const QString& name, void (VQX3BLACallView::*handler)());

    std::weak_ptr<VQX3CallSession> m_session;
    VQX3BLACallViewDelegate* m_delegate = nullptr;
    bool m_hover = false;
    qint64 m_callId = 0;
    VQX3ImageView* m_stateImageView = nullptr;
    VQX3TextLabel* m_titleTextField = nullptr;
    VQX3TextLabel* m_detailsTextField = nullptr;
    VQX3HoverButton* m_primaryButton = nullptr;
    VQX3HoverButton* m_secondaryButton = nullptr;
    std::vector<ObserverToken> m_tokens;
};
