#pragma once

// The zoom of one content mode of a collaboration component: the magnification last
// chosen and whether the content follows the size of the window.
class VQX3CollaborationZoomSettings {
public:
    // The magnification limits of every collaboration view, in single precision as the
    // scroll views keep them, and the step of the zoom buttons.
    static constexpr double MinimumMagnification = static_cast<double>(0.28f);
    static constexpr double MaximumMagnification = static_cast<double>(2.8f);
    static constexpr double ZoomStep = 0.05;

    double zoomValue() const { return m_zoomValue; }
    void setZoomValue(double value) { m_zoomValue = value; }
    bool fittedToWindowSize() const { return m_fitted; }
    void setFittedToWindowSize(bool fitted) { m_fitted = fitted; }

private:
    double m_zoomValue = 1.0;
    bool m_fitted = false;
};
