#pragma once

// What the camera is asked to deliver: frame rates and the largest size.
class KXVideoCaptureFormat {
public:
    double minRate() const { return m_minRate; }
    void setMinRate(double rate) { m_minRate = rate; }
    double maxRate() const { return m_maxRate; }
    void setMaxRate(double rate) { m_maxRate = rate; }
    int maxWidth() const { return m_maxWidth; }
    void setMaxWidth(int width) { m_maxWidth = width; }
    int maxHeight() const { return m_maxHeight; }
    void setMaxHeight(int height) { m_maxHeight = height; }

private:
    double m_minRate = 15.0;
    double m_maxRate = 30.0;
    int m_maxWidth = 1280;
    int m_maxHeight = 720;
};
