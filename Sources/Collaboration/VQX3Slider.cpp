/*
 * Delivers slide images by number, from a cache or by fetching them through the SDK, and tracks
 * which slides exist. A request that misses the cache goes to the resolver for its image type,
 * which queues the completion and runs at most one fetch per slide object at a time. When the
 * fetch ends, the data is decoded and the completions queued for that number are called; the
 * slider's wrapper around each one first stores a good image in the cache. Added slides, removed
 * slides and evicted images are announced by notifications. Callbacks hold the slider and
 * resolvers weakly, so either may be destroyed during a fetch.
 */
#include "VQX3Slider.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <algorithm>

namespace {
// Errors made here use the SDK's domain, so the code tells them apart: 1 for data that is no
// image, 1105 for a cancelled request, KXErrorInvalidParameter for a number without a slide.
Error sliderError(int code, const QString& description) { return Error(KXErrorDomain, code, description); }

// Observers receive a plain list with order and duplicates kept: 3, 3, 5 gives three entries.
QVariantList boxed(const QList<quint32>& numbers) {
    QVariantList list;
    for (quint32 number : numbers) {
        list.append(number);
    }
    return list;
}
} // namespace

// --- Request ------------------------------------------------------------------------------------

QString VQX3SliderImageRequest::description() const {
    return QStringLiteral("<VQX3SliderImageRequest> Slide image number '%1', imageType '%2'")
        .arg(m_number)
        .arg(int(m_imageType));
}

void VQX3SliderImageRequest::cancel() {
    VQX3Log::debug("[%@] Cancelling image request. { Called from: %@ }", QStringLiteral("VQX3SliderImageRequest"),
                   description());
    // The request does not keep its resolver alive. Once the resolver is gone, cancelling does
    // nothing beyond logging.
    auto resolver = m_imageResolver.lock();
    if (!resolver) {
        VQX3Log::error("[%@] Cannot cancel request, because parent image resolver is not set!. { Called from: %@ }",
                       QStringLiteral("VQX3SliderImageRequest"), description());
        return;
    }
    // The resolver finds the request by pointer identity, so it needs the very object it handed
    // out, owned by a shared_ptr.
    resolver->cancelRequest(shared_from_this());
}

// --- Resolver -------------------------------------------------------------------------------------

QString VQX3SliderImageResolver::description() const {
    return QStringLiteral("<VQX3SliderImageResolver>. Resolver image type '%1'.").arg(int(m_imageType));
}

std::shared_ptr<VQX3SliderImageRequest>
VQX3SliderImageResolver::imageRequestForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide, quint32 number,
                                                    VQX3SliderImageCompletion completion) {
    auto request = std::make_shared<VQX3SliderImageRequest>(number, m_imageType, weak_from_this());
    auto fetchData = std::make_shared<VQX3SliderImageFetchData>(request, std::move(completion));
    // Queued before any fetch starts, so a fetch that answers at once already finds the completion
    // waiting.
    m_fetchDataToSlideMap.append({fetchData, slide});
    if (!slide) {
        // No slide has that number: nothing can be fetched, so the request fails on the
        // next turn rather than waiting for ever.
        std::weak_ptr<VQX3SliderImageResolver> weak = weak_from_this();
        // Deferred so that the caller holds the returned request before its completion runs. If
        // the resolver dies first, the completion is never called.
        dispatchMain([weak, fetchData] {
            if (auto self = weak.lock()) {
                self->completeRequestWithoutSlide(fetchData);
            }
        });
        return request;
    }
    startFetchingRequestForSliderSlide(slide);
    return request;
}

