#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QObject;
class QWidget;
class VQX3HoverButton;
class VQX3ToggleButton;
class VQX3VideoComponentDelegate;

// The image buttons of the video views: pictures by resource name, the tooltip read
// to a screen reader as the button's name, the automation identifier as objectName.
namespace VQX3VideoButtons {

struct Images {
    QString normal, hover, disabled;
};

VQX3HoverButton* hoverButton(QWidget* parent, const QString& identifier, const Images& images, const QString& tooltip);
// A two-state button; the tooltip block reads the state when it is asked.
VQX3ToggleButton* toggleButton(QWidget* parent, const QString& identifier, const Images& off, const Images& on,
                               std::function<QString(bool on)> tooltip);
// Sets the tooltip and the accessible name together.
void setTooltip(QWidget* button, const QString& tooltip);

using DelegateAction = void (VQX3VideoComponentDelegate::*)(QWidget* sender);
// Tells the delegate of each click on the button, with the button as the sender, for as
// long as `delegateGuard` (the delegate's own object) lives. `before` runs first on every
// click, also without a delegate.
void reportClicks(QAbstractButton* button, VQX3VideoComponentDelegate* delegate, QObject* delegateGuard,
                  DelegateAction action, std::function<void()> before = {});

} // namespace VQX3VideoButtons
