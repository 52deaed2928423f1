#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class VQX3CollaborationZoomingToolsView;
class VQX3HoverButton;
class VQX3ToggleButton;

// The 40-point bar across the top of a collaboration view: who is sharing, stop
// sharing, the zoom tools, detach or attach, and swap. Mode 0 is the compact form of
// the conference window's small left panel, 1 the extended form.
class VQX3CollaborationToolbarView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationToolbarView");
    static constexpr int ToolbarHeight = 40;
    static constexpr int ButtonMargin = 8;
    static constexpr int ButtonWidth = 24;

    explicit VQX3CollaborationToolbarView(QWidget* parent = nullptr);

    unsigned mode() const { return m_mode; }
    void layoutForMode(unsigned mode);
    // Whether the layout of the current mode holds the stop button.
    virtual bool showsStopSharingButton() const { return m_mode == 1; }
    bool isDetached() const { return m_detached; }
    // Changes the detach button's look and tooltip.
    void setDetached(bool detached);

    QLabel* currentPresenterTextField() const { return m_presenterField; }
    VQX3HoverButton* stopSharingButton() const { return m_stopButton; }
    VQX3ToggleButton* detachButton() const { return m_detachButton; }
    VQX3HoverButton* swapButton() const { return m_swapButton; }
    VQX3CollaborationZoomingToolsView* zoomingToolsView() const { return m_zoomingToolsView; }

protected:
    virtual void layoutCompactMode();
    virtual void layoutExtendedMode();
    // Empties the bar's row, ready for a layout.
    QHBoxLayout* resetRow();
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned m_mode = 1;
    bool m_detached = false;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_presenterField = nullptr;
    VQX3HoverButton* m_stopButton = nullptr;
    VQX3ToggleButton* m_detachButton = nullptr;
    VQX3HoverButton* m_swapButton = nullptr;
    VQX3CollaborationZoomingToolsView* m_zoomingToolsView = nullptr;
};
