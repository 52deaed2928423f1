#pragma once

#include "VQXLXSDConfigurationSection.h"

#include <QHash>

// The video settings, and the table of which resolution a bandwidth allows.
// Resolutions: 0 automatic, 1 176x144, 2 352x288, 3 640x360, 4 1280x720, 5 1920x1080.
class VQXLXSDVideoConfiguration : public VQXLXSDConfigurationSection {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDVideoConfiguration");
    inline static const QString SectionKey = QStringLiteral("videoConfiguration");

    VQXLXSDVideoConfiguration() : VQXLXSDConfigurationSection(SectionKey) {}

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigurationSection> copy() const override {
        return std::make_shared<VQXLXSDVideoConfiguration>(*this);
    }

    // Resolution number → the least bandwidth (kbit/s) it needs.
    static QHash<int, int> minimalVideoBandwidthForResolution();
    // The highest resolution up to the given one whose minimal bandwidth is below the
    // bandwidth; 0 (automatic) stays 0, and 1 is the floor.
    static int adjustVideoResolution(int resolution, int videoBandwidth);
};
