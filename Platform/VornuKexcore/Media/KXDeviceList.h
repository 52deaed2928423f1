#pragma once

#include "Platform/VornuKexcore/Internal/KXMediaDeviceCatalog.h"

#include <QList>

#include <memory>
#include <vector>

// Rebuilds a device list from the catalogue, keeping the object of every device that
// is still there, and tells the observers when the list changed.
namespace KXDeviceList {

template <typename Device, typename Make>
bool rebuild(QList<std::shared_ptr<Device>>& list, const QList<KXMediaDeviceCatalog::Entry>& entries, Make make) {
    QList<std::shared_ptr<Device>> next;
    for (const auto& entry : entries) {
        std::shared_ptr<Device> kept;
        for (const auto& device : list) {
            if (device->isEqual(make(entry))) {
                kept = device;
                break;
            }
        }
        next.append(kept ? kept : make(entry));
    }
    const bool changed = next != list;
    list = next;
    return changed;
}

template <typename Observer, typename List>
void tell(std::vector<std::weak_ptr<Observer>>& observers, const List& newValue, const List& oldValue) {
    std::erase_if(observers, [](const auto& weak) { return weak.expired(); });
    const auto copy = observers;
    for (const auto& weak : copy) {
        if (auto observer = weak.lock(); observer && *observer) {
            (*observer)(newValue, oldValue);
        }
    }
}

} // namespace KXDeviceList
