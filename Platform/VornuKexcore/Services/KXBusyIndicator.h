#pragma once

#include <QString>

// A button that shows whether another extension is on a call.
class KXBusyIndicator {
public:
    KXBusyIndicator(int buttonLocation, QString destinationExtension, bool busy)
        : m_location(buttonLocation), m_extension(std::move(destinationExtension)), m_busy(busy) {}
    int buttonLocation() const { return m_location; }
    QString destinationExtension() const { return m_extension; }
    bool isBusy() const { return m_busy; }

private:
    int m_location = 0;
    QString m_extension;
    bool m_busy = false;
};
