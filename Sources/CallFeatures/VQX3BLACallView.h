#pragma once

#include <QWidget>

#include <memory>

class VQX3CallSession;
class VQX3HoverButton;
class VQX3TextLabel;

// One call on a bridged line: who, its state, and under the pointer the action that
// fits the state (answer a ringing call, end an own call, bridge into a call that runs
// elsewhere on the line).
class VQX3BLACallView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3BLACallView");
    inline static constexpr int RowHeight = 22;

    explicit VQX3BLACallView(std::shared_ptr<VQX3CallSession> session, QWidget* parent = nullptr);

    std::shared_ptr<VQX3CallSession> callSession() const { return m_session; }
    VQX3HoverButton* primaryButton() const { return m_primaryButton; }
    QString stateText() const;
    void refresh();
    void primaryAction();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::shared_ptr<VQX3CallSession> m_session;
    VQX3TextLabel* m_nameTextField = nullptr;
    VQX3TextLabel* m_stateTextField = nullptr;
    VQX3HoverButton* m_primaryButton = nullptr;
};
