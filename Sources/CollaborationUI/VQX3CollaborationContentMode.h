#pragma once

#include <QtGlobal>

// What a collaboration view shows: the live content (the shared screen, the library page
// or the whiteboard canvas) or a slide chosen in the slider.
enum class VQX3CollaborationContentMode : qint64 { Live = 0, Slide = 1 };
