#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QScreen;
class QWidget;
class VQX3LineView;

// Window additions: centring, shading, title-bar control, the right-click flag and
// finding the main and device-settings windows (by object name).
namespace VQX3NSWindowExtension {

inline const QString ClassName = QStringLiteral("NSWindow+VQX3Extension");
inline const QString MainWindowIdentifier = QStringLiteral("VQX3MainWindowIdentifier");
inline const QString DeviceSettingsWindowIdentifier = QStringLiteral("VQX3DeviceSettingsWindowIdentifier");
inline const QString RightClickDisabledKey = QStringLiteral("windowRightClickDisabledKey");

// The frame centred in the visible area, size unchanged.
QRectF centeredFrame(const QRectF& visibleFrame, const QSizeF& windowSize);
void centerOnScreen(QWidget* window, QScreen* screen);
void centerOnScreen(QWidget* window);
void centerOnMainWindowScreen(QWidget* window);
// A mouse-consuming panel of the colour at the opacity over the whole window.
VQX3LineView* shadeWindowWithBackgroundColor(QWidget* window, const QColor& color, double opacity);
VQX3LineView* shadeWindow(QWidget* window);
void setTitleBarButtonsAndMovingEnabled(QWidget* window, bool enabled);
bool isMovable(const QWidget* window);
void setIgnoresRightClick(QWidget* window, bool ignores);
bool ignoresRightClick(const QWidget* window);
QWidget* getMainWindow();
QWidget* visibleDeviceSettingsWindow();

} // namespace VQX3NSWindowExtension

// Screen additions. The pure forms take the screens' frames in the platform's order.
namespace VQX3NSScreen {

// The first frame that wholly contains the rectangle, else the one with the largest
// intersection (the first wins a tie); nothing when none intersects.
std::optional<qsizetype> screenContainingFrame(const QList<QRectF>& screens, const QRectF& frame);
QScreen* screenContainingFrame(const QRectF& frame);
QScreen* screenWithDock();
// Between bottom-left and top-left origins against the first screen; its own inverse.
QRectF frameInReverseOriginSystemOfFrame(const QRectF& firstScreen, const QRectF& frame);
QRectF frameInReverseOriginSystemOfFrame(const QRectF& frame);
// The frame of the screen with that display number (its position in the screen
// list); the first screen's frame when none has it.
QRectF frameForScreenWithId(qint64 displayNumber);
bool highResolutionScreen(const QScreen* screen);

} // namespace VQX3NSScreen
