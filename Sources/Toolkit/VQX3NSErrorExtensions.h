#pragma once

#include <QString>

class Error;

namespace VQX3NSErrorExtensions {

// The error has the code and the domain.
bool hasCode(const Error& error, qint64 code, const QString& domain);

} // namespace VQX3NSErrorExtensions
