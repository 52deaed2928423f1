#pragma once

#include "VQX3CollaborationToolbarView.h"

inline const QString VQX3AutomationWhiteboardToolbarViewIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolbarViewIdentifier");

// The whiteboard's form of the collaboration toolbar: the arrow pointer over it
// whatever the canvas's tool, a compact form with stop sharing in place of the zoom
// tools, and compact zoom tools while it is narrower than 600 points.
class VQX3WhiteboardToolbarView : public VQX3CollaborationToolbarView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3WhiteboardToolbarView");
    static constexpr int CompactZoomWidth = 600;

    explicit VQX3WhiteboardToolbarView(QWidget* parent = nullptr);
    bool showsStopSharingButton() const override { return true; }

protected:
    void layoutCompactMode() override;
    void resizeEvent(QResizeEvent* event) override;
};
