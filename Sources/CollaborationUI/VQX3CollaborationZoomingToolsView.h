#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QSlider;
class VQX3HoverButton;
class VQX3ToggleButton;

inline const QString VQX3AutomationCollaborationZoomingToolsViewIdentifier =
    QStringLiteral("VQX3AutomationCollaborationZoomingToolsViewIdentifier");
inline const QString VQX3AutomationCollaborationZoomingToolsViewZoomSliderIdentifier =
    QStringLiteral("VQX3AutomationCollaborationZoomingToolsViewZoomSliderIdentifier");
inline const QString VQX3AutomationCollaborationZoomingToolsViewZoomSliderValueTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCollaborationZoomingToolsViewZoomSliderValueTextFieldIdentifier");
inline const QString VQX3AutomationCollaborationZoomingToolsViewZoomOutButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationZoomingToolsViewZoomOutButtonIdentifier");
inline const QString VQX3AutomationCollaborationZoomingToolsViewZoomInButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationZoomingToolsViewZoomInButtonIdentifier");
inline const QString VQX3AutomationCollaborationZoomingToolsViewFitToWindowSizeButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationZoomingToolsViewFitToWindowSizeButtonIdentifier");

// The zoom controls of a collaboration toolbar: smaller, a continuous slider, larger,
// fit to window and the percentage shown. The compact form drops the slider.
class VQX3CollaborationZoomingToolsView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationZoomingToolsView");
    // The slider works in hundredths of the magnification.
    static constexpr int SliderScale = 100;
    // Layout metrics.
    static constexpr int InterMargin = 4;
    static constexpr int OuterMargin = 10;
    static constexpr int VerticalMargin = 8;
    static constexpr int SliderMargin = -6;
    static constexpr int TextFieldMargin = 5;
    static constexpr int SliderWidth = 84;
    static constexpr int SliderHeight = 16;
    static constexpr int RegularValueWidth = 80;
    static constexpr int CompactValueWidth = 30;
    static constexpr int ToolsHeight = VerticalMargin + 28 + InterMargin;

    explicit VQX3CollaborationZoomingToolsView(QWidget* parent = nullptr);

    // "%li%%" of 100 x value, truncated toward zero.
    static QString percentageText(double value);

    double zoomValue() const { return m_zoomValue; }
    void setZoomValue(double value);
    bool isInCompactMode() const { return m_compact; }
    void setInCompactMode(bool compact);
    void setSliderRange(double minimum, double maximum);

    VQX3HoverButton* zoomOutButton() const { return m_zoomOutButton; }
    VQX3HoverButton* zoomInButton() const { return m_zoomInButton; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    VQX3ToggleButton* fitToWindowSizeButton() const { return m_fitButton; }
    QLabel* zoomSliderValueTextField() const { return m_valueField; }

signals:
    // The slider moved by the user, as a magnification.
    void sliderValueChanged(double value);

private:
    void layoutForMode();
    void refreshValuePlacement();

    double m_zoomValue = 1.0;
    bool m_compact = false;
    VQX3HoverButton* m_zoomOutButton = nullptr;
    VQX3HoverButton* m_zoomInButton = nullptr;
    QSlider* m_zoomSlider = nullptr;
    VQX3ToggleButton* m_fitButton = nullptr;
    QLabel* m_valueField = nullptr;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_sliderBox = nullptr;
};
