#pragma once

#include <QHash>
#include <QVariant>

#include <memory>

class VQXLXSDConfigItem;

// The library items' values as they stood when a settings model was built. A settings
// item marks a library item updated exactly when its value differs from that (or it
// was marked before), so an edit undone by hand leaves no mark and a real change is
// never lost.
class VQX3SettingsBaseline {
public:
    // Remembers the item's value and mark unless it is known already.
    void note(const std::shared_ptr<VQXLXSDConfigItem>& item);
    // After a write: updated = marked before, or the value differs from the noted one.
    void markUpdated(const std::shared_ptr<VQXLXSDConfigItem>& item);
    // Forgets an item, so that its current value becomes the baseline at the next note.
    void forget(const std::shared_ptr<VQXLXSDConfigItem>& item);

private:
    struct Original {
        std::weak_ptr<VQXLXSDConfigItem> item;
        QVariant value;
        bool updated = false;
    };
    QHash<const VQXLXSDConfigItem*, Original> m_originals;
};
