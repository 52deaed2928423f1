#pragma once

#include "Sources/Toolkit/VQX3Popover.h"

#include <QString>

inline const QString VQX3AutomationNexboardCallUsingAudioButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardCallUsingAudioButtonIdentifier");
inline const QString VQX3AutomationNexboardCallUsingVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardCallUsingVideoButtonIdentifier");
inline const QString VQX3AutomationNexboardCallContextMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationNexboardCallContextMenuWindowIdentifier");

class VQX3HoverButton;
class VQX3NexboardCallContextMenuWindow;

class VQX3AlternateCallMethodMenuWindowDelegate {
public:
    virtual ~VQX3AlternateCallMethodMenuWindowDelegate() = default;
    virtual void nexboardCallContextMenuWindowDidRequestCalling(VQX3NexboardCallContextMenuWindow* window) = 0;
};

// The small popover that a dashboard row's call button opens on a right click, to call
// by the other method than the button's own: one "Call using Audio" or "Call using
// Video" button. Pressing it tells the delegate once and closes the popover.
class VQX3NexboardCallContextMenuWindow : public VQX3Popover {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardCallContextMenuWindow");

    VQX3NexboardCallContextMenuWindow(bool video, VQX3AlternateCallMethodMenuWindowDelegate* callDelegate);

    bool isVideo() const { return m_video; }
    VQX3HoverButton* button() const { return m_button; }
    void buttonClicked();

private:
    bool m_video;
    VQX3AlternateCallMethodMenuWindowDelegate* m_callDelegate;
    VQX3HoverButton* m_button = nullptr;
};
