#include "VQX3Accessibility.h"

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

QAccessibleInterface* toolkitButtonFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("VQX3HoverButton") && object && object->isWidgetType()) {
        if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            return new VQX3AccessibleButton(button);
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
