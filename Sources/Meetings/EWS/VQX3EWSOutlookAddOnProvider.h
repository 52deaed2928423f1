#pragma once

#include <QString>

#include <memory>

class VQX3EWSService;

// Installs, updates and removes the mail add-in in the user's mailbox and writes the
// settings it reads into a hidden settings item there. One for the process.
class VQX3OutlookAddOnProvider : public std::enable_shared_from_this<VQX3OutlookAddOnProvider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3OutlookAddOnProvider");

    static std::shared_ptr<VQX3OutlookAddOnProvider> sharedInstance();

    // Held weakly: the service belongs to its owner, not to the provider.
    void setEWSService(const std::shared_ptr<VQX3EWSService>& service) { m_ewsService = service; }
    std::shared_ptr<VQX3EWSService> ewsService() const { return m_ewsService.lock(); }

    // Installs and publishes, or uninstalls, as the provisioned configuration says.
    void run();

    VQX3OutlookAddOnProvider();

private:
    std::weak_ptr<VQX3EWSService> m_ewsService;
};
