#pragma once

#include <QString>

// A password that never shows itself: description() and every log line print "*****".
class VQXLPasswordString {
public:
    VQXLPasswordString() = default;
    explicit VQXLPasswordString(QString string) : m_string(std::move(string)) {}

    const QString& string() const { return m_string; }
    bool isEmpty() const { return m_string.isEmpty(); }
    QString description() const { return QStringLiteral("*****"); }

    bool operator==(const VQXLPasswordString& other) const = default;

private:
    QString m_string;
};
