#include "VQX3NexboardBadgeCounterValueTransformer.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"

VQX3NexboardBadgeCounterValueTransformer::VQX3NexboardBadgeCounterValueTransformer(const QColor& textColor,
                                                                                   const QString& textFormat,
                                                                                   const QString& negativeTextFormat)
    : m_textColor(textColor.isValid() ? textColor : QColor(Qt::black)), m_textFormat(textFormat),
      m_negativeTextFormat(negativeTextFormat) {}

QString VQX3NexboardBadgeCounterValueTransformer::transformedValue(qint64 value) const {
    const QString format = value < 0 && !m_negativeTextFormat.isEmpty() ? m_negativeTextFormat : m_textFormat;
    if (format.isEmpty()) {
        return descriptionForUnreadMessages(value);
    }
    return cocoaFormat(format, quint64(value < 0 ? -value : value));
}

QString VQX3NexboardBadgeCounterValueTransformer::descriptionForUnreadMessages(qint64 value) {
    if (value < 100) {
        return cocoaFormat(QStringLiteral("%lu"), quint64(value < 0 ? -value : value));
    }
    return VQX3LocalizedString("VQX3BadgeNumberOver", "99+");
}
