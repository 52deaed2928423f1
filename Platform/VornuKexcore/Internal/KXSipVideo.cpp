/*
 * Adds a display filter to the agent's media engine and routes each picture it receives to one
 * call's video source. openTap makes a number, windowId disguises it as a native window, and the
 * engine hands that window to the filter through sinkSetWindow. From then on sinkProcess takes the
 * newest picture and deliver looks its number up in a table shared by all sinks, converts the
 * picture and passes it on. The table is touched from the media thread and from the callers of the
 * tap functions, so each access holds tapMutex. install has to succeed before the engine can use
 * the filter.
 */
#include "KXSipVideo.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXVideoSource.h"

#include <linphone++/linphone.hh>
#include <linphone/core.h>
#include <mediastreamer2/mediastream.h>
#include <mediastreamer2/msfilter.h>
#include <mediastreamer2/msvideo.h>
#include <mediastreamer2/mswebcam.h>

#include <QHash>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

// Named, so that nothing here meets the other files of a unity build.
namespace KXSipVideoSink {

const QString ClassName = QStringLiteral("KXSipVideo");
constexpr char SinkName[] = "LorimelVideoSink";

// The weak reference keeps the table from prolonging a source's life; the count goes on without a
// source.
struct Tap {
    std::weak_ptr<KXVideoSource> source;
    quint64 frames = 0;
};

std::mutex& tapMutex() {
    static std::mutex mutex;
    return mutex;
}

QHash<quintptr, Tap>& taps() {
    static QHash<quintptr, Tap> table;
    return table;
}

// Starting at 1 leaves 0 free for a sink that has no window yet, so its pictures find no tap.
std::atomic<quintptr> nextTap{1};

// One sink filter's state: the tap of the call it draws for.
struct SinkState {
    std::atomic<quintptr> tap{0};
};

void deliver(quintptr tap, const MSPicture& picture) {
    std::shared_ptr<KXVideoSource> source;
    {
        // The lock covers only the lookup, the count and taking a strong reference. Conversion and
        // delivery run outside it, so they don't hold up other calls' taps. A picture past this
        // block can therefore still arrive after closeTap returns.
        std::lock_guard lock(tapMutex());
        auto it = taps().find(tap);
        if (it == taps().end()) {
            return;
        }
        ++it->frames;
        source = it->source.lock();
    }
    if (!source) {
        return;
    }
    const uchar* const planes[3] = {picture.planes[0], picture.planes[1], picture.planes[2]};
    const int strides[3] = {picture.strides[0], picture.strides[1], picture.strides[2]};
    source->deliverEngineFrame(KXSipVideo::frameFromPlanes(picture.w, picture.h, planes, strides));
}

// The filter's functions, called by the engine on its media thread.
void sinkInit(MSFilter* filter) { filter->data = new SinkState; }

void sinkUninit(MSFilter* filter) { delete static_cast<SinkState*>(filter->data); }

void sinkProcess(MSFilter* filter) {
    auto* state = static_cast<SinkState*>(filter->data);
    if (filter->inputs[0]) {
        // Only the newest picture is drawn; older ones waiting with it are dropped.
        mblk_t* newest = nullptr;
        // Each message taken from the queue belongs to this loop and must be freed once. With
        // three waiting, the first two are freed here and the third after it is drawn.
        while (mblk_t* message = ms_queue_get(filter->inputs[0])) {
            if (newest) {
                freemsg(newest);
            }
            newest = message;
        }
        if (newest) {
            MSPicture picture;
            if (ms_yuv_buf_init_from_mblk(&picture, newest) == 0) {
                // The picture's planes point into the message, so delivery has to finish before
                // freemsg; frameFromPlanes copies the pixels.
                deliver(state->tap, picture);
            }
            freemsg(newest);
        }
    }
    // The self-view is drawn from the program's own camera, not here.
    if (filter->desc->ninputs > 1 && filter->inputs[1]) {
        // This input is emptied although unused, as its messages would otherwise pile up.
        ms_queue_flush(filter->inputs[1]);
    }
}

// The argument points to a window handle whose value is the tap number itself, so it is converted
// back and never dereferenced.
int sinkSetWindow(MSFilter* filter, void* argument) {
    static_cast<SinkState*>(filter->data)->tap = reinterpret_cast<quintptr>(*static_cast<void**>(argument));
    return 0;
}

int sinkGetWindow(MSFilter* filter, void* argument) {
    *static_cast<void**>(argument) = reinterpret_cast<void*>(static_cast<SinkState*>(filter->data)->tap.load());
    return 0;
}

// Settings of a window on screen: nothing to do for a sink without one.
int sinkIgnore(MSFilter*, void*) { return 0; }

MSFilterMethod sinkMethods[] = {
    {MS_VIDEO_DISPLAY_SET_NATIVE_WINDOW_ID, sinkSetWindow},
    {MS_VIDEO_DISPLAY_GET_NATIVE_WINDOW_ID, sinkGetWindow},
    {MS_VIDEO_DISPLAY_ENABLE_AUTOFIT, sinkIgnore},
    {MS_VIDEO_DISPLAY_SET_LOCAL_VIEW_MODE, sinkIgnore},
    {MS_VIDEO_DISPLAY_ENABLE_MIRRORING, sinkIgnore},
    {MS_VIDEO_DISPLAY_SET_DEVICE_ORIENTATION, sinkIgnore},
    {MS_VIDEO_DISPLAY_SET_MODE, sinkIgnore},
    {0, nullptr},
};

// The fields are positional: two inputs (far end, self-view), no outputs, then the callbacks. The
// engine keeps a pointer to this description, so it must have static lifetime.
MSFilterDesc sinkDescription = {
    MS_FILTER_PLUGIN_ID,
    SinkName,
    "Hands decoded pictures to the program's video views",
    MS_FILTER_OTHER,
    nullptr,
    2,
    0,
    sinkInit,
    nullptr,
    sinkProcess,
    nullptr,
    sinkUninit,
    sinkMethods,
    0,
};

inline uchar clamp(int value) { return uchar(std::clamp(value, 0, 255)); }

} // namespace KXSipVideoSink

