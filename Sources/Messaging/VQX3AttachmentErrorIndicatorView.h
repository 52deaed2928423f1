#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// A one-line error of an attachment row: the error emblem, 16 by 14 at the bottom
// left, and the red text beside it ("Send failed", "Media could not be retrieved").
// The row paints it under the file's bubble while its message has such an error.
class VQX3AttachmentErrorIndicatorView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AttachmentErrorIndicatorView");
    static constexpr double Margin = 3;
    static constexpr double TopSpaceMarginLabel = 5;
    static constexpr double ErrorImageWidth = 16;
    static constexpr double ErrorImageHeight = 14;

    QString errorTitle() const { return m_errorTitle; }
    void setErrorTitle(const QString& title) { m_errorTitle = title; }

    // Where the emblem and the text sit in an indicator of that rectangle: the emblem
    // at the bottom, 3 in from the left; the text 3 to its right, 5 below the top and
    // up to 3 from the right.
    static QRectF errorImageRect(const QRectF& bounds);
    static QRectF errorLabelRect(const QRectF& bounds);
    // Paints the emblem and the text; nothing without a text.
    void paint(QPainter& painter, const QRectF& bounds) const;

private:
    QString m_errorTitle;
};
