/*
 * Chooses the video resolution that a bandwidth can carry from a fixed table.
 */
#include "VQXLXSDVideoConfiguration.h"

QHash<int, int> VQXLXSDVideoConfiguration::minimalVideoBandwidthForResolution() {
    return {{1, 64}, {2, 128}, {3, 384}, {4, 1024}, {5, 2048}};
}

int VQXLXSDVideoConfiguration::adjustVideoResolution(int resolution, int videoBandwidth) {
    if (resolution <= 0) {
        return 0;
    }
    const QHash<int, int> table = minimalVideoBandwidthForResolution();
    // The comparison is strict: resolution 5 at 1024 kbit/s passes over 5 and 4 (1024 is not below
    // 1024) and gives 3.
    for (int candidate = qMin(resolution, 5); candidate > 1; --candidate) {
        if (table.value(candidate) < videoBandwidth) {
            return candidate;
        }
    }
    return 1;
}
