#include "LocalStores.h"

extern "C" Q_DECL_EXPORT const LocalStoresEntry* lorimelLocalStores() {
    static const LocalStoresEntry entry{
        &readDesktopAddressBooks, &readDesktopCalendars,        &readVCards, &writeVCards,
        &watchDesktopCalendars,   &stopWatchingDesktopCalendars};
    return &entry;
}
