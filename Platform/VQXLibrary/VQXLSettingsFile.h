#pragma once

#include <QByteArray>

class Error;
class VQXLXSDConfigurationData;

// Our settings-file format (see README.md): JSON with one object per section, each
// item a plain value or an object with "value" and its flags.
namespace VQXLSettingsFile {

inline constexpr int FormatVersion = 1;

// Applies the file onto the configuration, marking the items it sets with the source.
// False with the error when the file is not a settings file; items whose value does
// not fit their kind are skipped.
bool read(const QByteArray& data, VQXLXSDConfigurationData& configuration, int source, Error* error = nullptr);

// The configuration in the file form with every flag. Obscured items are written
// empty unless asked for: passwords never reach a file.
QByteArray write(const VQXLXSDConfigurationData& configuration, bool includeObscured = false);

} // namespace VQXLSettingsFile
