// The click log after a paste, as a user makes it, on X11 (needs DISPLAY; the benchmark
// script runs it on its own Xvfb display): each iteration starts the real demo, or the
// hand-built peer (bench_peer_window), with no accessibility; puts N characters of log
// lines on the clipboard (xclip owns it, as another program would); focuses the window;
// presses Ctrl+V in Text1 (N > 0), then Ctrl+Shift+S (File > Save All) 20 times, all with
// xdotool. Then it reads the whole log back (the demo's Copy Whole Log, the peer's Ctrl+A
// Ctrl+C) and checks it is exactly the 20 lines, the pasted text and "Text1".
// The time is the CPU time of one choice (all of the program's threads, from
// /proc/PID/task/*/schedstat). Counters: rss_MiB and peak_MiB (VmRSS and VmHWM after the
// 20 choices), start_MiB (VmRSS before the paste), paste_ms (CPU time of the paste).
// Each step is known to be handled when the File menu, opened by Alt+F after it, is
// mapped; the cost of opening and closing it, measured before, is taken off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include "processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int kChoices = 20;
const std::string kLine = "Menu Item (16) = Save A&ll\r\n";

// Starts `argv` with stdout to `out` (or /dev/null when out < 0), stderr to /dev/null
// and QT_QPA_PLATFORM=xcb.
pid_t start(const std::vector<std::string> &argv, int out = -1)
{
    benchprocesses::Environment env("xcb");
    std::vector<std::string> args = argv;
    std::vector<char *> argp;
    for (std::string &arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), env.get());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    return pid;
}

struct Result {
    int status = -1;
    std::string output;
};

// Runs `argv` to its end and returns its exit status and output.
Result run(const std::vector<std::string> &argv)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    Result result;
    pid_t pid = -1;
    try {
        pid = start(argv, pipeEnds[1]);
    } catch (...) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw;
    }
    close(pipeEnds[1]);
    char buffer[65536];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void stop(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// CPU time of all of the process's threads, in seconds.
double cpuSeconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *folder = opendir(tasks.c_str());
    if (!folder)
        throw std::runtime_error("the program ended");
    double total = 0;
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double nanoseconds = 0;
        if (stat >> nanoseconds)
            total += nanoseconds * 1e-9;
    }
    closedir(folder);
    return total;
}

// A field of /proc/PID/status in MiB.
double statusMiB(pid_t pid, const char *field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024.0;
    throw std::runtime_error(std::string("no ") + field + " in /proc/PID/status");
}

template <typename Probe>
void waitFor(const std::string &what, Probe probe, std::chrono::seconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!probe()) {
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("timed out waiting for " + what);
        std::this_thread::sleep_for(20ms);
    }
}

void press(const std::vector<std::string> &keys)
{
    std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    if (run(argv).status != 0)
        throw std::runtime_error("xdotool key failed");
}

class Session {
public:
    Session(const std::string &program, const std::string &pasteFile)
    {
        try {
            begin(program, pasteFile);
        } catch (...) {
            stop(m_program);
            stop(m_clipboard);
            throw;
        }
    }
    ~Session()
    {
        stop(m_program);
        stop(m_clipboard);
    }

    pid_t pid() const { return m_program; }

private:
    // Puts the text on the clipboard, starts the program and focuses its window.
    void begin(const std::string &program, const std::string &pasteFile)
    {
        if (!pasteFile.empty()) {
            m_clipboard = start({"xclip", "-selection", "clipboard", "-quiet", "-i", pasteFile});
            waitFor("xclip to own the clipboard", [] {
                return run({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}).status == 0;
            }, 10s);
        }
        m_program = start({program});
        waitFor("the window", [this] {
            if (waitpid(m_program, nullptr, WNOHANG) != 0)
                throw std::runtime_error("the program ended before showing its window");
            return !windows().empty();
        }, 30s);
        m_window = windows().front();
        if (run({"xdotool", "windowfocus", "--sync", m_window}).status != 0)
            throw std::runtime_error("xdotool windowfocus failed");
        const std::string geometry =
            run({"xdotool", "getwindowgeometry", "--shell", m_window}).output;
        const size_t height = geometry.find("HEIGHT=");
        if (height == std::string::npos)
            throw std::runtime_error("xdotool getwindowgeometry told no height");
        m_height = std::atoi(geometry.c_str() + height + 7);
    }

public:

