#pragma once

#include <QLabel>

// A one-line plain-text label that draws its text cut at the tail with "…" when its
// width is too small for it, so that a text never seems to run under the control next
// to it. text() stays the whole text (screen readers read it whole).
class VQX3ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit VQX3ElidedLabel(QWidget* parent = nullptr);
    // The text as drawn in the current width.
    QString shownText() const;
    // Whether the current width cuts the text.
    bool isTruncated() const { return !text().isEmpty() && shownText() != text(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The cut text, made again only when the text, the width or the font changed: a
    // list repaints its rows far more often than they change.
    mutable QString m_shownText;
    mutable QString m_shownFor;
    mutable int m_shownWidth = -1;
    mutable QFont m_shownFont;
};

// A plain-text label that wraps its text (at its line breaks and at word ends) onto at
// most a given number of lines and cuts the last visible line with "…" as its mode
// says: at the tail, or in the middle. text() stays the whole text.
class VQX3LineLimitedLabel : public QLabel {
    Q_OBJECT
public:
    explicit VQX3LineLimitedLabel(QWidget* parent = nullptr);
    int maximumLineCount() const { return m_maximumLines; }
    void setMaximumLineCount(int lines);
    Qt::TextElideMode truncation() const { return m_truncation; }
    void setTruncation(Qt::TextElideMode mode);
    // The lines as drawn in the current width.
    QStringList shownLines() const;
    // The rule itself: the text wrapped at its line breaks and word ends to the width in
    // the font (cut as the metrics of that font measure), at most maximumLines of them,
    // the last visible one cut as the mode says when text is left over.
    static QStringList linesForText(const QString& text, const QFont& font, const QFontMetrics& metrics, int width,
                                    int maximumLines, Qt::TextElideMode truncation);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximumLines = 2;
    Qt::TextElideMode m_truncation = Qt::ElideRight;
};
