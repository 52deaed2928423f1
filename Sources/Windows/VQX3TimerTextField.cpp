#include "VQX3TimerTextField.h"

#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextCharFormat>

#include <cmath>

VQX3TimerTextField::VQX3TimerTextField(QWidget* parent) : QLabel(parent) {
    setObjectName(VQX3AutomationTimerTextFieldIdentifier);
    setAlignment(Qt::AlignCenter);
    setupCharWidths();
}

void VQX3TimerTextField::setFont(const QFont& font) {
    QLabel::setFont(font);
    setupCharWidths();
    updateGeometry();
}

void VQX3TimerTextField::setStringValue(const QString& text) {
    setText(text);
    setAccessibleName(text);
    updateGeometry();
}

void VQX3TimerTextField::setupCharWidths() {
    m_maxCharWidth = calculateMaxCharWidth();
    m_maxSeparatorWidth = calculateSeparatorWidth();
}

double VQX3TimerTextField::calculateMaxCharWidth() const {
    QTextCharFormat format;
    format.setFont(font());
    return VQX3NSAttributedStringExtension::maxCharWidthOfCharactersInSet(
        {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, format);
}

double VQX3TimerTextField::calculateSeparatorWidth() const {
    return QFontMetricsF(font()).horizontalAdvance(QLatin1Char(':'));
}

qsizetype VQX3TimerTextField::calculateNumberOfTimeSeparators() const { return text().count(QLatin1Char(':')); }

QSize VQX3TimerTextField::sizeHint() const {
    const qsizetype characters = text().size();
    const qsizetype separators = calculateNumberOfTimeSeparators();
    const double width = m_maxCharWidth * double(characters - separators) + m_maxSeparatorWidth * double(separators);
    return QSize(int(std::ceil(width)), Height);
}

void VQX3TimerTextField::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setupCharWidths();
        updateGeometry();
    }
}
