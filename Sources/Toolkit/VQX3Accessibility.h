#pragma once

#include <QAccessibleWidget>
#include <QEvent>
#include <QString>
#include <QWidgetList>

#include <optional>

class QAbstractButton;
class QWidget;

// The names screen readers read. A control's accessible name is what the user sees on
// it: its title, or, for a control that shows none (an icon-only button), its tooltip.
// Automation identifiers are object names and never go into the accessible name.
namespace VQX3Accessibility {

// The title as plain text (markup dropped, white space folded), else the tooltip so.
QString nameForControl(const QString& title, const QString& tooltip);
// Gives the control that name; an empty name lets Qt fall back to its own.
void setNameOfControl(QWidget* control, const QString& title, const QString& tooltip = QString());
// For a control that shows no title of its own (a switch, a slider): its accessible
// name follows its tooltip from now on.
void nameAfterToolTip(QWidget* control);

// A label that shows a value (a running time, a count): screen readers read it by the
// name given and its text as its value, the value following the text as it changes.
void nameWithValue(QWidget* label, const QString& name);
// A running time as a label shows it ("0:27", "1:02:03") in seconds; none for any other
// text.
std::optional<int> secondsOfShownTime(const QString& text);

// A panel of buttons that serves as a menu (a list's context menu made of buttons):
// screen readers read it as a menu whose items are the entries, pressed as a click does.
void readAsMenu(QWidget* panel, const QList<QAbstractButton*>& entries);

// Screen readers press the toolkit's buttons (VQX3HoverButton and those made from it)
// as a click does: their press action, and for an on/off button its toggle action, click
// the button, so what a click starts (a screen switch, a group that keeps one button on)
// happens too. It also gives scroll areas an interface that answers a child asked for
// past the last one with none, and lists the application's shown popup panels (not its
// menus) among its windows, as Qt lists no popup there. Runs once; the application
// installs it at its start, the buttons as they are made.
void installButtonActions();

// Keys every window of the program answers alike: Tab and Shift+Tab pass over controls
// that take no room on the screen (inside a bar collapsed to nothing, or faded out), as
// they pass over hidden ones. Installed with the button actions.
void installKeyboardRules();
// The event Tab and Shift+Tab send to a control out of sight before passing over it: a
// view that faded the control out while idle shows it again at once (and accepts the
// event), so that the keyboard reaches it as the pointer's movement would bring it back.
QEvent::Type keyboardRevealEventType();
// True when the control, though not hidden, cannot be seen: it or a container of it up
// to its window has no area, or is faded out entirely.
bool isOutOfSight(const QWidget* control);
// Escape and Ctrl+W close the window as its title bar's close button does.
void closeWithKeys(QWidget* window);
// True while one of those keys closes the window: the close is the user's.
bool isClosingByKeys(const QWidget* window);

// Drops the interface Qt keeps for a control that is going away. Qt keys its interfaces
// by address: one that outlived its control would be handed to the next control made at
// that address and read a dead widget. Called from the toolkit controls' destructors.
void forgetAccessibleInterface(QObject* object);

// A widget whose children, as screen readers see them, are the ones it names: every child
// is asked for by a checked number, and none past the last (Qt's own interfaces read past
// their lists when a reader counted the children before one went).
class ChildListInterface : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    virtual QWidgetList shownChildren() const = 0;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
};

} // namespace VQX3Accessibility
