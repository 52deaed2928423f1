#pragma once

#include <QHash>
#include <QImage>
#include <QList>

#include <functional>

// Slide images by slide number, at most a count of them: the least recently used one
// goes first. Before any image leaves, whether pushed out or removed, the eviction
// handler sees it.
class VQX3SliderImageCache {
public:
    using EvictionHandler = std::function<void(const VQX3SliderImageCache& cache, const QImage& image)>;

    explicit VQX3SliderImageCache(int countLimit) : m_countLimit(countLimit) {}
    void setEvictionHandler(EvictionHandler handler) { m_evict = std::move(handler); }
    int countLimit() const { return m_countLimit; }
    int count() const { return int(m_images.size()); }

    // The image, which becomes the most recently used; null when not cached.
    QImage object(quint32 number);
    void setObject(quint32 number, const QImage& image);
    void removeObject(quint32 number);

private:
    int m_countLimit = 0;
    QHash<quint32, QImage> m_images;
    // Least recently used first.
    QList<quint32> m_order;
    EvictionHandler m_evict;
};
