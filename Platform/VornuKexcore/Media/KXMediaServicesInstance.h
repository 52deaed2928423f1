#pragma once

#include <QString>

#include <functional>
#include <memory>

class KXAudioInterface;
class KXVideoInterface;

// The media engine of the SDK client: the audio devices and the video streams.
class KXMediaServicesInstance {
public:
    KXMediaServicesInstance();
    ~KXMediaServicesInstance();

    // One per process; back to a fresh engine on resetSharedInstances().
    static std::shared_ptr<KXMediaServicesInstance> sharedInstance();
    static QString versionString();

    // The media engine (the machine's devices, sounds, cameras) is started the first
    // time media are needed, without holding the main thread; until then the device
    // lists are empty. `ready` runs on the main thread once it has started and the
    // device lists hold the machine's devices (at once when they already do).
    static void startMediaEngine(std::function<void()> ready = {});
    static bool isMediaEngineStarted();

    std::shared_ptr<KXAudioInterface> audioInterface();
    std::shared_ptr<KXVideoInterface> videoInterface() const { return m_videoInterface; }

private:
    std::shared_ptr<KXAudioInterface> m_audioInterface;
    std::shared_ptr<KXVideoInterface> m_videoInterface;
};
