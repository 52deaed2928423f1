/*
 * Stores, finds and evicts slide images, keeping m_images and m_order in step: a cached number
 * stands once in m_order, whose front goes first.
 */
#include "VQX3SliderImageCache.h"

QImage VQX3SliderImageCache::object(quint32 number) {
    auto it = m_images.constFind(number);
    if (it == m_images.constEnd()) {
        return {};
    }
    m_order.removeOne(number);
    m_order.append(number);
    return *it;
}

void VQX3SliderImageCache::setObject(quint32 number, const QImage& image) {
    // Replacing an image counts as a removal, so the eviction handler sees the old one.
    if (m_images.contains(number)) {
        removeObject(number);
    }
    m_images.insert(number, image);
    m_order.append(number);
    while (m_images.size() > m_countLimit && !m_order.isEmpty()) {
        removeObject(m_order.first());
    }
}

void VQX3SliderImageCache::removeObject(quint32 number) {
    auto it = m_images.find(number);
    if (it == m_images.end()) {
        return;
    }
    const QImage image = *it;
    if (m_evict) {
        m_evict(*this, image);
    }
    m_images.remove(number);
    m_order.removeOne(number);
}
