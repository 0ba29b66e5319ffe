// A bench-only entry point: starts like the demo (built as the hand-built peer, like the
// same window with its menu built by hand; built as the bare window, like a window with
// the same two children and no menu), and ends the process right after the window's
// first paint. Prints "rss_kib <resident set in KiB>" first. Built with
// ZEMBRA_BENCH_KEEP_RUNNING, it runs on until its window is closed (bench_peer_window).
// The demo itself takes no options; this program takes none either.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#if defined(ZEMBRA_BENCH_FORM)
#include "appicon.h"
#include "fmenu.h"
#include "zembra_version.h"
#elif defined(ZEMBRA_BENCH_PEER)
#include "appicon.h"
#include "handbuilt.h"
#include "zembra_version.h"
#else
#include "layout.h"
#endif

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Ends the process once the first paint of any widget in the window has been delivered
// and the event loop comes round again, so the frame has been flushed.
class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("rss_kib %ld\n", residentKiB());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
#if !defined(ZEMBRA_BENCH_KEEP_RUNNING)
    FirstPaint firstPaint;
    application.installEventFilter(&firstPaint);
#endif
#if defined(ZEMBRA_BENCH_FORM) || defined(ZEMBRA_BENCH_PEER)
    // The same steps as the demo's main().
    QApplication::setApplicationName(QStringLiteral(ZEMBRA_PROGRAM_NAME));
    QApplication::setWindowIcon(app::windowIcon());
#if defined(ZEMBRA_BENCH_FORM)
    FMenu form;
#else
    bench::HandBuiltWindow form;
#endif
    form.load();
    form.showAtDesignedSize();
#else
    QMainWindow form;
    form.setWindowTitle(QStringLiteral("Form1"));
    auto *client = new QWidget(&form);
    form.setCentralWidget(client);
    auto *stand = new QWidget(client); // where Zembra1 sits
    stand->setGeometry(app::layout::zembra1);
    auto *text1 = new QLineEdit(QStringLiteral("Text1"), client);
    text1->setGeometry(app::layout::text1);
    text1->setFocus();
    form.resize(app::layout::clientArea);
    form.showNormal();
#endif
    return application.exec();
}