void VQX3SliderImageResolver::startFetchingRequestForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("startFetchingRequestForSliderSlide:"), description());
    // A later request for the same slide joins the running fetch. Two requests for slide 7 lead to
    // one fetch, and its end calls both completions.
    if (m_slideToFetchCompletionHandlersMap.count(slide) > 0) {
        VQX3Log::debug("[%@] There is already a pending fetch request for slide image with number '%lu'. { Called "
                       "from: %@ }",
                       ClassName, qulonglong(slide->number()), description());
        return;
    }
    VQX3Log::debug("[%@] Creating new fetch request for slide image with number '%lu'. { Called from: %@ }", ClassName,
                   qulonglong(slide->number()), description());
    std::weak_ptr<VQX3SliderImageResolver> weak = weak_from_this();
    // The resolver is captured weakly because it stores this handler itself; a strong capture
    // would be a cycle. The slide is captured strongly and so lives as long as the handler.
    KXSliderSlide::FetchHandler handler = [weak, slide](const QByteArray& data, const std::optional<Error>& error) {
        if (auto self = weak.lock()) {
            self->completeFetchRequestForSliderSlide(slide, data, error);
        }
    };
    // Recorded before the fetch is started. Were it recorded afterwards, a handler that ran at
    // once would find nothing to erase, and the late entry would make later requests wait on a
    // fetch already over.
    m_slideToFetchCompletionHandlersMap[slide] = handler;
    if (m_imageType == VQX3SliderImageType::Thumbnail) {
        slide->fetchThumbnailWithCompletionHandler(handler);
    } else {
        slide->fetchContentWithCompletionHandler(handler);
    }
}

void VQX3SliderImageResolver::completeFetchRequestForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide,
                                                                 const QByteArray& data,
                                                                 const std::optional<Error>& error) {
    const qulonglong number = slide->number();
    VQX3Log::debug("[%@] Completing fetch request for slide image with number '%lu'. { Called from: %@ }", ClassName,
                   number, description());
    QImage image;
    // Starts as the fetch's own error and is replaced only when the fetch succeeded but gave no
    // usable image.
    std::optional<Error> outcome = error;
    if (error) {
        VQX3Log::debug("[%@] Fetch request for slide image with number '%lu' failed with error '%@'. { Called from: "
                       "%@ }",
                       ClassName, number, error->description(), description());
    } else {
        // Empty data leaves the image null, just as undecodable data does, so both end in the
        // parse error below.
        if (!data.isEmpty()) {
            image = QImage::fromData(data);
        }
        if (!image.isNull()) {
            VQX3Log::debug("[%@] Fetch request for slide image with number '%lu' ended with a success.. { Called "
                           "from: %@ }",
                           ClassName, number, description());
        } else {
            outcome = sliderError(1, VQX3LocalizedString("VQX3SliderImageResolver.imageDataParseErrorDescription",
                                                         "Could not parse image data."));
            VQX3Log::error("[%@] Fetch request for slide image with number '%lu' ended with a success, but the image "
                           "could not be constructed from slideData!. { Called from: %@ }",
                           ClassName, number, description());
        }
    }
    // Erased before the completions run, so a completion that asks for the same slide again starts
    // a new fetch instead of joining the finished one.
    m_slideToFetchCompletionHandlersMap.erase(slide);
    completeRequestsForSliderSlide(slide, image, outcome);
}

void VQX3SliderImageResolver::completeRequestsForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide,
                                                             const QImage& image, const std::optional<Error>& error) {
    // Matched by number, not by slide object.
    const quint32 number = slide->number();
    // Matching entries are moved out of the queue first and called afterwards. A completion may
    // add or cancel requests, which would otherwise change the list while it is being walked.
    QList<std::shared_ptr<VQX3SliderImageFetchData>> done;
    m_fetchDataToSlideMap.removeIf([&](const FetchEntry& entry) {
        if (entry.first->request()->number() == number) {
            done.append(entry.first);
            return true;
        }
        return false;
    });
    for (const auto& fetchData : done) {
        if (fetchData->completionHandler()) {
            fetchData->completionHandler()(image, error);
        }
    }
}

