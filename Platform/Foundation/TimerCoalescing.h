#pragma once

#include <QtGlobal>

// The delay in milliseconds that a one-shot piece of work of the given delay gets on the
// system clock, the monotonic clock reading now: lengthened to end on a whole second of
// that clock, where the repeating whole-second timers fire, when that is at most 5% later
// than asked, so that it shares their wake-up. Delays under a second are kept.
qint64 coalescedOneShotDelay(qint64 delayMs, qint64 monotonicNowMs);
