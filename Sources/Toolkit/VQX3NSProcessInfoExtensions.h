#pragma once

#include <QString>

namespace VQX3NSProcessInfoExtensions {

// "major.minor.patch" of a version text: its first three dot-separated numbers, the
// missing ones 0 (a piece reads up to its first non-digit).
QString unifiedVersionString(const QString& version);
// The running system's version so: the distribution's release, else the kernel's.
QString unifiedOperatingSystemVersionString();

} // namespace VQX3NSProcessInfoExtensions
