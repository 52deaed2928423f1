#pragma once

#include <QString>

// The formats of contacts dragged out of a list: the contact lists, the call history
// and the staging area share them.
// The dragged contacts, with the image of the drag (the avatar and the name).
inline const QString VQX3DraggedContactsPasteboardType = QStringLiteral("application/x-com.vornu.lorimel.contacts");
// The round avatar the staging area shows where the contacts are dropped.
inline const QString VQX3StagingAreaDropImagePasteboardType =
    QStringLiteral("application/x-com.vornu.lorimel.staging-area-drop-image");
