/*
 * Times the turning of enumeration values, SDK error codes and errors into text. The codes and
 * errors are built before the loops. Where a loop steps through several inputs, its figure is a
 * mean over that mix, not the cost of one case.
 */
#include "Sources/Core/VQX3ErrorDomains.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3SDKErrorCodes.h"
#include "Sources/Core/VQX3ValueToString.h"

#include <benchmark/benchmark.h>

// Log lines name enumeration values on most call-state changes.
static void BM_EnumerationName(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VQX3ValueToString::stringWithKXCallState(value));
        benchmark::DoNotOptimize(VQX3ValueToString::stringWithKXVideoLayout(value * 2));
        // The value runs from 0 to 17, so the layout lookup above gets the even numbers from 0 to
        // 34. The time of an iteration covers both names.
        value = (value + 1) % 18;
    }
}
BENCHMARK(BM_EnumerationName);

static void BM_SDKErrorCodeName(benchmark::State& state) {
    const qint64 codes[] = {0, 309, 736, 905, 1400, 1611, 43};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VQX3SDKErrorCodes::name(codes[i]));
        // Taking the remainder by the array's own size lets codes be added without touching the
        // loop: after index 6 comes 0.
        i = (i + 1) % std::size(codes);
    }
}
BENCHMARK(BM_SDKErrorCodeName);

// An SDK error found in the SDK's table, one answered ahead of it, a client-library
// error, and one that falls through to its own description.
static void BM_ErrorDescription(benchmark::State& state) {
    const Error errors[] = {
        Error(KXErrorDomain, 907, QStringLiteral("cancelled")),
        Error(KXErrorDomain, 7, QStringLiteral("credentials")),
        Error(VQXLConfigurationRetrieverErrorDomain, 3, QStringLiteral("cancelled")),
        Error(QStringLiteral("NSURLErrorDomain"), -1001, QStringLiteral("The request timed out.")),
    };
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VQX3ErrorTranslator::descriptionForError(errors[i]));
        // The four errors take equal turns, so a slow path weighs a quarter of the mean.
        i = (i + 1) % std::size(errors);
    }
}
BENCHMARK(BM_ErrorDescription);

static void BM_CertificateErrorMessage(benchmark::State& state) {
    const Error error(KXErrorDomain, 736, QStringLiteral("expired"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            VQX3ErrorTranslator::descriptionForCertificateError(error, VQX3CertificateErrorSource::SIP));
    }
}
BENCHMARK(BM_CertificateErrorMessage);
