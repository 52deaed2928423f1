#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

inline const QString VQX3AutomationRemoteControlPresenterLabelIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlPresenterLabelIdentifier");
inline const QString VQX3AutomationRemoteControlPresenterCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlPresenterCloseButtonIdentifier");

// What the presenter's toolbar bar shows while another participant controls the
// presenter's computer: "%@ has Control" with the controller's name, shortened to fit,
// and the close button that takes control back.
class VQX3RemoteControlPresenterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaximumWidth = 245;
    static constexpr int LabelRoom = 230;

    explicit VQX3RemoteControlPresenterView(QWidget* parent = nullptr);
    // Nothing happens for a missing name.
    void setParticipantName(const QString& name);
    // The room the name has: 230 points less what the text around it takes.
    int maxParticipantNameWidth() const;
    QLabel* labelTextField() const { return m_label; }
    QPushButton* closeButton() const { return m_closeButton; }

private:
    QLabel* m_label = nullptr;
    QPushButton* m_closeButton = nullptr;
};
