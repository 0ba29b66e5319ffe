// The main() of the in-process benchmark programs.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace benchsupport {

// Runs the registered benchmarks inside a QApplication, on the offscreen platform unless
// the environment names another; `prepare` runs once the application exists.
inline int runBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
