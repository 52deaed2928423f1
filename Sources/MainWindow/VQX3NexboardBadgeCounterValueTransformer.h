#pragma once

#include <QColor>
#include <QString>

// Turns a count into the text of a footer or a badge: with formats, the absolute value
// in the negative format (when there is one) for a negative count, else in the text
// format; without a format the count itself, or "99+" from 100 on.
class VQX3NexboardBadgeCounterValueTransformer {
public:
    VQX3NexboardBadgeCounterValueTransformer(const QColor& textColor, const QString& textFormat,
                                             const QString& negativeTextFormat = QString());
    QString transformedValue(qint64 value) const;
    static QString descriptionForUnreadMessages(qint64 value);
    QColor textColor() const { return m_textColor; }
    QString textFormat() const { return m_textFormat; }
    QString negativeTextFormat() const { return m_negativeTextFormat; }

private:
    QColor m_textColor;
    QString m_textFormat;
    QString m_negativeTextFormat;
};
