#pragma once

#include <QWidget>

inline const QString VQX3AutomationRemoteControlGrantListWindowIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantListWindowIdentifier");

// The grant list's window: borderless and clear, above other windows at the status
// level, and able to take the keyboard for the list's search field.
class VQX3RemoteControlParticipantListMenuWindow : public QWidget {
    Q_OBJECT

public:
    explicit VQX3RemoteControlParticipantListMenuWindow(QWidget* parent = nullptr);
    // The view shown, filling the window.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return m_contentView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_contentView = nullptr;
};
