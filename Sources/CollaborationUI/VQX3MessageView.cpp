#include "VQX3MessageView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {
QLabel* bannerLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    label->setPalette(palette);
    return label;
}
} // namespace

VQX3MessageView::VQX3MessageView(const QString& title, const QString& message, QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationMessageViewIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margin, Margin, Margin, Margin);
    column->setSpacing(Margin);
    if (!title.isEmpty()) {
        m_titleField = bannerLabel(title,
                                   VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                                  QStringLiteral("VQX3Header2FontSize")),
                                   this);
        m_titleField->setObjectName(VQX3AutomationMessageViewTitleTextFieldIdentifier);
        column->addWidget(m_titleField, 0, message.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop);
    }
    if (!message.isEmpty()) {
        m_messageField = bannerLabel(message,
                                     VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                                    QStringLiteral("VQX3DefaultFontSize")),
                                     this);
        m_messageField->setObjectName(VQX3AutomationMessageViewMessageTextFieldIdentifier);
        column->addWidget(m_messageField, 0, title.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom);
    }
    setAccessibleName(title.isEmpty() ? message : title);
}

void VQX3MessageView::setTitle(const QString& title) {
    if (m_titleField) {
        m_titleField->setText(title);
    }
}

void VQX3MessageView::setMessage(const QString& message) {
    if (m_messageField) {
        m_messageField->setText(message);
    }
}

void VQX3MessageView::setOpacity(double opacity) {
    m_opacity = opacity;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
    setVisible(opacity > 0);
}

void VQX3MessageView::fadeTo(double opacity) {
    if (m_fade) {
        m_fade->stop();
        m_fade->deleteLater();
    }
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(FadeMs);
    fade->setStartValue(isVisible() ? m_opacity : 0.0);
    fade->setEndValue(opacity);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOpacity(value.toDouble()); });
    connect(fade, &QVariantAnimation::finished, fade, &QObject::deleteLater);
    m_fade = fade;
    fade->start();
}

void VQX3MessageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor ground = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    ground.setAlphaF(0.75);
    painter.fillRect(rect(), ground);
}
