#include "VQX3Accessibility.h"

#include "VQX3Switch.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QWidget>

namespace VQX3Accessibility {

namespace {
QString plainText(const QString& text) {
    const QString plain = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    return plain.simplified();
}

// Renames its parent control whenever the control's tooltip changes.
class VQX3AccessibilityToolTipFollower : public QObject {
public:
    explicit VQX3AccessibilityToolTipFollower(QWidget* control) : QObject(control) {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::ToolTipChange) {
            auto* control = static_cast<QWidget*>(watched);
            setNameOfControl(control, QString(), control->toolTip());
        }
        return false;
    }
};
// A toolkit button as screen readers see it: a button (on/off when checkable) whose
// actions click it.
class VQX3AccessibleButton : public QAccessibleWidget {
public:
    explicit VQX3AccessibleButton(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            text = nameForControl(button()->text().remove(QLatin1Char('&')), button()->toolTip());
        }
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }
    QStringList actionNames() const override {
        if (!widget()->isEnabled()) {
            return {};
        }
        return button()->isCheckable() ? QStringList{toggleAction(), pressAction()} : QStringList{pressAction()};
    }
    void doAction(const QString& action) override {
        if (widget()->isEnabled() && (action == pressAction() || action == toggleAction())) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The on/off switch as screen readers see it: a check box whose toggle flips it as a
// click does.
class VQX3AccessibleSwitch : public QAccessibleWidget {
public:
    explicit VQX3AccessibleSwitch(VQX3Switch* control) : QAccessibleWidget(control, QAccessible::CheckBox) {}

    VQX3Switch* control() const { return static_cast<VQX3Switch*>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = control()->checked();
        return state;
    }
    QStringList actionNames() const override {
        return widget()->isEnabled() ? QStringList{toggleAction(), pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            control()->toggleByUser();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A scroll area as screen readers see it: its viewport, then the scroll bars and the
// corner widget while they are shown, as Qt's own interface has it, except that every
// child is asked for by a checked number. Qt's reads past the end of its list when a
// reader asks for a child past the last one, as a reader does that counted the children
// while a scroll bar was shown and asks after it went.
class VQX3AccessibleScrollArea : public VQX3Accessibility::ChildListInterface {
public:
    explicit VQX3AccessibleScrollArea(QAbstractScrollArea* area) : ChildListInterface(area, QAccessible::Client) {}

    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }

    QWidgetList shownChildren() const override {
        QWidgetList children;
        if (QWidget* viewport = area()->viewport()) {
            children.append(viewport);
        }
        for (QScrollBar* bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()}) {
            if (bar && bar->isVisible() && bar->parentWidget()) {
                children.append(bar->parentWidget());
            }
        }
        if (QWidget* corner = area()->cornerWidget(); corner && corner->isVisible()) {
            children.append(corner);
        }
        return children;
    }
};

// The application as screen readers list it. Qt leaves popup windows out of its list, as
// a menu is reached through the control that opened it; a popup panel of controls (the
// user's popup, a filter or search panel) would then be on screen with nothing of it to
// read or press. Shown popups that are not menus come after the windows.
class VQX3AccessibleApplication : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(shownPanels().size()); }
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) {
            return QAccessibleApplication::child(index);
        }
        const QList<QWidget*> panels = shownPanels();
        return index - windows < panels.size() ? QAccessible::queryAccessibleInterface(panels.at(index - windows))
                                               : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child || !child->object() || !child->object()->isWidgetType()) {
            return window;
        }
        const int panel = int(shownPanels().indexOf(static_cast<QWidget*>(child->object())));
        return panel < 0 ? -1 : QAccessibleApplication::childCount() + panel;
    }

private:
    static QList<QWidget*> shownPanels() {
        QList<QWidget*> panels;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A combo box's list is a popup too, reached through its box.
            if (widget->windowType() == Qt::Popup && widget->isVisible() && !qobject_cast<QMenu*>(widget) &&
                !widget->inherits("QComboBoxPrivateContainer")) {
                panels << widget;
            }
        }
        return panels;
    }
};

QAccessibleInterface* toolkitButtonFactory(const QString& className, QObject* object) {
    if (object && object == qApp && className == QLatin1String("QApplication")) {
        return new VQX3AccessibleApplication;
    }
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    // Asked only for what Qt has no more particular interface for (its lists, tables
    // and text views have their own).
    if (className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea")) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(object)) {
            return new VQX3AccessibleScrollArea(area);
        }
    }
    if (className == QLatin1String("VQX3HoverButton")) {
        if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            return new VQX3AccessibleButton(button);
        }
    }
    // Any other button that asks for it (a checkable menu entry whose check only shows
    // what its click started) is pressed and toggled as a click too.
    if (auto* button = qobject_cast<QAbstractButton*>(object);
        button && button->property("vqx3PressedAsClicked").toBool()) {
        return new VQX3AccessibleButton(button);
    }
    if (className == QLatin1String("VQX3Switch")) {
        if (auto* control = qobject_cast<VQX3Switch*>(object)) {
            return new VQX3AccessibleSwitch(control);
        }
    }
    return nullptr;
}

} // namespace

void installButtonActions() {
    static const bool installed = [] {
        QAccessible::installFactory(&toolkitButtonFactory);
        return true;
    }();
    (void)installed;
}

int ChildListInterface::childCount() const { return int(shownChildren().size()); }

QAccessibleInterface* ChildListInterface::child(int index) const {
    const QWidgetList children = shownChildren();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
}

int ChildListInterface::indexOfChild(const QAccessibleInterface* child) const {
    return child && child->object() ? int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
}

QAccessibleInterface* ChildListInterface::childAt(int x, int y) const {
    for (QWidget* child : shownChildren()) {
        if (child->isVisible() && QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(x, y)) {
            return QAccessible::queryAccessibleInterface(child);
        }
    }
    return nullptr;
}

void forgetAccessibleInterface(QObject* object) {
    if (!object) {
        return;
    }
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

QString nameForControl(const QString& title, const QString& tooltip) {
    const QString name = plainText(title);
    return name.isEmpty() ? plainText(tooltip) : name;
}

void setNameOfControl(QWidget* control, const QString& title, const QString& tooltip) {
    if (!control) {
        return;
    }
    const QString name = nameForControl(title, tooltip);
    if (control->accessibleName() != name) {
        control->setAccessibleName(name);
    }
}

void nameAfterToolTip(QWidget* control) {
    if (control && !control->findChild<VQX3AccessibilityToolTipFollower*>(QString(), Qt::FindDirectChildrenOnly)) {
        new VQX3AccessibilityToolTipFollower(control);
        setNameOfControl(control, QString(), control->toolTip());
    }
}

} // namespace VQX3Accessibility
