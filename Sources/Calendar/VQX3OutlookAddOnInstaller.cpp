#include "VQX3OutlookAddOnInstaller.h"

#include "VQX3EWSService.h"

VQX3OutlookAddOnInstaller::VQX3OutlookAddOnInstaller(std::shared_ptr<VQX3EWSService> ewsService)
    : m_ewsService(std::move(ewsService)) {}

void VQX3OutlookAddOnInstaller::installOutlookAddOn(const QString& manifest, Completion completionHandler) {
    if (!m_ewsService) {
        if (completionHandler) {
            completionHandler(nullptr);
        }
        return;
    }
    m_ewsService->installOutlookAddon(manifest, std::move(completionHandler));
}
