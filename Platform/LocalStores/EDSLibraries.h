#pragma once

// Evolution Data Server's client libraries. Their GLib headers use "signals" as a name,
// which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <libebook/libebook.h>
#include <libecal/libecal.h>
#pragma GCC diagnostic pop
#pragma pop_macro("signals")
