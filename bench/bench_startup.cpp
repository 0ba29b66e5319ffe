// Start-up to the first paint, as whole processes: the demo's window against the same
// window with its menu built by hand (bench/handbuilt.h) and a bare window with the same
// two children and no menu, on the offscreen platform and on X11 (needs
// DISPLAY; run under xvfb-run). Each iteration starts one program and waits for it; the
// time is wall-clock from the start to its exit right after the first paint.
// Counter rss_MiB: the program's resident memory at that moment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    double seconds = 0;
    long rssKiB = -1;
    std::string error;
};

Run runOnce(const std::string &program, const char *platform)
{
    Run run;
    int out[2];
    if (pipe(out) != 0) {
        run.error = "pipe failed";
        return run;
    }
    benchprocesses::Environment env(platform);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string path = program;
    char *argv[] = {path.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.get());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        run.error = "cannot start " + program + ": " + std::strerror(spawned);
        return run;
    }
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.error = program + " did not reach its first paint (status " + std::to_string(status) + ")";
    else if (std::sscanf(output.c_str(), "rss_kib %ld", &run.rssKiB) != 1)
        run.error = program + " printed no resident size";
    return run;
}

void BM_StartUp(benchmark::State &state, const char *program, const char *platform)
{
    if (std::strcmp(platform, "xcb") == 0 && !std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under xvfb-run for the X11 figures");
        return;
    }
    const std::string path = benchprocesses::programDirectory() + "/" + program;
    double rss = 0;
    for (auto _ : state) {
        const Run run = runOnce(path, platform);
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        rss += double(run.rssKiB) / 1024.0;
    }
    state.counters["rss_MiB"] = benchmark::Counter(rss, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_StartUp, form_offscreen, "bench_firstpaint_form", "offscreen")
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, peer_offscreen, "bench_firstpaint_peer", "offscreen")
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, bare_offscreen, "bench_firstpaint_bare", "offscreen")
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, form_xcb, "bench_firstpaint_form", "xcb")
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, peer_xcb, "bench_firstpaint_peer", "xcb")
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, bare_xcb, "bench_firstpaint_bare", "xcb")
    ->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
