// Loaded into the compositor's screen-cast portal for the Wayland tests. On a machine
// without a GPU the headless compositor renders without DMA-BUF, and the portal of
// Debian 12 refuses every screen cast it cannot also offer as DMA-BUF: it waits for
// the screencopy frame's "linux_dmabuf" event, which such a compositor never sends.
// This hands the portal that event with the shared-memory format the frame already
// announced; with no DMA-BUF device to allocate from, the portal then streams through
// shared memory, as the compositor can.
#include <wayland-client-core.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

namespace {
// The events of zwlr_screencopy_frame_v1, version 3, in their order.
struct FrameListener {
    void (*buffer)(void*, wl_proxy*, uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
    void (*flags)(void*, wl_proxy*, uint32_t);
    void (*ready)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t);
    void (*failed)(void*, wl_proxy*);
    void (*damage)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*linuxDmabuf)(void*, wl_proxy*, uint32_t format, uint32_t width, uint32_t height);
    void (*bufferDone)(void*, wl_proxy*);
};

struct Wrapped {
    FrameListener listener;
    const FrameListener* original;
    void* data;
};

uint32_t drmFromShm(uint32_t format) {
    // wl_shm names its two basic formats 0 and 1; every other is the DRM code.
    switch (format) {
    case 0:
        return 0x34325241; // ARGB8888
    case 1:
        return 0x34325258; // XRGB8888
    default:
        return format;
    }
}

void onBuffer(void* data, wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
    auto* w = static_cast<Wrapped*>(data);
    w->original->buffer(w->data, frame, format, width, height, stride);
    if (wl_proxy_get_version(frame) >= 3 && w->original->linuxDmabuf) {
        w->original->linuxDmabuf(w->data, frame, drmFromShm(format), width, height);
    }
}
void onFlags(void* data, wl_proxy* frame, uint32_t flags) {
    auto* w = static_cast<Wrapped*>(data);
    w->original->flags(w->data, frame, flags);
}
void onReady(void* data, wl_proxy* frame, uint32_t high, uint32_t low, uint32_t nsec) {
    auto* w = static_cast<Wrapped*>(data);
    w->original->ready(w->data, frame, high, low, nsec);
}
void onFailed(void* data, wl_proxy* frame) {
    auto* w = static_cast<Wrapped*>(data);
    w->original->failed(w->data, frame);
}
void onDamage(void* data, wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    auto* w = static_cast<Wrapped*>(data);
    w->original->damage(w->data, frame, x, y, width, height);
}
void onLinuxDmabuf(void* data, wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height) {
    auto* w = static_cast<Wrapped*>(data);
    w->original->linuxDmabuf(w->data, frame, format, width, height);
}
void onBufferDone(void* data, wl_proxy* frame) {
    auto* w = static_cast<Wrapped*>(data);
    w->original->bufferDone(w->data, frame);
}
} // namespace

extern "C" int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
    using Next = int (*)(wl_proxy*, void (**)(void), void*);
    static const Next next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    if (std::strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") != 0) {
        return next(proxy, implementation, data);
    }
    // One frame is one capture; the wrapper lives as long as the process, a few
    // hundred bytes a frame for a test's few seconds.
    auto* w = new Wrapped{{onBuffer, onFlags, onReady, onFailed, onDamage, onLinuxDmabuf, onBufferDone},
                          reinterpret_cast<const FrameListener*>(implementation),
                          data};
    return next(proxy, reinterpret_cast<void (**)(void)>(&w->listener), w);
}
