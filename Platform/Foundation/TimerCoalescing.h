#pragma once

#include <QtGlobal>

// The delay in milliseconds that a one-shot piece of work of the given delay gets on the
// system clock, the monotonic clock reading now: lengthened to end on a whole second of
// that clock, where the repeating whole-second timers fire, when that is at most 5% later
// than asked, so that it shares their wake-up. Delays under a second are kept.
qint64 coalescedOneShotDelay(qint64 delayMs, qint64 monotonicNowMs);

// The interval to give Qt for a coarse one-shot that is to end on the whole second the
// given milliseconds away. From 20 s up Qt makes a coarse timer very coarse: it rounds the
// interval to the nearest second, half a second up, and adds a second when now is past its
// half second; so an interval that ends on the second from a now just past the half would
// come a second late. A millisecond less rounds down there and stays on the second.
qint64 coarseOneShotInterval(qint64 delayMs);
