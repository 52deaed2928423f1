/*
 * Gives the program one place to reach the audio and video interfaces and to have devices read and
 * the engine started. The static calls pass straight to KXMediaDeviceCatalog and need no instance;
 * an instance holds only the two interfaces, video made with it and audio on first request.
 */
#include "KXMediaServicesInstance.h"

#include "KXAudioInterface.h"
#include "KXVideoInterface.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VornuKexcore/Internal/KXMediaDeviceCatalog.h"

#include <mutex>

KXMediaServicesInstance::KXMediaServicesInstance() : m_videoInterface(std::make_shared<KXVideoInterface>()) {}

KXMediaServicesInstance::~KXMediaServicesInstance() = default;

std::shared_ptr<KXMediaServicesInstance> KXMediaServicesInstance::sharedInstance() {
    static GuardedSharedSlot<std::shared_ptr<KXMediaServicesInstance>> slot;
    // Held until the return, so threads that ask at the same time get one instance.
    const auto lock = slot.lock();
    return slot.made([] { return std::make_shared<KXMediaServicesInstance>(); });
}

QString KXMediaServicesInstance::versionString() { return QStringLiteral("1.0.0 (simulated media)"); }

void KXMediaServicesInstance::readDeviceLists(std::function<void()> ready) {
    KXMediaDeviceCatalog::readLists(std::move(ready));
}

bool KXMediaServicesInstance::areDeviceListsRead() { return KXMediaDeviceCatalog::areListsRead(); }

void KXMediaServicesInstance::startMediaEngine(std::function<void()> ready) {
    KXMediaDeviceCatalog::startEngine(std::move(ready));
}

bool KXMediaServicesInstance::isMediaEngineStarted() { return KXMediaDeviceCatalog::isEngineStarted(); }

std::shared_ptr<KXAudioInterface> KXMediaServicesInstance::audioInterface() {
    // The device lists are read when first asked for, on the main thread.
    if (!m_audioInterface) {
        // Later calls return this same object. No lock guards m_audioInterface, so the calls have
        // to stay on the main thread.
        m_audioInterface = std::make_shared<KXAudioInterface>();
    }
    return m_audioInterface;
}
