#pragma once

#include <QColor>
#include <QList>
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

// The theme's colours the pictures are drawn in, read on the main thread so that the
// drawing itself may run on any thread.
struct Palette {
    QColor ink;
    QColor accent;
    QColor white;
    static Palette fromTheme();
};

// Writes any picture that is missing, in both variants; false when a folder or file
// cannot be written.
bool drawSlides(const QString& rootFolder);
// The same for the variants of the scales given (1 normal, 2 high resolution), in the
// palette given; safe on a worker thread.
bool drawSlides(const QString& rootFolder, const Palette& palette, const QList<double>& scales);
// Whether every picture of the scales given is there already.
bool hasSlides(const QString& rootFolder, const QList<double>& scales);

// What a slide says: the title and the line under it, in English.
struct SlideText {
    QString title;
    QString text;
};
// The text of the slide whose picture file name carries a slide's key word (case and
// accents aside); empty for a name that carries none.
SlideText slideTextForFileName(const QString& fileName);
// A text folded for a case- and accent-blind search for a key word in a file name.
QString foldedForMatching(const QString& text);

} // namespace VQX3TutorialSlideArtist
