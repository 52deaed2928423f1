#pragma once

#include "Sources/Support/VQX3AttributedString.h"

#include <QObject>

// The attributed text of a view that paints its text itself (a row of a table), held
// where the view's model keeps it: link batches mark it as they would a text view's
// document, and the view repaints when told it changed.
class VQX3TextStorage : public QObject {
    Q_OBJECT
public:
    explicit VQX3TextStorage(const VQX3AttributedString& string = VQX3AttributedString(), QObject* parent = nullptr);

    const VQX3AttributedString& attributedString() const { return m_string; }
    qsizetype length() const { return m_string.length(); }
    // Replaces the whole text and tells it.
    void setAttributedString(const VQX3AttributedString& string);
    // Merges the attributes into the range without telling it; endEditing() tells once.
    void addAttributes(const QTextCharFormat& attributes, qsizetype location, qsizetype length);
    void endEditing();

signals:
    // The text or its attributes changed.
    void didProcessEditing();

private:
    VQX3AttributedString m_string;
};
