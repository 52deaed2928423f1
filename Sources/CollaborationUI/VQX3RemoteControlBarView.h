#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class VQX3HoverButton;

inline const QString VQX3AutomationRemoteControlBarViewIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlBarViewIdentifier");
inline const QString VQX3AutomationRemoteControlBarViewRemoteControlObserverLabelIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlBarViewRemoteControlObserverLabelIdentifier");
inline const QString VQX3AutomationRemoteControlBarViewPasteButtonIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlBarViewPasteButtonIdentifier");
inline const QString VQX3AutomationRemoteControlBarViewCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlBarViewCloseButtonIdentifier");

// The red bar that hangs under a sharing's toolbar while remote control runs: a
// rounded end on each side of a red middle that holds the content view (the
// controller's own, the observers' or the presenter's).
class VQX3RemoteControlBarView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3RemoteControlBarView");
    static constexpr int BarHeight = 18;

    explicit VQX3RemoteControlBarView(QWidget* parent = nullptr);
    QWidget* contentView() const { return m_content; }
    void setContentView(QWidget* view);
    // The red middle between the two ends.
    QWidget* containerView() const { return m_container; }

private:
    QWidget* m_container = nullptr;
    QPointer<QWidget> m_content;
};

// The bar's content for the local user in control: "REMOTE CONTROL" (cut at the end
// when short of room), then paste and close between thin separators; at most 300 wide.
class VQX3RemoteControlParticipantView : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaximumWidth = 300;
    static constexpr int PasteButtonWidth = 31;
    static constexpr int CloseButtonWidth = 16;

    explicit VQX3RemoteControlParticipantView(QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }
    VQX3HoverButton* pasteButton() const { return m_pasteButton; }
    VQX3HoverButton* closeButton() const { return m_closeButton; }

private:
    QLabel* m_label = nullptr;
    VQX3HoverButton* m_pasteButton = nullptr;
    VQX3HoverButton* m_closeButton = nullptr;
};

// The bar's content while another participant controls: "%@ has Control", the name
// shortened so that the whole fits 230; at most 245 wide.
class VQX3RemoteControlObserverView : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaximumWidth = 245;
    static constexpr int LabelRoom = 230;

    explicit VQX3RemoteControlObserverView(QWidget* parent = nullptr);
    // Nothing for a missing name.
    void setParticipantName(const QString& name);
    int maxParticipantNameWidth() const;
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
};