void VQX3SliderImageResolver::completeRequestWithoutSlide(const std::shared_ptr<VQX3SliderImageFetchData>& fetchData) {
    // Looks for this exact entry, not its number, because several requests for the same missing
    // slide may be queued and each has its own deferred call.
    const auto it = std::find_if(m_fetchDataToSlideMap.begin(), m_fetchDataToSlideMap.end(),
                                 [&](const FetchEntry& entry) { return entry.first == fetchData; });
    // The entry can be gone by now: of two requests for a missing slide 42, cancelling one removes
    // it at once with the cancelled error. Returning here keeps its completion from being called
    // twice.
    if (it == m_fetchDataToSlideMap.end()) {
        return;
    }
    m_fetchDataToSlideMap.erase(it);
    const quint32 number = fetchData->request()->number();
    if (fetchData->completionHandler()) {
        fetchData->completionHandler()(
            QImage(), sliderError(KXErrorInvalidParameter, QStringLiteral("There is no slide %1.").arg(number)));
    }
}

// Has two outcomes. When others still want the image, only this request is removed and told it was
// cancelled. When it is the last one, the fetch itself is stopped.
void VQX3SliderImageResolver::cancelRequest(const std::shared_ptr<VQX3SliderImageRequest>& request) {
    VQX3Log::debug("[%@] Canceling request '%@'. { Called from: %@ }", ClassName, request->description(),
                   description());
    const auto it = std::find_if(m_fetchDataToSlideMap.begin(), m_fetchDataToSlideMap.end(),
                                 [&](const FetchEntry& entry) { return entry.first->request() == request; });
    if (it == m_fetchDataToSlideMap.end()) {
        VQX3Log::error("[%@] Could not find fetch data for cancelled request!. { Called from: %@ }", ClassName,
                       description());
        return;
    }
    const quint32 number = request->number();
    const auto slide = it->second;
    // The count includes the request being cancelled, so 1 means nobody else is waiting. With A
    // and B queued for slide 4, cancelling A counts 2 and ends A alone; cancelling B then counts 1
    // and stops the fetch.
    const auto sharing =
        std::count_if(m_fetchDataToSlideMap.begin(), m_fetchDataToSlideMap.end(),
                      [&](const FetchEntry& entry) { return entry.first->request()->number() == number; });
    if (sharing == 1) {
        VQX3Log::debug("[%@] Cancelled request '%@' was the last request for its image. Cancelling image fetching.. { "
                       "Called from: %@ }",
                       ClassName, request->description(), description());
        // The entry stays queued and its completion is not called here; that is left to the
        // fetch's handler. Without a slide there is no fetch to stop, and the deferred call from
        // imageRequestForSliderSlide completes the request.
        if (slide) {
            cancelRequestsForSliderSlide(slide);
        }
        return;
    }
    VQX3Log::debug("[%@] Cancelled request '%@' was not the last request for its image. Not cancelling image "
                   "fetching.. { Called from: %@ }",
                   ClassName, request->description(), description());
    // Copied before the erase, which invalidates the iterator and drops the list's own reference.
    const std::shared_ptr<VQX3SliderImageFetchData> fetchData = it->first;
    m_fetchDataToSlideMap.erase(it);
    if (fetchData->completionHandler()) {
        fetchData->completionHandler()(
            QImage(), sliderError(1105, VQX3LocalizedString("VQX3SliderImageResolver.cancelledErrorDescription",
                                                            "Image request was cancelled.")));
    }
}

void VQX3SliderImageResolver::cancelRequestsForSliderSlide(const std::shared_ptr<KXSliderSlide>& slide) {
    // Having no fetch is normal: a removed slide is passed to the resolvers of both image types,
    // whether or not either is loading it.
    if (m_slideToFetchCompletionHandlersMap.count(slide) == 0) {
        return;
    }
    VQX3Log::debug("[%@] Canceling ALL requests for slide number '%lu'. { Called from: %@ }", ClassName,
                   qulonglong(slide->number()), description());
    // Stops only the kind of fetch this resolver starts, leaving the other type's fetch of the
    // same slide running. Neither the handler map nor the queue is changed here.
    if (m_imageType == VQX3SliderImageType::Content) {
        slide->cancelContentFetching();
    } else {
        slide->cancelThumbnailFetching();
    }
}

// --- Slider ---------------------------------------------------------------------------------------------

