#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

inline const QString VQX3AutomationRemoteControlBarViewIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlBarViewIdentifier");
inline const QString VQX3AutomationRemoteControlBarViewRemoteControlObserverLabelIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlBarViewRemoteControlObserverLabelIdentifier");
inline const QString VQX3AutomationRemoteControlBarViewPasteButtonIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlBarViewPasteButtonIdentifier");
inline const QString VQX3AutomationRemoteControlBarViewCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlBarViewCloseButtonIdentifier");

// The red bar under a received sharing's toolbar while remote control runs; it holds
// either the controller's own content or the observers' one.
class VQX3RemoteControlBarView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3RemoteControlBarView");
    static constexpr int BarHeight = 25;

    explicit VQX3RemoteControlBarView(QWidget* parent = nullptr);
    QWidget* contentView() const { return m_content; }
    void setContentView(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_content;
};

// The bar's content for the local user in control: "REMOTE CONTROL", paste and close.
class VQX3RemoteControlParticipantView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3RemoteControlParticipantView(QWidget* parent = nullptr);
    QPushButton* pasteButton() const { return m_pasteButton; }
    QPushButton* closeButton() const { return m_closeButton; }

private:
    QPushButton* m_pasteButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

// The bar's content while another participant controls: "%@ has Control".
class VQX3RemoteControlObserverView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3RemoteControlObserverView(QWidget* parent = nullptr);
    void setParticipantName(const QString& name);
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
};
