// Benchmarks of the hot paths: run build/bench/lorimel_bench.

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    // The call stack and the message table make widgets and lay out text; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
