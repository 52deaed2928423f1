#pragma once

#include <QString>
#include <QValidator>
#include <QVariant>

// The text rule of the conference passcode field: an optional sign followed by
// digits, at most 16 characters. The rule itself is the pure isPartialStringValid();
// as a QValidator the formatter applies it to a QLineEdit (one formatter per field,
// since it remembers the field's text between edits).
class VQX3NumberFormatter : public QValidator {
    Q_OBJECT
public:
    inline static constexpr qsizetype MaximumLength = 16;

    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Range&) const = default;
    };

    // The outcome of an edit. Accepted: the proposed text stands as typed.
    // Refused without replacement: the field keeps its original text. Refused with
    // a replacement: the field shows `text` with the caret at `selection`.
    struct PartialValidation {
        bool accepted = false;
        bool replaced = false;
        QString text;
        Range selection;
    };

    explicit VQX3NumberFormatter(QObject* parent = nullptr);

    // Judges an edit that turns originalString (with originalSelectedRange) into
    // partialString (with proposedSelectedRange). A text over 16 characters keeps
    // the old text around the edit and as much of the inserted text as fits.
    static PartialValidation isPartialStringValid(const QString& partialString, Range proposedSelectedRange,
                                                  const QString& originalString, Range originalSelectedRange);
    // An optional "+" or "-" and at least one digit, nothing else; or empty.
    static bool isAcceptableText(const QString& text);

    // The object value is kept as text: a string gives a copy of itself, anything
    // else a null string.
    QString stringForObjectValue(const QVariant& object) const;
    // Stores a copy of the text as the object value; always succeeds.
    bool getObjectValue(QVariant* object, const QString& string) const;

    State validate(QString& input, int& pos) const override;

private:
    mutable QString m_lastText;
};
