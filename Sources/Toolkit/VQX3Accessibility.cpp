#include "VQX3Accessibility.h"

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
} // namespace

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
