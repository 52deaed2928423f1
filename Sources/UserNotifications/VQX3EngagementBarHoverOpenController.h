#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class ScheduledTimer;

// Told when a hovered widget's popover should open or close.
class VQX3EngagementBarHoverOpenControllerDelegate {
public:
    virtual ~VQX3EngagementBarHoverOpenControllerDelegate() = default;
    virtual void openWidget(QWidget* widget) = 0;
    virtual void closeWidget(QWidget* widget) = 0;
};

// Runs open and close requests 0.2 s after they were made, in the order made, on the
// current clock; a widget's pending requests can be discarded.
class VQX3EngagementBarHoverOpenController {
public:
    static constexpr double Delay = 0.2;

    explicit VQX3EngagementBarHoverOpenController(VQX3EngagementBarHoverOpenControllerDelegate* delegate)
        : m_delegate(delegate) {}
    ~VQX3EngagementBarHoverOpenController();

    void requestOpenForWidget(QWidget* widget) { request(widget, true); }
    void requestCloseForWidget(QWidget* widget) { request(widget, false); }
    void discardRequestsForWidget(QWidget* widget);
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Pending {
        QPointer<QWidget> widget;
        std::shared_ptr<ScheduledTimer> timer;
    };
    void request(QWidget* widget, bool open);

    VQX3EngagementBarHoverOpenControllerDelegate* m_delegate;
    QList<Pending> m_pending;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
