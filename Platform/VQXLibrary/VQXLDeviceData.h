#pragma once

#include "VQXLAppVersion.h"

#include <QString>

#include <memory>

// What the client library tells servers about this device.
class VQXLDeviceData {
public:
    std::shared_ptr<VQXLAppVersion> appVersion() const { return m_appVersion; }
    void setAppVersion(std::shared_ptr<VQXLAppVersion> appVersion) { m_appVersion = std::move(appVersion); }
    QString deviceModel() const { return m_deviceModel; }
    void setDeviceModel(const QString& model) { m_deviceModel = model; }
    QString deviceModel4() const { return m_deviceModel4; }
    void setDeviceModel4(const QString& model) { m_deviceModel4 = model; }

private:
    std::shared_ptr<VQXLAppVersion> m_appVersion;
    QString m_deviceModel;
    QString m_deviceModel4;
};
