#pragma once

#include "Sources/Collaboration/VQX3SliderImageCache.h"
#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Collaboration/KXSlider.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

class VQX3SliderImageResolver;

inline const QString VQX3SliderDidAddSlides = QStringLiteral("VQX3SliderDidAddSlides");
inline const QString VQX3SliderDidRemoveSlides = QStringLiteral("VQX3SliderDidRemoveSlides");
inline const QString VQX3SliderWillRemoveCachedImage = QStringLiteral("VQX3SliderWillRemoveCachedImage");
inline const QString VQX3ChangedSlideNumbersSetKey = QStringLiteral("VQX3ChangedSlideNumbersSetKey");
inline const QString VQX3ImageTypeKey = QStringLiteral("VQX3ImageTypeKey");

// The two images of a slide: its thumbnail and its full content.
enum class VQX3SliderImageType : int { Thumbnail = 0, Content = 1 };
inline const QString VQX3RemovedImageKey = QStringLiteral("VQX3RemovedImageKey");

using VQX3SliderImageCompletion = std::function<void(const QImage& image, const std::optional<Error>& error)>;

// The handle of one outstanding image request; cancel() gives it up.
class VQX3SliderImageRequest : public std::enable_shared_from_this<VQX3SliderImageRequest> {
public:
    VQX3SliderImageRequest(quint32 number, VQX3SliderImageType imageType,
                           std::weak_ptr<VQX3SliderImageResolver> resolver)
        : m_number(number), m_imageType(imageType), m_imageResolver(std::move(resolver)) {}
    quint32 number() const { return m_number; }
    VQX3SliderImageType imageType() const { return m_imageType; }
    std::weak_ptr<VQX3SliderImageResolver> imageResolver() const { return m_imageResolver; }
    void cancel();
    QString description() const;

private:
    quint32 m_number = 0;
    VQX3SliderImageType m_imageType = VQX3SliderImageType::Thumbnail;
    std::weak_ptr<VQX3SliderImageResolver> m_imageResolver;
};

// One outstanding request of a resolver: the caller's handle and its completion.
class VQX3SliderImageFetchData {
public:
    VQX3SliderImageFetchData(std::shared_ptr<VQX3SliderImageRequest> request, VQX3SliderImageCompletion completion)
        : m_request(std::move(request)), m_completionHandler(std::move(completion)) {}
    const std::shared_ptr<VQX3SliderImageRequest>& request() const { return m_request; }
    const VQX3SliderImageCompletion& completionHandler() const { return m_completionHandler; }

private:
    std::shared_ptr<VQX3SliderImageRequest> m_request;
    VQX3SliderImageCompletion m_completionHandler;
};

// Fetches one kind of slide image (0 thumbnail, 1 content): one fetch per slide at a
// time, shared by every request made meanwhile; one request is cancelled without
// disturbing the others.
class VQX3SliderImageResolver : public std::enable_shared_from_this<VQX3SliderImageResolver> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SliderImageResolver");
    explicit VQX3SliderImageResolver(VQX3SliderImageType imageType) : m_imageType(imageType) {}
    VQX3SliderImageType imageType() const { return m_imageType; }
    std::shared_ptr<VQX3SliderImageRequest> imageRequestForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide,
                                                                       quint32 number,
                                                                       VQX3SliderImageCompletion completion);
    void cancelRequest(const std::shared_ptr<VQX3SliderImageRequest>& request);
    void cancelRequestsForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide);
    int outstandingRequests() const { return int(m_fetchDataToSlideMap.size()); }
    QString description() const;

private:
    using FetchEntry = std::pair<std::shared_ptr<VQX3SliderImageFetchData>, std::shared_ptr<KXSliderSlide>>;

    void startFetchingRequestForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide);
    void completeFetchRequestForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide, const QByteArray& data,
                                            const std::optional<Error>& error);
    void completeRequestsForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide, const QImage& image,
                                        const std::optional<Error>& error);
    // A request that no slide can answer fails on its own, without touching the others.
    void completeRequestWithoutSlide(const std::shared_ptr<VQX3SliderImageFetchData>& fetchData);

    VQX3SliderImageType m_imageType = VQX3SliderImageType::Thumbnail;
    // Each outstanding request's fetch data with the slide it asked for (none when no
    // slide carries the number), in the order the requests were made.
    QList<FetchEntry> m_fetchDataToSlideMap;
    // The completion given to the SDK for each slide whose fetch is in flight.
    std::unordered_map<std::shared_ptr<KXSliderSlide>, KXSliderSlide::FetchHandler> m_slideToFetchCompletionHandlersMap;
};

// The slides of a call's collaboration: their numbers, and their images from two
// bounded caches (500 thumbnails, 100 full-size slides) or fetched through one
// resolver per kind. Main thread only.
class VQX3Slider : public KXSliderDelegate, public std::enable_shared_from_this<VQX3Slider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Slider");
    using ImageType = VQX3SliderImageType;

    static std::shared_ptr<VQX3Slider> initWithSlider(std::shared_ptr<KXSlider> slider);

    // A cached image completes at once (and nothing is returned); otherwise the
    // completion runs later, once, unless the slider is gone by then.
    std::shared_ptr<VQX3SliderImageRequest> imageForSlideNumber(quint32 number, ImageType imageType,
                                                                VQX3SliderImageCompletion completion);
    QImage cachedImageForSlideNumber(quint32 number, ImageType imageType);
    QList<quint32> slideNumbers() const { return m_slideNumbers; }
    QList<std::shared_ptr<KXSliderSlide>> sliderSlides() const { return m_sliderSlides; }
    QString description() const;

    void sliderDidAddSlides(const std::shared_ptr<KXSlider>&, const Slides& slides) override;
    void sliderDidRemoveSlides(const std::shared_ptr<KXSlider>&, const Slides& slides) override;

private:
    VQX3SliderImageCache& cache(ImageType imageType) { return *m_imageTypeToCacheMap.at(imageType); }
    void cacheWillEvictObject(const VQX3SliderImageCache& cache, const QImage& image);

    std::shared_ptr<KXSlider> m_slider;
    QList<std::shared_ptr<KXSliderSlide>> m_sliderSlides;
    QList<quint32> m_slideNumbers;
    // Fixed at construction: one resolver and one cache (500 thumbnails, 100 full-size
    // slides) per image type.
    std::map<ImageType, std::shared_ptr<VQX3SliderImageResolver>> m_imageTypeToImageResolverMap;
    std::map<ImageType, std::unique_ptr<VQX3SliderImageCache>> m_imageTypeToCacheMap;
};
