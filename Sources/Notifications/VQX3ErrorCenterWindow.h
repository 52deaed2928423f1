#pragma once

#include "Sources/Toolkit/VQX3Popover.h"

#include <memory>
#include <QString>

inline const QString VQX3AutomationErrorCenterWindowIdentifier =
    QStringLiteral("VQX3AutomationErrorCenterWindowIdentifier");

class VQX3MouseDownMonitor;

// The popover of the error-center list under the warning triangle. It opens only
// below its anchor, never becomes the key window, and closes on a mouse press
// anywhere but inside itself or its anchor view (a press on the triangle is left to
// the triangle's own toggle) and when the application loses the focus.
class VQX3ErrorCenterWindow : public VQX3Popover {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ErrorCenterWindow");
    static constexpr double ArrowHeight = 7;
    static constexpr double ArrowWidth = 14;
    static constexpr double VerticalOffset = -4;

    VQX3ErrorCenterWindow();
    ~VQX3ErrorCenterWindow() override;

    using VQX3Popover::showRelativeToRect;
    void showRelativeToRect(const QRectF& rect, QWidget* view) override;
    void close() override;
    bool canBecomeKeyWindow() const override { return false; }
    // A mouse press at a global position.
    void onMouseDown(const QPoint& globalPosition);
    void removeEventMonitors();
    bool hasEventMonitors() const { return m_eventMonitor != nullptr; }

private:
    // Presses in this application and, standing in for presses elsewhere, the loss of
    // the activation.
    std::unique_ptr<VQX3MouseDownMonitor> m_eventMonitor;
};
