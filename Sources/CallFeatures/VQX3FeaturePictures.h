#pragma once

#include <QImage>
#include <QString>

// The pictures of the feature panel's rows by name: the bundle's, and for the presence
// names the presence badge that every screen draws for that state.
namespace VQX3FeaturePictures {

QImage imageNamed(const QString& name);

} // namespace VQX3FeaturePictures
