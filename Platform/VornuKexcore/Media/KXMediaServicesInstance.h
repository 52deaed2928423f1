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

    // The device lists are read the first time they are needed, without the media engine
    // and without holding the main thread; until then they are empty. `ready` runs on the
    // main thread once they hold the machine's devices (at once when they already do).
    static void readDeviceLists(std::function<void()> ready = {});
    static bool areDeviceListsRead();
    // The media engine (sounds, cameras, the microphone's level, recordings) is started
    // the first time media are needed, without holding the main thread. `ready` runs on
    // the main thread once it has started and the device lists hold the machine's
    // devices (at once when both are so).
    static void startMediaEngine(std::function<void()> ready = {});
    static bool isMediaEngineStarted();

    std::shared_ptr<KXAudioInterface> audioInterface();
    std::shared_ptr<KXVideoInterface> videoInterface() const { return m_videoInterface; }

private:
    std::shared_ptr<KXAudioInterface> m_audioInterface;
    std::shared_ptr<KXVideoInterface> m_videoInterface;
};
