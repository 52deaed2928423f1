#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class KXSlider;

// One slide of a presentation: its thumbnail and full-size picture are fetched as
// image data. Each fetch completes once, later, on the main thread, also after it was
// cancelled (then with an error).
class KXSliderSlide : public std::enable_shared_from_this<KXSliderSlide> {
public:
    using FetchHandler = std::function<void(const QByteArray& data, const std::optional<Error>& error)>;
    explicit KXSliderSlide(quint32 number) : m_number(number) {}
    quint32 number() const { return m_number; }
    void fetchThumbnailWithCompletionHandler(FetchHandler completionHandler) { fetch(0, std::move(completionHandler)); }
    void fetchContentWithCompletionHandler(FetchHandler completionHandler) { fetch(1, std::move(completionHandler)); }
    void cancelThumbnailFetching() { cancel(0); }
    void cancelContentFetching() { cancel(1); }
    // How many fetches of the kind were started (the far end's count).
    int fetchCount(int kind) const { return m_fetches[kind]; }

private:
    void fetch(int kind, FetchHandler completionHandler);
    void cancel(int kind);
    void finish(int kind, bool cancelled);

    quint32 m_number = 0;
    FetchHandler m_pending[2];
    int m_fetches[2] = {0, 0};
};

class KXSliderDelegate {
public:
    using Slides = QList<std::shared_ptr<KXSliderSlide>>;
    virtual ~KXSliderDelegate() = default;
    virtual void sliderDidAddSlides(const std::shared_ptr<KXSlider>&, const Slides&) {}
    virtual void sliderDidRemoveSlides(const std::shared_ptr<KXSlider>&, const Slides&) {}
};

// The slides shared in one call's collaboration.
class KXSlider : public std::enable_shared_from_this<KXSlider> {
public:
    QList<std::shared_ptr<KXSliderSlide>> slides() const { return m_slides; }
    void setDelegate(std::weak_ptr<KXSliderDelegate> delegate) { m_delegate = std::move(delegate); }
    void addSlides(const QList<quint32>& numbers);
    void removeSlides(const QList<quint32>& numbers);

private:
    std::weak_ptr<KXSliderDelegate> m_delegate;
    QList<std::shared_ptr<KXSliderSlide>> m_slides;
};
