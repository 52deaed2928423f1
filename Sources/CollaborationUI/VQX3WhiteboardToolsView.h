#pragma once

#include "VQX3WhiteboardToolsColorView.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <memory>

class KXActiveParticipant;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
class VQX3HoverButton;
class VQX3WhiteboardToolsDelegate;

inline const QString VQX3AutomationWhiteboardToolsViewIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewColorPickerPopoverIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewColorPickerPopoverIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewMoveButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewMoveButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewArrowButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewArrowButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewPencilButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewPencilButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewMarkerButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewMarkerButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewLineButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewLineButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewSquareButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewSquareButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewCircleButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewCircleButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewTextButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewTextButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewEraseButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewEraseButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewMoveAreaButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewMoveAreaButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewColorPickerButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewColorPickerButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewLinePopoverButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewLinePopoverButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewLineMediumButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewLineMediumButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewLineBigButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewLineBigButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewSquarePopoverButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewSquarePopoverButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewSquareFilledButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewSquareFilledButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewCirclePopoverButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewCirclePopoverButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewCircleFilledButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewCircleFilledButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewTextPopoverButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewTextPopoverButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewTextMediumButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewTextMediumButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewTextLargeButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewTextLargeButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewEraserPopoverButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewEraserPopoverButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewEraseAreaButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewEraseAreaButtonIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewTextPopoverIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewTextPopoverIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewCirclePopoverIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewCirclePopoverIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewSquarePopoverIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewSquarePopoverIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewLinePopoverIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewLinePopoverIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewErasePopoverIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewErasePopoverIdentifier");
inline const QString VQX3AutomationWhiteboardToolsViewColorButtonIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardToolsViewColorButtonIdentifier");

// The narrow bar of tool buttons floating over the whiteboard canvas. Variants (line
// widths, filled or outlined shapes, text sizes, erase one or all) and the 4 x 4
// colours live in popovers that open when the pointer enters a button (or on a right
// click or the menu key, for the keyboard). It can be dragged anywhere over the canvas
// within fixed margins.
class VQX3WhiteboardToolsView : public QWidget,
                                public VQX3PopoverDelegate,
                                public VQX3WhiteboardToolsColorViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3WhiteboardToolsView");
    static constexpr QSize PaletteSize{36, 300};
    static constexpr int DefaultColorNumber = 4;

    VQX3WhiteboardToolsView(VQX3WhiteboardToolsDelegate* delegate,
                            std::shared_ptr<KXActiveParticipant> localParticipant, QWidget* parent = nullptr);
    ~VQX3WhiteboardToolsView() override;

    // Where a palette of the size may sit in a superview of that size, for a proposed
    // top-left origin: 15 points from the left, right and top sides and 40 from the
    // bottom at least, on whole points.
    static QPoint clampedOrigin(const QPointF& proposed, const QSizeF& superviewSize, const QSizeF& size);
    // Popovers open towards the middle of the canvas: 2 (left of the button) when the
    // palette sits in the right half, else 8 (right of it).
    static int popoverEdge(double paletteX, double paletteWidth, double superviewWidth);
    // The erase-everything rule.
    static bool canErase(const KXActiveParticipant* participant);

    static constexpr int FadeMs = 250;

    // Fade in, or close the popovers and fade out (hidden at the end).
    void show();
    void hide();
    // Taken off the canvas at once (the compact form), its popovers closed.
    void removeFromCanvas();
    // 1 shown, 0 faded out; between while fading.
    double alphaValue() const;
    bool canEraseWhiteboard() const { return m_canEraseWhiteboard; }
    // Places the palette through the clamp.
    void setFrameOrigin(const QPointF& origin);
    void setPickedColor(const QColor& color) override;
    QColor pickedColor() const { return m_pickedColor; }
    void localParticipantDidChangeRole();
    // Opens the popover of a palette button (the one the pointer entered).
    void openPopoverForButton(VQX3HoverButton* button);
    VQX3Popover* popoverForButton(VQX3HoverButton* button) const;
    QList<VQX3Popover*> popovers() const;
    const QList<VQX3WhiteboardToolsColorView*>& colorButtons() const { return m_colorButtons; }
    QWidget* colorIndicator() const { return m_colorIndicator; }

    void popoverDidClose(VQX3Popover*) override;
    void popoverDidCloseByUserInteraction(VQX3Popover*) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct PopoverButton {
        QPointer<VQX3HoverButton> button;
        VQX3Popover* popover = nullptr;
    };
    VQX3HoverButton* makeButton(const QString& image, const QString& objectName, const QString& tooltip,
                                bool onPalette);
    void connectTool(VQX3HoverButton* button, void (VQX3WhiteboardToolsDelegate::*operation)(), bool closes);
    VQX3Popover* createPopoverWithButtons(const QString& identifier, const QList<VQX3HoverButton*>& buttons);
    VQX3Popover* createColorPickerPopover();
    void attachPopover(VQX3HoverButton* button, VQX3Popover* popover);
    void closeAllPopovers();
    void fadeTo(double alpha);

    VQX3WhiteboardToolsDelegate* m_delegate = nullptr;
    std::shared_ptr<KXActiveParticipant> m_localParticipant;
    bool m_canEraseWhiteboard = false;
    QColor m_pickedColor;
    QList<PopoverButton> m_popoverButtons;
    QList<VQX3WhiteboardToolsColorView*> m_colorButtons;
    VQX3HoverButton* m_colorPickerButton = nullptr;
    QLabel* m_colorIndicator = nullptr;
    QPointF m_lastDragLocation;
    ObserverToken m_roleToken;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPointer<QVariantAnimation> m_fade;
    std::shared_ptr<VQX3PopoverDelegate> m_popoverDelegate;
};