    // Returns once every key pressed before has been handled: Alt+F opens the File menu
    // only then. A click on the empty corner of the window closes it and leaves the focus
    // in Text1 (Escape would leave the bar in keyboard mode, and the peer's bar takes the
    // focus then).
    void sync(std::chrono::seconds timeout = 30s)
    {
        press({"alt+f"});
        waitFor("the File menu to open", [this] { return windows().size() == 2; }, timeout);
        if (run({"xdotool", "mousemove", "--window", m_window, "3", std::to_string(m_height - 3),
                 "click", "1"}).status != 0)
            throw std::runtime_error("xdotool click failed");
        waitFor("the File menu to close", [this] { return windows().size() == 1; }, 30s);
    }

    // The text of CLIPBOARD once someone owns it again, after the paste source is gone.
    void dropClipboardSource() { stop(m_clipboard); }
    std::string clipboard(std::chrono::seconds timeout)
    {
        Result result;
        waitFor("the log on the clipboard", [&] {
            result = run({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
            return result.status == 0;
        }, timeout);
        return result.output;
    }

private:
    std::vector<std::string> windows() const
    {
        std::vector<std::string> found;
        std::istringstream ids(
            run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_program)}).output);
        for (std::string id; ids >> id;)
            found.push_back(id);
        return found;
    }

    pid_t m_clipboard = -1;
    pid_t m_program = -1;
    std::string m_window;
    int m_height = 0;
};

std::string pastedText(long chars)
{
    std::string text;
    text.reserve(size_t(chars));
    while (text.size() + kLine.size() <= size_t(chars))
        text += kLine;
    text.append(size_t(chars) - text.size(), 'x');
    return text;
}

void BM_PastedLog(benchmark::State &state, const char *program, bool wholeLogByMenu)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run on an X display (tests/support/virtual_display.py)");
        return;
    }
    const long chars = long(state.range(0));
    const std::string pasted = pastedText(chars);
    std::string pasteFile;
    if (chars > 0) {
        char name[] = "/tmp/zembra-bench-paste-XXXXXX";
        const int file = mkstemp(name);
        if (file < 0 || write(file, pasted.data(), pasted.size()) != ssize_t(pasted.size())) {
            state.SkipWithError("cannot write the text to paste");
            return;
        }
        close(file);
        pasteFile = name;
    }
    std::string expected;
    for (int i = 0; i < kChoices; ++i)
        expected += kLine;
    expected += pasted + "Text1";

    double rss = 0, peak = 0, startRss = 0, pasteMs = 0;
    try {
        for (auto _ : state) {
            Session session(benchprocesses::programDirectory() + "/" + program, pasteFile);
            const pid_t pid = session.pid();
            // The first opening of the menu makes its window; the second is what sync costs.
            session.sync();
            double before = cpuSeconds(pid);
            session.sync();
            const double syncCost = cpuSeconds(pid) - before;
            startRss = statusMiB(pid, "VmRSS:");

            if (chars > 0) {
                before = cpuSeconds(pid);
                press({"ctrl+v"});
                session.sync(120s);
                pasteMs = (cpuSeconds(pid) - before - syncCost) * 1e3;
            }
            before = cpuSeconds(pid);
            press(std::vector<std::string>(kChoices, "ctrl+shift+s"));
            session.sync(300s);
            state.SetIterationTime(std::max(0.0, cpuSeconds(pid) - before - syncCost) / kChoices);
            rss = statusMiB(pid, "VmRSS:");
            peak = statusMiB(pid, "VmHWM:");

            session.dropClipboardSource();
            // The demo's Copy Whole Log by its access letter; the peer's box holds it all.
            press(wholeLogByMenu ? std::vector<std::string>{"shift+F10", "w"}
                                 : std::vector<std::string>{"ctrl+a", "ctrl+c"});
            const std::string log = session.clipboard(60s);
            if (log != expected) {
                state.SkipWithError(("the log read back differs from what was pasted and chosen ("
                                     + std::to_string(log.size()) + " bytes, expected "
                                     + std::to_string(expected.size()) + ")").c_str());
                break;
            }
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
    if (!pasteFile.empty())
        unlink(pasteFile.c_str());
    state.counters["rss_MiB"] = rss;
    state.counters["peak_MiB"] = peak;
    state.counters["start_MiB"] = startRss;
    state.counters["paste_ms"] = pasteMs;
}

BENCHMARK_CAPTURE(BM_PastedLog, form, "zembra-demo", true)
    ->Arg(0)->Arg(1000000)->Arg(10000000)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PastedLog, peer, "bench_peer_window", false)
    ->Arg(0)->Arg(1000000)->Arg(10000000)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
