#include "VQX3ComboBoxAvSettings.h"

#include "VQX3CallingModeImages.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor theme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

// The open arrow: the "avsett-open-n" drawing at the arrow square's side.
QPixmap openArrow(int side) {
    const QImage image = VQX3CallingModeImages::imageNamed(QStringLiteral("avsett-open-n"), side);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

VQX3ComboBoxAvSettings::VQX3ComboBoxAvSettings(QWidget* parent) : QComboBox(parent) {
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(VQX3AutomationComboBoxAvSettingsImageIdentifier);
    m_imageView->setAlignment(Qt::AlignCenter);
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The arrow square marks where the combo box draws its arrow (see paintEvent).
    m_arrowHolder = new QWidget(this);
    m_arrowHolder->setObjectName(VQX3AutomationComboBoxAvSettingsArrowIdentifier);
    m_arrowHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrowHolder->setAttribute(Qt::WA_NoSystemBackground);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(18);
    applyStyle();
    layoutSquares();
}

void VQX3ComboBoxAvSettings::applyStyle() {
    const QString background = theme("VQX3BlueGray").name();
    const QString text = theme("VQX3White").name();
    // The arrow square is a child of its own; the platform's arrow stays out of sight.
    setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: none; border-radius: 3px;"
                                 " padding: 2px 6px 2px %3px; min-height: 20px; }"
                                 "QComboBox::drop-down { width: 0px; border: none; }"
                                 "QComboBox::down-arrow { image: none; width: 0px; }"
                                 "QComboBox QAbstractItemView { background: %1; color: %2; border: none;"
                                 " selection-background-color: %1; selection-color: %2; outline: 0; }")
                      .arg(background, text)
                      .arg(m_hasImage ? height() : 6));
}

int VQX3ComboBoxAvSettings::arrowImageWidth() const { return height(); }

void VQX3ComboBoxAvSettings::layoutSquares() {
    const int side = height();
    m_imageView->setGeometry(0, 0, side, side);
    m_arrowHolder->setGeometry(width() - side, 0, side, std::max(0, side - 1));
    update();
}

void VQX3ComboBoxAvSettings::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    const QRect square = m_arrowHolder->geometry();
    painter.fillRect(square, theme("VQX3BlueGray"));
    if (!isEnabled()) {
        painter.setOpacity(0.4);
    }
    painter.drawPixmap(square.topLeft(), openArrow(height()));
}

void VQX3ComboBoxAvSettings::resizeEvent(QResizeEvent* event) {
    const bool heightChanged = event->oldSize().height() != event->size().height();
    QComboBox::resizeEvent(event);
    layoutSquares();
    if (heightChanged && m_hasImage) {
        applyStyle();
    }
}

void VQX3ComboBoxAvSettings::setImage(const QPixmap& image) {
    const bool had = m_hasImage;
    m_hasImage = !image.isNull();
    const int side = std::max(1, height() - 6);
    m_imageView->setPixmap(image.isNull() ? QPixmap()
                                          : image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (had != m_hasImage) {
        applyStyle();
    }
}

void VQX3ComboBoxAvSettings::setPlaceholderTextValue(const QString& text) {
    setPlaceholderText(text);
    setCurrentIndex(-1);
}

void VQX3ComboBoxAvSettings::setExpanded(bool expanded) {
    if (expanded == m_windowIsOpen) {
        return;
    }
    if (expanded) {
        showPopup();
    } else {
        hidePopup();
    }
}

QWidget* VQX3ComboBoxAvSettings::comboBoxWindow() const { return m_windowIsOpen ? view()->window() : nullptr; }

void VQX3ComboBoxAvSettings::showPopup() {
    if (m_openHandler) {
        m_openHandler();
        return;
    }
    QComboBox::showPopup();
    m_windowIsOpen = view()->isVisible();
    if (QWidget* list = comboBoxWindow()) {
        // Once per opening: the list hangs just below the picker, as wide as its frame.
        list->setGeometry(list->geometry().adjusted(0, ListDownOffset, ListExtraWidth, ListDownOffset));
    }
}

void VQX3ComboBoxAvSettings::hidePopup() {
    m_windowIsOpen = false;
    QComboBox::hidePopup();
}

void VQX3ComboBoxAvSettings::mousePressEvent(QMouseEvent* event) {
    // The platform's own handling stays out: the list opens and closes only here.
    event->accept();
    if (m_openHandler) {
        m_openHandler();
        return;
    }
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        setExpanded(!m_windowIsOpen);
    }
}

void VQX3ComboBoxAvSettings::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
