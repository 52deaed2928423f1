#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class VQX3VerdakMeetingInfo;

// What the portal's join panel asks of the history screen that holds it: join again,
// in presentation-only mode or not, with the callback number (empty for none). The
// completion runs when the join is over; the answer is the portal meeting the dialer
// chose, or nothing.
class VQX3CallLogJoinPanelDelegate {
public:
    virtual ~VQX3CallLogJoinPanelDelegate() = default;
    virtual std::shared_ptr<VQX3VerdakMeetingInfo>
    joinPanelDidRequestJoinMeetingInPresentationOnlyMode(bool presentationOnlyMode, const QString& callbackNumber,
                                                         std::function<void()> completionHandler) = 0;
};

// The portal's join panel belongs to the meetings screens above the history; they
// install its maker at start-up. Without one a history screen shows no panel.
namespace VQX3CallLogJoinPanel {

struct Panel {
    QWidget* view = nullptr;
    std::function<void(bool)> setJoinMeetingAllowed;
    std::function<void(bool)> setPresentationOnlyModeState;
    std::function<void(bool)> setChangePresentationOnlyModeAllowed;
};

// The delegate outlives the panel (the panel is a child of its screen).
using Factory = std::function<Panel(VQX3CallLogJoinPanelDelegate* delegate, QWidget* parent)>;
void install(Factory factory);
// A new panel, or an empty one (no view) without a maker.
Panel make(VQX3CallLogJoinPanelDelegate* delegate, QWidget* parent);

} // namespace VQX3CallLogJoinPanel
