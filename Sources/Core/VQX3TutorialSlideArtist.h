#pragma once

#include <QString>

// Draws the tutorial's picture pairs (a background and a foreground per slide, each in
// a normal and a high-resolution variant) as PNG files into the two slide folders below
// a root folder, for a bundle that ships none. File names carry the slide type's key
// word ("03-NxB.png", "03-NxB@2x.png") and sort in slide order.
namespace VQX3TutorialSlideArtist {

inline const QString ForegroundsFolder = QStringLiteral("InApplicationTutorial-Foregrounds");
inline const QString BackgroundsFolder = QStringLiteral("InApplicationTutorial-Backgrounds");
inline constexpr int SlideWidth = 640;
inline constexpr int SlideHeight = 400;

// Writes any picture that is missing; false when a folder or file cannot be written.
bool drawSlides(const QString& rootFolder);

} // namespace VQX3TutorialSlideArtist
