#include "VQX3VideoButtons.h"

#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Video/VQX3VideoComponentDelegate.h"

#include <QPointer>

namespace VQX3VideoButtons {

namespace {

QImage image(const QString& name) { return name.isEmpty() ? QImage() : VQX3ToolkitImages::imageNamed(name); }

void sizeToImage(VQX3HoverButton* button, const QImage& picture) {
    button->setFixedSize(picture.isNull() ? QSize(32, 32) : picture.size());
    button->setFocusPolicy(Qt::TabFocus);
}

} // namespace

void setTooltip(QWidget* button, const QString& tooltip) {
    if (auto* hover = qobject_cast<VQX3HoverButton*>(button)) {
        hover->setCustomToolTip(tooltip);
    } else {
        button->setToolTip(tooltip);
    }
    button->setAccessibleName(tooltip);
}

VQX3HoverButton* hoverButton(QWidget* parent, const QString& identifier, const Images& images, const QString& tooltip) {
    auto* button = new VQX3HoverButton(parent);
    button->setObjectName(identifier);
    button->setNormalImage(image(images.normal));
    button->setHoverImage(image(images.hover));
    button->setDisabledImage(image(images.disabled.isEmpty() ? images.normal : images.disabled));
    button->setButtonTitle(QString());
    sizeToImage(button, button->normalImage());
    setTooltip(button, tooltip);
    return button;
}

VQX3ToggleButton* toggleButton(QWidget* parent, const QString& identifier, const Images& off, const Images& on,
                               std::function<QString(bool on)> tooltip) {
    auto* button = new VQX3ToggleButton(parent);
    button->setObjectName(identifier);
    button->setNormalImage(image(off.normal));
    button->setHoverImage(image(off.hover));
    button->setDisabledImage(image(off.disabled.isEmpty() ? off.normal : off.disabled));
    button->setAlternateNormalImage(image(on.normal));
    button->setAlternateHoverImage(image(on.hover));
    button->setAlternateDisabledImage(image(on.disabled.isEmpty() ? on.normal : on.disabled));
    button->setButtonTitle(QString());
    sizeToImage(button, button->normalImage());
    QPointer<VQX3ToggleButton> guard(button);
    auto refresh = [guard, tooltip] {
        if (guard) {
            setTooltip(guard, tooltip(guard->state()));
        }
    };
    QObject::connect(button, &QAbstractButton::toggled, button, refresh);
    refresh();
    return button;
}

void reportClicks(QAbstractButton* button, VQX3VideoComponentDelegate* delegate, QObject* delegateGuard,
                  DelegateAction action, std::function<void()> before) {
    QPointer<QObject> guard(delegateGuard);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, delegate, guard, action, before = std::move(before)] {
                         if (before) {
                             before();
                         }
                         if (delegate && guard) {
                             (delegate->*action)(button);
                         }
                     });
}

} // namespace VQX3VideoButtons
