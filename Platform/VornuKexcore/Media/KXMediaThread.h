#pragma once

#include <functional>

// The media engine's own thread: decoding and drawing of received pictures run there,
// in the order they were queued, never on the main thread.
namespace KXMediaThread {

void post(std::function<void()> work);
// Blocks until everything queued before this call has run (for orderly teardown).
void drain();

} // namespace KXMediaThread
