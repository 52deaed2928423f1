#include "VQX3Accessibility.h"

#include "VQX3Switch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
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

// A plain container as screen readers see it, as Qt makes it, except that a child asked
// for by a number past the last one is none: a screen reader that counted the children
// before one went away asks for it.
class VQX3AccessibleContainer : public QAccessibleWidget {
public:
    explicit VQX3AccessibleContainer(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? QAccessibleWidget::child(index) : nullptr;
    }
};

QAccessibleInterface* toolkitButtonFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    if (className == QLatin1String("QWidget")) {
        return new VQX3AccessibleContainer(static_cast<QWidget*>(object));
    }
    if (className == QLatin1String("VQX3HoverButton")) {
        if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            return new VQX3AccessibleButton(button);
        }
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
