// libFuzzer target: the menu's icon loader on arbitrary file contents.
//
// Each input is written as Images/AddNewItem.ico, the icon of the menu's row 6, in a
// temporary program folder that holds no other icon, and the menu is built from there
// into a fresh component. The build must stop at row 6 or at row 7:
// - refused: a MenuIconError naming that file with a reason, and the component holding
//   rows 1 to 5 exactly, its font as saved, the program folder as it was;
// - accepted: row 6 holds the picture, which draws a non-null pixmap with at least one
//   pixel showing at 16, 24, 32 and 48 px, and the build stops at row 7, whose icon is
//   not there ("file not found").
// Either way the build takes under a second of processor time, and the heap it holds at
// its peak and after it stays within the loader's bound on decoded pixels: measured with
// the allocator's hooks, not worked out from the file.
// A broken expectation aborts, which libFuzzer reports with the input that did it. At the
// end a line gives the accepted and refused inputs, the largest heap peak and the slowest
// build.

#include "menu/buildmenu.h"
#include "menu/menurows.h"
#include "zembra/zembra.h"

#include "../support/zembrahost.h"
#include "fuzzcheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// The loader's bounds: 1 MiB of file, 8 MiB of decoded pixels. On top of those a build
// holds for a moment one image in its decoded, masked and converted forms (at most
// 256 x 256 x 4 bytes each), and the menu rows themselves.
constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kDecodedBound = 8 * kMiB;
constexpr size_t kRetainedLimit = kDecodedBound + kMiB;
constexpr size_t kPeakLimit = kDecodedBound + kMiB + 2 * kMiB;
constexpr double kTimeLimitSeconds = 1.0;
constexpr int kDrawnSizes[] = {16, 24, 32, 48};

using fuzzcheck::expect;
using fuzzcheck::fail;

// Live heap bytes, counted by the sanitizer's allocator hooks, and the highest count
// since the last reset.
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void onAllocate(const volatile void *, size_t size)
{
    const long long live = g_live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}

void onFree(const volatile void *pointer)
{
    g_live.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(pointer)));
}

double processorSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool showsSomething(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

struct Stats {
    long long accepted = 0;
    long long refused = 0;
    long long peakBytes = 0;
    long long retainedBytes = 0;
    double slowest = 0;
    ~Stats()
    {
        std::fprintf(stderr,
                     "fuzz_icons: %lld accepted, %lld refused, 0 accepted but blank; heap peak "
                     "during a build %lld KiB, held after it %lld KiB; slowest build %.0f ms\n",
                     accepted, refused, peakBytes / 1024, retainedBytes / 1024, slowest * 1000);
    }
};

struct Folder {
    QTemporaryDir dir;
    QString icon;
    QString missing;
    Folder()
    {
        if (!dir.isValid() || !QDir().mkpath(dir.path() + "/Images"))
            fail("cannot make the program folder");
        icon = dir.path() + "/Images/AddNewItem.ico";
        missing = dir.path() + "/Images/AddExistingItem.ico";
    }
    QStringList contents() const
    {
        return QDir(dir.path() + "/Images").entryList(QDir::AllEntries | QDir::NoDotAndDotDot) +
               QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

Folder *g_folder = nullptr;
Stats *g_stats = nullptr;

void run(const QByteArray &bytes)
{
    QFile file(g_folder->icon);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write the icon");
    file.close();
    const QStringList folderBefore = g_folder->contents();
    const QString dir = g_folder->dir.path();
    const menu::ProgramDirectory programDirectory = [dir] { return dir; };

    testsupport::Host host;
    const auto rows = menu::menuRows();
    std::optional<menu::MenuIconError> error;

    const long long baseline = g_live.load();
    g_peak.store(baseline);
    const double start = processorSeconds();
    try {
        menu::BuildMenu(*host.zembra, programDirectory);
    } catch (const menu::MenuIconError &e) {
        error = e;
    }
    const double took = processorSeconds() - start;
    const long long peak = g_peak.load() - baseline;
    const long long retained = g_live.load() - baseline;

    expect(error.has_value(), "the build completed without the other icons");
    expect(took < kTimeLimitSeconds, "the build took longer than a second:", QString::number(took));
    expect(peak <= static_cast<long long>(kPeakLimit), "the heap grew past the bound during the build:",
           QString::number(peak));
    expect(retained <= static_cast<long long>(kRetainedLimit), "the build holds more heap than the bound:",
           QString::number(retained));
    expect(g_folder->contents() == folderBefore, "the build changed the program folder");
    g_stats->peakBytes = std::max(g_stats->peakBytes, peak);
    g_stats->retainedBytes = std::max(g_stats->retainedBytes, retained);
    g_stats->slowest = std::max(g_stats->slowest, took);

    const zembra::MenuItemsRef items = host.items();
    const bool accepted = error->path() != g_folder->icon;
    if (!accepted) {
        expect(!error->reason().isEmpty(), "a refusal without a reason");
        expect(items->Count() == 5, "a refused icon left other than rows 1 to 5");
        ++g_stats->refused;
    } else {
        expect(error->path() == g_folder->missing && error->reason() == "file not found",
               "the build stopped elsewhere than at row 7:", QString::fromUtf8(error->what()));
        expect(items->Count() == 6, "an accepted icon did not add row 6");
        const zembra::Picture picture = items->Item(6).picture;
        expect(bool(picture), "row 6 has no picture");
        for (const int side : kDrawnSizes) {
            const QPixmap drawn = picture->pixmap(QSize(side, side));
            expect(!drawn.isNull() && showsSomething(drawn), "an accepted icon draws nothing at",
                   QString::number(side));
        }
        ++g_stats->accepted;
    }
    for (qint32 index = 1; index <= 5; ++index) {
        expect(items->Caption(index) == rows[size_t(index - 1)].item.caption,
               "an earlier row changed", QString::number(index));
    }
    expect(host.zembra->Font().description() == testsupport::designedSettings().font,
           "the font changed though the build stopped");
    // Drawing fills Qt's pixmap cache; emptied, an input frees all it took, so libFuzzer
    // looks for leaks only where there are some.
    QPixmapCache::clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns about fonts it cannot find; a run prints nothing but libFuzzer's lines.
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    static QApplication app(*argc, *argv);
    static Folder folder;
    static Stats stats;
    g_folder = &folder;
    g_stats = &stats;
    __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Anything but MenuIconError escaping the build is a fault: libFuzzer reports the
    // uncaught exception as a crash with this input.
    run(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Widgets hand some of their parts to the event loop to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
