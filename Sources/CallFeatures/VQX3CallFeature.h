#pragma once

#include <QString>

// The state of one incoming-call feature of one extension; fixed once made.
class VQX3CallFeature {
public:
    VQX3CallFeature() = default;
    VQX3CallFeature(bool available, bool enabled, QString destinationExtension)
        : m_available(available), m_enabled(enabled), m_destination(std::move(destinationExtension)) {}

    // The signed-in user may control the feature for the extension.
    bool available() const { return m_available; }
    bool enabled() const { return m_enabled; }
    // The forwarding destination, where the feature has one.
    QString destinationExtension() const { return m_destination; }

private:
    bool m_available = false;
    bool m_enabled = false;
    QString m_destination;
};
