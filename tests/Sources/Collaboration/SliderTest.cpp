#include "Sources/Collaboration/VQX3Slider.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
struct Answer {
    bool done = false;
    QImage image;
    std::optional<Error> error;
};

VQX3SliderImageCompletion into(Answer& answer) {
    return [&answer](const QImage& image, const std::optional<Error>& error) { answer = {true, image, error}; };
}

std::shared_ptr<KXSliderSlide> slideNumbered(const std::shared_ptr<KXSlider>& slider, quint32 number) {
    for (const auto& slide : slider->slides()) {
        if (slide->number() == number) {
            return slide;
        }
    }
    return nullptr;
}
} // namespace

TEST(SliderTest, RequestsForOneSlideShareOneFetchAndCancellingOneLeavesTheOthers) {
    auto sdk = std::make_shared<KXSlider>();
    sdk->addSlides({1, 2, 3});
    TestSupport::settle();
    // Slides shared before the slider was made are listed too.
    auto slider = VQX3Slider::initWithSlider(sdk);
    EXPECT_EQ(slider->slideNumbers(), (QList<quint32>{1, 2, 3}));

    Answer first, second;
    auto request = slider->imageForSlideNumber(3, VQX3SliderImageType::Thumbnail, into(first));
    slider->imageForSlideNumber(3, VQX3SliderImageType::Thumbnail, into(second));
    ASSERT_TRUE(request);
    EXPECT_EQ(slideNumbered(sdk, 3)->fetchCount(0), 1);
    // The first is given up: it ends at once with 1105; the second still gets the image.
    request->cancel();
    ASSERT_TRUE(first.done);
    EXPECT_EQ(first.error->code(), 1105);
    ASSERT_TRUE(TestSupport::runUntil([&] { return second.done; }));
    EXPECT_FALSE(second.image.isNull());
    EXPECT_FALSE(second.error);
    // Cached now: answered at once, without a request.
    Answer cached;
    EXPECT_FALSE(slider->imageForSlideNumber(3, VQX3SliderImageType::Thumbnail, into(cached)));
    EXPECT_TRUE(cached.done);
    EXPECT_EQ(slideNumbered(sdk, 3)->fetchCount(0), 1);
    // Cancelling a request that already ended changes nothing.
    request->cancel();

    // The last request for an image cancels its fetch and ends with the SDK's answer.
    Answer lone;
    auto only = slider->imageForSlideNumber(2, VQX3SliderImageType::Content, into(lone));
    only->cancel();
    ASSERT_TRUE(TestSupport::runUntil([&] { return lone.done; }));
    EXPECT_TRUE(lone.image.isNull());
    EXPECT_TRUE(lone.error.has_value());

    // No slide with that number: the request fails rather than waiting for ever.
    // Only that request fails: one made for the number once a slide carries it (as the
    // strip asks for the thumbnails of added slides) still gets its image.
    Answer missing, afterAdding;
    auto asks = NotificationCenter::defaultCenter().addObserver(VQX3SliderDidAddSlides, [&](const Notification&) {
        slider->imageForSlideNumber(42, VQX3SliderImageType::Thumbnail, into(afterAdding));
    });
    sdk->addSlides({42});
    slider->imageForSlideNumber(42, VQX3SliderImageType::Thumbnail, into(missing));
    ASSERT_TRUE(TestSupport::runUntil([&] { return missing.done && afterAdding.done; }));
    EXPECT_TRUE(missing.error.has_value());
    EXPECT_FALSE(afterAdding.error.has_value());
    EXPECT_FALSE(afterAdding.image.isNull());
    EXPECT_FALSE(slider->cachedImageForSlideNumber(42, VQX3SliderImageType::Thumbnail).isNull());
    asks.reset();

    // A failed fetch caches nothing; the next request fetches again.
    SimulatedDeployment::shared().store<SimulatedCollaborationServer>().failNext(
        SimulatedCollaborationOperation::FetchSlide);
    Answer failed;
    slider->imageForSlideNumber(1, VQX3SliderImageType::Thumbnail, into(failed));
    ASSERT_TRUE(TestSupport::runUntil([&] { return failed.done; }));
    EXPECT_TRUE(failed.error.has_value());
    EXPECT_TRUE(slider->cachedImageForSlideNumber(1, VQX3SliderImageType::Thumbnail).isNull());
}

TEST(SliderTest, RemovedSlidesLeaveTheirNumbersAndCachesWithNotices) {
    auto sdk = std::make_shared<KXSlider>();
    auto slider = VQX3Slider::initWithSlider(sdk);
    QList<int> evictedTypes;
    QVariantList added;
    auto evictions =
        NotificationCenter::defaultCenter().addObserver(VQX3SliderWillRemoveCachedImage, [&](const Notification& n) {
            evictedTypes << n.userInfo.value(VQX3ImageTypeKey).toInt();
        });
    auto additions =
        NotificationCenter::defaultCenter().addObserver(VQX3SliderDidAddSlides, [&](const Notification& n) {
            added = n.userInfo.value(VQX3ChangedSlideNumbersSetKey).toList();
        });
    sdk->addSlides({3, 4});
    TestSupport::settle();
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added.at(0).toUInt(), 3u);
    Answer thumbnail, content;
    slider->imageForSlideNumber(3, VQX3SliderImageType::Thumbnail, into(thumbnail));
    slider->imageForSlideNumber(3, VQX3SliderImageType::Content, into(content));
    ASSERT_TRUE(TestSupport::runUntil([&] { return thumbnail.done && content.done; }));
    sdk->removeSlides({3});
    TestSupport::settle();
    EXPECT_EQ(slider->slideNumbers(), QList<quint32>{4});
    EXPECT_EQ(evictedTypes, (QList<int>{0, 1}));
    EXPECT_TRUE(slider->cachedImageForSlideNumber(3, VQX3SliderImageType::Thumbnail).isNull());
}

TEST(SliderTest, TheCacheDropsTheLeastRecentlyUsedImagePastItsLimit) {
    VQX3SliderImageCache cache(2);
    QList<int> dropped;
    cache.setEvictionHandler([&](const VQX3SliderImageCache&, const QImage& image) { dropped << image.width(); });
    cache.setObject(1, QImage(1, 1, QImage::Format_RGB32));
    cache.setObject(2, QImage(2, 1, QImage::Format_RGB32));
    cache.object(1);
    cache.setObject(3, QImage(3, 1, QImage::Format_RGB32));
    EXPECT_EQ(dropped, QList<int>{2});
    EXPECT_EQ(cache.count(), 2);
    EXPECT_FALSE(cache.object(1).isNull());
}
