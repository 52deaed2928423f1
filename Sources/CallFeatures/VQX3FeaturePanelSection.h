#pragma once

#include <QtGlobal>

inline const QString VQX3AutomationFeatureSectionIdentifier = QStringLiteral("VQX3AutomationFeatureSectionIdentifier");

// The sections of the feature panel, in the order they stand. A section's disclosure
// controller carries its value as its feature type, by which the panel finds it.
enum class VQX3FeaturePanelSection : qint64 {
    Features = 0, // the user's own pickup, unpark and automatic callback
    BridgedLines = 1,
    Autodials = 2,
    BusyLines = 3,
    HuntGroups = 4,
    OtherExtensions = 5, // nested in Features
};
