#include "VQX3NumericHelpers.h"

#include <algorithm>
#include <cmath>

double VQX3ClampValue(double value, double minimum, double maximum) {
    return std::max(minimum, std::min(value, maximum));
}

double VQX3AspectFitScale(double sourceWidth, double sourceHeight, double targetWidth, double targetHeight) {
    return std::min(targetWidth / sourceWidth, targetHeight / sourceHeight);
}

QSizeF VQX3AspectFitSize(double sourceWidth, double sourceHeight, double targetWidth, double targetHeight) {
    const double scale = VQX3AspectFitScale(sourceWidth, sourceHeight, targetWidth, targetHeight);
    return {sourceWidth * scale, sourceHeight * scale};
}

QSizeF VQX3AspectFillSize(double sourceWidth, double sourceHeight, double targetWidth, double targetHeight) {
    const double scale = std::max(targetWidth / sourceWidth, targetHeight / sourceHeight);
    return {sourceWidth * scale, sourceHeight * scale};
}

double VQX3LevelToLogScale(double level) { return std::log10(9.0 * VQX3ClampValue(level, 0, 1) + 1.0); }

double VQX3LogScaleToLevel(double value) { return (std::pow(10.0, VQX3ClampValue(value, 0, 1)) - 1.0) / 9.0; }

// A count of 0 would divide by zero; an empty list has no next row, so 0 stands.
quint64 VQX3NextIndex(quint64 index, quint64 count) { return count == 0 ? 0 : (index + 1) % count; }

quint64 VQX3PreviousIndex(quint64 index, quint64 count) {
    return count == 0 ? 0 : count - 1 - ((count - index % count) % count);
}
