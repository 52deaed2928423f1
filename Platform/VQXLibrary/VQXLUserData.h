#pragma once

#include <QVariantMap>

// The application's own data for a sign-in; the library passes it through.
class VQXLUserData {
public:
    VQXLUserData() = default;
    QVariantMap values() const { return m_values; }
    void setValues(const QVariantMap& values) { m_values = values; }

private:
    QVariantMap m_values;
};
