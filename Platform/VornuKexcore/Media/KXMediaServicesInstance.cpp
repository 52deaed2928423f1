#include "KXMediaServicesInstance.h"

#include "KXAudioInterface.h"
#include "KXVideoInterface.h"

#include "Platform/Foundation/SharedInstances.h"

#include <mutex>

namespace {
std::mutex sharedMutex;
std::shared_ptr<KXMediaServicesInstance> sharedServices;
} // namespace

KXMediaServicesInstance::KXMediaServicesInstance() : m_videoInterface(std::make_shared<KXVideoInterface>()) {}

KXMediaServicesInstance::~KXMediaServicesInstance() = default;

std::shared_ptr<KXMediaServicesInstance> KXMediaServicesInstance::sharedInstance() {
    std::lock_guard lock(sharedMutex);
    if (!sharedServices) {
        static const bool registered = [] {
            registerSharedInstanceReset([] {
                std::shared_ptr<KXMediaServicesInstance> old;
                std::lock_guard inner(sharedMutex);
                old = std::move(sharedServices);
            });
            return true;
        }();
        Q_UNUSED(registered);
        sharedServices = std::make_shared<KXMediaServicesInstance>();
    }
    return sharedServices;
}

QString KXMediaServicesInstance::versionString() { return QStringLiteral("1.0.0 (simulated media)"); }

std::shared_ptr<KXAudioInterface> KXMediaServicesInstance::audioInterface() {
    // The device lists are read when first asked for, on the main thread.
    if (!m_audioInterface) {
        m_audioInterface = std::make_shared<KXAudioInterface>();
    }
    return m_audioInterface;
}
