#include "VQX3SettingsBaseline.h"

#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"

void VQX3SettingsBaseline::note(const std::shared_ptr<VQXLXSDConfigItem>& item) {
    if (!item) {
        return;
    }
    const auto found = m_originals.constFind(item.get());
    if (found != m_originals.constEnd() && found->item.lock() == item) {
        return;
    }
    m_originals.insert(item.get(), Original{item, item->value(), item->updated()});
}

void VQX3SettingsBaseline::markUpdated(const std::shared_ptr<VQXLXSDConfigItem>& item) {
    if (!item) {
        return;
    }
    const auto found = m_originals.constFind(item.get());
    if (found == m_originals.constEnd() || found->item.lock() != item) {
        item->setUpdated(true);
        return;
    }
    item->setUpdated(found->updated || item->value() != found->value);
}

void VQX3SettingsBaseline::forget(const std::shared_ptr<VQXLXSDConfigItem>& item) {
    if (item) {
        m_originals.remove(item.get());
    }
}
