#pragma once

#include <QtGlobal>

class VQX3ConferenceWindow;

// The conference window's controller as the window manager holds it: one per call id,
// shown when the conference is established and closed when the call ends. The
// conference layer provides it.
class VQX3ConferenceWindowControlling {
public:
    virtual ~VQX3ConferenceWindowControlling() = default;
    virtual qint64 callId() const = 0;
    virtual VQX3ConferenceWindow* window() const = 0;
    // Shows the window and brings it to the front.
    virtual void showWindow() = 0;
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
};
