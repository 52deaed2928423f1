#pragma once

#include <QDialog>
#include <QSize>

class VQX3TextView;

inline const QString VQX3AutomationRemoteControlClipboardWindowIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlClipboardWindowIdentifier");
inline const QString VQX3AutomationRemoteControlClipboardWindowClipboardTextViewIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlClipboardWindowClipboardTextViewIdentifier");
inline const QString VQX3AutomationRemoteControlClipboardWindowCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlClipboardWindowCancelButtonIdentifier");

// The sheet in which a controller pastes text for the presenter's computer; every
// paste goes to the text view's delegate. "Cancel" ends it with code 0.
class VQX3RemoteControlClipboardWindow : public QDialog {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3RemoteControlClipboardWindow");
    static constexpr QSize ContentSize{353, 175};
    static constexpr int SideMargin = 17;
    static constexpr int TextAreaHeight = 28;

    explicit VQX3RemoteControlClipboardWindow(QWidget* parent = nullptr);
    VQX3TextView* clipboardTextView() const { return m_textView; }

protected:
    // The rounded, faintly see-through navy panel.
    void paintEvent(QPaintEvent* event) override;

private:
    VQX3TextView* m_textView = nullptr;
};
