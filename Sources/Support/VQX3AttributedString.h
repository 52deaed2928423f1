#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;

// How a text breaks or truncates its lines; the numbers are the stored values.
enum class VQX3LineBreakMode {
    ByWordWrapping = 0,
    ByCharWrapping = 1,
    ByClipping = 2,
    ByTruncatingHead = 3,
    ByTruncatingTail = 4,
    ByTruncatingMiddle = 5
};

// A text with attributes over ranges of it. Every character carries exactly one
// attribute set (empty for plain text); equal neighbours are kept as one run, so two
// strings with the same characters and attributes compare equal however they were
// built. Links are anchors (`isAnchor`, `anchorHref`); the paragraph's line-break
// mode rides on the character format under `LineBreakModeProperty`.
class VQX3AttributedString {
public:
    static constexpr int LineBreakModeProperty = QTextFormat::UserProperty + 1;

    struct Run {
        qsizetype location = 0;
        qsizetype length = 0;
        QTextCharFormat attributes;
        bool operator==(const Run& other) const = default;
    };

    VQX3AttributedString() = default;
    explicit VQX3AttributedString(const QString& string, const QTextCharFormat& attributes = QTextCharFormat());

    const QString& string() const { return m_string; }
    qsizetype length() const { return m_string.size(); }
    bool isEmpty() const { return m_string.isEmpty(); }
    const QList<Run>& runs() const { return m_runs; }
    // The attributes at the index; empty outside the text.
    QTextCharFormat attributesAtIndex(qsizetype index) const;

    // Ranges are clipped to the text.
    void setAttributes(const QTextCharFormat& attributes, qsizetype location, qsizetype length);
    // Merges the attributes into what the range already carries.
    void addAttributes(const QTextCharFormat& attributes, qsizetype location, qsizetype length);
    void replaceCharactersInRange(qsizetype location, qsizetype length, const VQX3AttributedString& replacement);
    void append(const VQX3AttributedString& other);

    // Text and attributes.
    bool operator==(const VQX3AttributedString& other) const;

    // The whole text of a document, a block break read as "\n" without attributes.
    static VQX3AttributedString fromDocument(const QTextDocument* document);
    // Replaces the document's text with this one. The text is inserted as text, never
    // read as markup.
    void setInDocument(QTextDocument* document) const;

private:
    struct Span {
        qsizetype start = 0; // the range clipped to the text
        qsizetype end = 0;
        qsizetype first = 0; // the runs inside it, split at its ends: [first, last)
        qsizetype last = 0;
    };
    qsizetype splitAt(qsizetype position);
    Span splitRange(qsizetype location, qsizetype length);
    void normalize();
    QString m_string;
    QList<Run> m_runs;
};
