#pragma once

#include "Sources/Toolkit/VQX3Popover.h"

#include <memory>
#include <QString>

inline const QString VQX3AutomationTooltipWindowIdentifier = QStringLiteral("VQX3AutomationTooltipWindowIdentifier");

class VQX3MouseDownMonitor;

// The bubble of a custom tooltip: a popover without arrow in the theme's light blue,
// above the application's other windows, that never becomes the key window and
// closes on the next mouse press anywhere in the application (the press still
// reaches its target), when another window becomes key or any window disappears.
class VQX3TooltipWindow : public VQX3Popover {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3TooltipWindow");

    VQX3TooltipWindow();
    ~VQX3TooltipWindow() override;

    using VQX3Popover::showRelativeToRect;
    void showRelativeToRect(const QRectF& rect, QWidget* view) override;
    void close() override;
    bool canBecomeKeyWindow() const override { return false; }
    void addEventMonitor();
    void removeEventMonitor();
    bool hasEventMonitor() const { return m_localEventMonitor != nullptr; }

private:
    std::unique_ptr<VQX3MouseDownMonitor> m_localEventMonitor;
};
