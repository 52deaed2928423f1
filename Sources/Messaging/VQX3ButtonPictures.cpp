#include "VQX3ButtonPictures.h"

#include "Sources/Support/VQX3ToolkitImages.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPalette>

namespace {
constexpr const char* NormalKey = "VQX3NormalPicture";
constexpr const char* HoverKey = "VQX3HoverPicture";
constexpr const char* OnKey = "VQX3OnPicture";

QString pictureFor(const QAbstractButton* button, bool under) {
    const QString on = button->property(OnKey).toString();
    if (!on.isEmpty() && (button->isChecked() || !button->isEnabled())) {
        return on;
    }
    return under && button->isEnabled() ? button->property(HoverKey).toString()
                                        : button->property(NormalKey).toString();
}

void show(QAbstractButton* button, bool under) {
    const QString name = pictureFor(button, under);
    if (name == button->property("imageName").toString()) {
        return;
    }
    const QImage image = VQX3ButtonPictures::pictureForButton(button, name);
    if (image.isNull()) {
        return;
    }
    button->setProperty("imageName", name);
    QIcon icon;
    // One picture for every mode, so the style neither dims nor tints it.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            icon.addPixmap(QPixmap::fromImage(image), mode, state);
        }
    }
    button->setIcon(icon);
}

// Follows the pointer and the button's state. It is the button's child, so it lives no
// longer than the button; but while the button is destroyed its widget part still sends
// it events (the focus leaving), when it is no button any more: the button is asked for
// through qobject_cast, which then finds none, never taken for granted.
class PictureFollower : public QObject {
public:
    explicit PictureFollower(QAbstractButton* button) : QObject(button), m_target(button) {
        button->installEventFilter(this);
        connect(button, &QAbstractButton::toggled, this, [this] { update(); });
    }
    void update() {
        if (auto* button = qobject_cast<QAbstractButton*>(m_target)) {
            show(button, button->underMouse());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = watched == m_target ? qobject_cast<QAbstractButton*>(watched) : nullptr;
        if (button) {
            switch (event->type()) {
            case QEvent::Enter:
                show(button, true);
                break;
            case QEvent::Leave:
                show(button, false);
                break;
            case QEvent::EnabledChange:
                update();
                break;
            case QEvent::PaletteChange:
                // The theme changed: the picture is drawn again for the new ground.
                button->setProperty("imageName", QVariant());
                update();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QObject* const m_target;
};
} // namespace

namespace VQX3ButtonPictures {
void setButtonPictures(QAbstractButton* button, const QString& normal, const QString& hover,
                       const QString& onOrDisabled, bool keepText) {
    if (!button || VQX3ToolkitImages::imageNamed(normal).isNull()) {
        return;
    }
    button->setProperty(NormalKey, normal);
    button->setProperty(HoverKey, hover.isEmpty() ? normal : hover);
    button->setProperty(OnKey, onOrDisabled);
    // The picture stands for the text; the accessible name keeps the words.
    if (!keepText) {
        button->setText(QString());
    }
    if (!button->findChild<PictureFollower*>(QString(), Qt::FindDirectChildrenOnly)) {
        new PictureFollower(button);
    }
    show(button, button->underMouse());
}

QImage pictureForButton(const QWidget* button, const QString& name) {
    QImage image = VQX3ToolkitImages::imageNamed(name);
    if (image.isNull() || !button || button->palette().color(QPalette::Button).lightness() >= 128) {
        return image;
    }
    // The mean colour of the picture's inked pixels (its perceived lightness, as coded).
    double red = 0, green = 0, blue = 0, weight = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            red += pixel.redF() * pixel.alphaF();
            green += pixel.greenF() * pixel.alphaF();
            blue += pixel.blueF() * pixel.alphaF();
            weight += pixel.alphaF();
        }
    }
    if (weight <= 0 || 0.2126 * red / weight + 0.7152 * green / weight + 0.0722 * blue / weight >= 0.45) {
        return image;
    }
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), button->palette().color(QPalette::ButtonText));
    return tinted;
}

void refresh(QAbstractButton* button) {
    if (auto* follower =
            button ? button->findChild<PictureFollower*>(QString(), Qt::FindDirectChildrenOnly) : nullptr) {
        follower->update();
    }
}
} // namespace VQX3ButtonPictures