std::shared_ptr<VQX3Slider> VQX3Slider::initWithSlider(std::shared_ptr<KXSlider> slider) {
    auto wrapper = std::make_shared<VQX3Slider>();
    // Each image type needs an entry in both maps, as imageForSlideNumber looks up its resolver
    // with at(), which throws for a missing key.
    for (ImageType type : {ImageType::Thumbnail, ImageType::Content}) {
        wrapper->m_imageTypeToImageResolverMap[type] = std::make_shared<VQX3SliderImageResolver>(type);
    }
    wrapper->m_imageTypeToCacheMap[ImageType::Thumbnail] = std::make_unique<VQX3SliderImageCache>(500);
    wrapper->m_imageTypeToCacheMap[ImageType::Content] = std::make_unique<VQX3SliderImageCache>(100);
    std::weak_ptr<VQX3Slider> weak = wrapper;
    // The slider owns the caches and the caches own this handler, so a strong capture would keep
    // the slider alive for ever. One handler serves both caches; cacheWillEvictObject works out
    // which one called.
    auto evict = [weak](const VQX3SliderImageCache& cache, const QImage& image) {
        if (auto self = weak.lock()) {
            self->cacheWillEvictObject(cache, image);
        }
    };
    for (const auto& [type, cache] : wrapper->m_imageTypeToCacheMap) {
        cache->setEvictionHandler(evict);
    }
    wrapper->m_slider = std::move(slider);
    // A null slider gives a usable wrapper with no slides, where requests for any number fail with
    // the missing-slide error.
    if (wrapper->m_slider) {
        wrapper->m_slider->setDelegate(std::weak_ptr<KXSliderDelegate>(wrapper));
        wrapper->m_sliderSlides = wrapper->m_slider->slides();
    }
    // Slides shared before this client joined are listed too.
    for (const auto& slide : wrapper->m_sliderSlides) {
        wrapper->m_slideNumbers.append(slide->number());
    }
    VQX3Log::debug("[%@] Initializing slider with '%lu' slides.. { Called from: %@ }", ClassName,
                   qulonglong(wrapper->m_sliderSlides.size()), wrapper->description());
    return wrapper;
}

QString VQX3Slider::description() const { return QStringLiteral("<VQX3Slider slides: %1>").arg(m_sliderSlides.size()); }

// Looks in the cache only and never starts a fetch.
QImage VQX3Slider::cachedImageForSlideNumber(quint32 number, ImageType imageType) {
    return cache(imageType).object(number);
}

std::shared_ptr<VQX3SliderImageRequest> VQX3Slider::imageForSlideNumber(quint32 number, ImageType imageType,
                                                                        VQX3SliderImageCompletion completion) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("imageForSlideNumber:imageType:completionHandler:"), description());
    const QImage cached = cache(imageType).object(number);
    if (!cached.isNull()) {
        VQX3Log::debug("[%@] Thumbnail image for slide number '%lu' found in cache. Returning... { Called from: %@ }",
                       ClassName, qulonglong(number), description());
        // On a cache hit the completion runs before this method returns, and the returned pointer
        // is null. Callers must not take null for failure, and must be ready for the completion
        // before they call.
        if (completion) {
            completion(cached, std::nullopt);
        }
        return nullptr;
    }
    // Stays null when no slide has the number. The resolver then fails the request on a later
    // turn, so the caller still gets a request object back.
    std::shared_ptr<KXSliderSlide> slide;
    for (const auto& candidate : m_sliderSlides) {
        if (candidate->number() == number) {
            slide = candidate;
            break;
        }
    }
    std::weak_ptr<VQX3Slider> weak = weak_from_this();
    // Wraps the caller's completion to fill the cache on the way. If the slider is gone when the
    // fetch ends, the caller's completion is dropped without a call.
    auto wrapped = [weak, imageType, number, completion](const QImage& image, const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Only real images are stored. A failed fetch leaves no trace in the cache, so the next
        // call for that number tries again.
        if (!image.isNull()) {
            VQX3Log::debug("[%@] Saving image in cache. Image type '%lu', slide number '%lu'.. { Called from: %@ }",
                           ClassName, qulonglong(int(imageType)), qulonglong(number), self->description());
            // Stored before the caller is told, so its completion can already look the image up by
            // number.
            self->cache(imageType).setObject(number, image);
        }
        if (completion) {
            completion(image, error);
        }
    };
    return m_imageTypeToImageResolverMap.at(imageType)->imageRequestForSliderSlide(slide, number, wrapped);
}

