/*
 * Completes a provider's list with an optional add row, whose handler adds an item and then
 * notifies the delegate, and counts the items.
 */
#include "VQX3ConfigSubitemsProvider.h"

#include "VQX3ConfigAddSubitemConfigurationItem.h"

void VQX3ConfigSubitemsProvider::setSubitems(QList<std::shared_ptr<VQX3XSDConfigurationItem>>& items) {
    const QString title = addItemButtonTitle();
    if (!title.isNull()) {
        auto add = std::make_shared<VQX3ConfigAddSubitemConfigurationItem>();
        add->setTitle(title);
        // The row is kept in this provider's own list, so a strong capture would form a cycle that
        // keeps both alive.
        std::weak_ptr<VQX3ConfigSubitemsProvider> weakSelf = weak_from_this();
        add->setCompletionHandler([weakSelf] {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->addNewItem();
            if (auto d = self->delegate()) {
                d->updatedItems();
            }
        });
        items.append(add);
    }
    m_subitems = items;
    m_numberOfItems.reset();
}

qint64 VQX3ConfigSubitemsProvider::numberOfItems() const {
    // A stored 0 still wins over the list, as the test is whether a number is stored.
    return m_numberOfItems ? *m_numberOfItems : qint64(subitems().size());
}
