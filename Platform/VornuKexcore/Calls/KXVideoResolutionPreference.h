#pragma once

// The resolution wished for one received video channel (2 for the main one, 1 for
// each further one).
class KXVideoResolutionPreference {
public:
    explicit KXVideoResolutionPreference(int videoResolution) : m_resolution(videoResolution) {}
    int videoResolution() const { return m_resolution; }

private:
    int m_resolution = 0;
};
