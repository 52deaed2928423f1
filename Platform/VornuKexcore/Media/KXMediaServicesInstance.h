#pragma once

#include <QString>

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

    std::shared_ptr<KXAudioInterface> audioInterface();
    std::shared_ptr<KXVideoInterface> videoInterface() const { return m_videoInterface; }

private:
    std::shared_ptr<KXAudioInterface> m_audioInterface;
    std::shared_ptr<KXVideoInterface> m_videoInterface;
};
