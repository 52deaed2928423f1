/*
 * Matches an error by code and domain together, since domains may share code numbers.
 */
#include "VQX3NSErrorExtensions.h"

#include "Platform/Foundation/Error.h"

namespace VQX3NSErrorExtensions {

bool hasCode(const Error& error, qint64 code, const QString& domain) {
    return error.code() == code && error.domain() == domain;
}

} // namespace VQX3NSErrorExtensions
