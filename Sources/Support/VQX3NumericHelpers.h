#pragma once

#include <QSizeF>
#include <QtGlobal>

// Plain numeric helpers for sizes, volumes and list positions; no state, any thread.

// The value limited to [minimum, maximum]; when minimum > maximum the minimum wins.
double VQX3ClampValue(double value, double minimum, double maximum);
// The factor that fits the source into the target keeping its aspect ratio.
double VQX3AspectFitScale(double sourceWidth, double sourceHeight, double targetWidth, double targetHeight);
QSizeF VQX3AspectFitSize(double sourceWidth, double sourceHeight, double targetWidth, double targetHeight);
// The source scaled by the larger factor, so that it covers the target.
QSizeF VQX3AspectFillSize(double sourceWidth, double sourceHeight, double targetWidth, double targetHeight);
// log10(9c + 1) of the level clamped to 0 … 1, and its inverse.
double VQX3LevelToLogScale(double level);
double VQX3LogScaleToLevel(double value);
// Row stepping with wrap-around; a count of 0 gives 0.
quint64 VQX3NextIndex(quint64 index, quint64 count);
quint64 VQX3PreviousIndex(quint64 index, quint64 count);