namespace KXSipVideo {

using namespace KXSipVideoSink;

bool install(const std::shared_ptr<linphone::Core>& core, const QString& videoDefinition) {
    MSFactory* factory = core ? linphone_core_get_ms_factory(core->cPtr()) : nullptr;
    if (!factory) {
        return false;
    }
    ms_factory_register_filter(factory, &sinkDescription);
    // Registration returns no result, so looking the name up is how its success is learned.
    if (!ms_factory_lookup_filter_by_name(factory, SinkName)) {
        VQX3Log::error("[%@] the video sink could not be added", KXSipVideoSink::ClassName);
        return false;
    }
    core->setVideoDisplayFilter(SinkName);
    const auto devices = core->getVideoDevicesList();
    // A prefix test: "StaticImage: ..." does not count as a camera, while any other name does. An
    // empty list also means no camera.
    const bool hasCamera = std::any_of(devices.begin(), devices.end(),
                                       [](const std::string& device) { return device.rfind("StaticImage", 0) != 0; });
    if (!hasCamera) {
        MSWebCamManager* cameras = ms_factory_get_web_cam_manager(factory);
        if (MSWebCam* pattern = cameras ? ms_web_cam_manager_create_cam(cameras, ms_mire_webcam_desc_get()) : nullptr) {
            // The manager has to know the pattern before the core is asked to select it by its id.
            ms_web_cam_manager_add_cam(cameras, pattern);
            core->setVideoDevice(ms_web_cam_get_string_id(pattern));
        }
    }
    core->setPreferredVideoDefinitionByName(videoDefinition.toStdString());
    core->setPreferredFramerate(FramesPerSecond);
    core->enableSelfView(false);
    core->enableVideoPreview(false);
    core->enableVideoCapture(true);
    core->enableVideoDisplay(true);
    return true;
}

quintptr openTap() {
    const quintptr tap = nextTap++;
    std::lock_guard lock(tapMutex());
    taps().insert(tap, Tap());
    return tap;
}

void* windowId(quintptr tap) { return reinterpret_cast<void*>(tap); }

// An unknown number is ignored, so a late call cannot bring a closed tap back.
void setTapSource(quintptr tap, const std::weak_ptr<KXVideoSource>& source) {
    std::lock_guard lock(tapMutex());
    if (auto it = taps().find(tap); it != taps().end()) {
        it->source = source;
    }
}

void closeTap(quintptr tap) {
    std::lock_guard lock(tapMutex());
    taps().remove(tap);
}

// An unknown or closed tap reads as 0, since value() then returns a default Tap.
quint64 tapFrames(quintptr tap) {
    std::lock_guard lock(tapMutex());
    return taps().value(tap).frames;
}

KXVideoFrame frameFromPlanes(int width, int height, const uchar* const planes[3], const int strides[3]) {
    // Chroma widths round up: a picture 5 wide needs chroma strides of at least 3. Negative
    // strides fail these checks too.
    if (width <= 0 || height <= 0 || !planes[0] || !planes[1] || !planes[2] || strides[0] < width ||
        strides[1] < (width + 1) / 2 || strides[2] < (width + 1) / 2) {
        return KXVideoFrame();
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return KXVideoFrame();
    }
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        const uchar* luma = planes[0] + qsizetype(y) * strides[0];
        // Two rows share one chroma row (rows 0 and 1 use row 0), as two columns share one chroma
        // sample below.
        const uchar* blue = planes[1] + qsizetype(y / 2) * strides[1];
        const uchar* red = planes[2] + qsizetype(y / 2) * strides[2];
        auto* line = reinterpret_cast<QRgb*>(bits + qsizetype(y) * bytesPerLine);
        for (int x = 0; x < width; ++x) {
            // ITU-R BT.601, video range.
            const int c = 298 * (int(luma[x]) - 16);
            const int d = int(blue[x / 2]) - 128;
            const int e = int(red[x / 2]) - 128;
            // The factors are scaled by 256, so adding 128 rounds before the shift. With neutral
            // chroma (128), luma 235 gives (65262 + 128) >> 8 = 255; luma 255 gives 278 and luma 0
            // gives -19, which is why the results are clamped.
            line[x] = qRgb(clamp((c + 409 * e + 128) >> 8), clamp((c - 100 * d - 208 * e + 128) >> 8),
                           clamp((c + 516 * d + 128) >> 8));
        }
    }
    return KXVideoFrame(std::move(image));
}

} // namespace KXSipVideo