void VQX3Slider::sliderDidAddSlides(const std::shared_ptr<KXSlider>&, const Slides& slides) {
    VQX3Log::debug("[%@] Appending '%lu' slides.. { Called from: %@ }", ClassName, qulonglong(slides.size()),
                   description());
    QList<quint32> numbers;
    for (const auto& slide : slides) {
        m_sliderSlides.append(slide);
        numbers.append(slide->number());
    }
    m_slideNumbers.append(numbers);
    // Posted after both lists are updated, so observers that read the slider see the new slides.
    // The sender travels as a void pointer made from VQX3Slider itself; compare it with an address
    // of that same type, since a pointer to a base class may differ.
    NotificationCenter::defaultCenter().post(VQX3SliderDidAddSlides, QVariant::fromValue(static_cast<void*>(this)),
                                             {{VQX3ChangedSlideNumbersSetKey, boxed(numbers)}});
}

void VQX3Slider::sliderDidRemoveSlides(const std::shared_ptr<KXSlider>&, const Slides& slides) {
    VQX3Log::debug("[%@] Removing '%lu' slides.. { Called from: %@ }", ClassName, qulonglong(slides.size()),
                   description());
    QList<quint32> numbers;
    for (const auto& slide : slides) {
        // Matched by number, so the removal also works when the SDK passes a different object for
        // the same slide.
        m_sliderSlides.removeIf(
            [&](const std::shared_ptr<KXSliderSlide>& s) { return s->number() == slide->number(); });
        numbers.append(slide->number());
        // Both resolvers are asked, because the thumbnail and the full content of a slide may be
        // loading at the same time.
        for (const auto& [type, resolver] : m_imageTypeToImageResolverMap) {
            resolver->cancelRequestsForSliderSlide(slide);
        }
        // Without this, a slide added later under the same number would be served the removed
        // slide's picture.
        for (const auto& [type, cache] : m_imageTypeToCacheMap) {
            cache->removeObject(slide->number());
        }
    }
    // Done once after the loop, when all removed numbers are known: with 1, 2, 3, 4 listed and 2
    // and 4 removed, 1 and 3 remain in their order.
    m_slideNumbers.removeIf([&](quint32 number) { return numbers.contains(number); });
    NotificationCenter::defaultCenter().post(VQX3SliderDidRemoveSlides, QVariant::fromValue(static_cast<void*>(this)),
                                             {{VQX3ChangedSlideNumbersSetKey, boxed(numbers)}});
}

void VQX3Slider::cacheWillEvictObject(const VQX3SliderImageCache& cache, const QImage& image) {
    std::optional<ImageType> type;
    // The handler receives only the cache, which is matched by address against the two owned ones
    // to recover its image type.
    for (const auto& [candidate, candidateCache] : m_imageTypeToCacheMap) {
        if (candidateCache.get() == &cache) {
            type = candidate;
        }
    }
    if (!type) {
        VQX3Log::error("[%@] Unknown cache '%@' will remove object '%@'!. { Called from: %@ }", ClassName,
                       QStringLiteral("?"), QStringLiteral("image"), description());
        return;
    }
    VQX3Log::debug("[%@] Image cache will remove image. Image type: '%@'.. { Called from: %@ }", ClassName,
                   QString::number(int(*type)), description());
    // The image itself goes into the payload, so observers can tell which picture is leaving the
    // cache without looking it up. The type is sent as an int and has to be converted back.
    NotificationCenter::defaultCenter().post(VQX3SliderWillRemoveCachedImage,
                                             QVariant::fromValue(static_cast<void*>(this)),
                                             {{VQX3ImageTypeKey, int(*type)}, {VQX3RemovedImageKey, image}});
}
