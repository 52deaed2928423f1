#pragma once

#include <QString>

#include <functional>
#include <memory>

class VQX3EWSResponse;
class VQX3EWSService;

// Hands a mail add-in manifest (Base64 text) to the calendar service for installation.
class VQX3OutlookAddOnInstaller {
public:
    using Completion = std::function<void(const std::shared_ptr<VQX3EWSResponse>& response)>;

    explicit VQX3OutlookAddOnInstaller(std::shared_ptr<VQX3EWSService> ewsService);
    // Without a service the completion gets no response.
    void installOutlookAddOn(const QString& manifest, Completion completionHandler);
    std::shared_ptr<VQX3EWSService> ewsService() const { return m_ewsService; }
    void setEwsService(std::shared_ptr<VQX3EWSService> ewsService) { m_ewsService = std::move(ewsService); }

private:
    std::shared_ptr<VQX3EWSService> m_ewsService;
};
