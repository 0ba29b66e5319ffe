#include "appicon.h"
#include "fmenu.h"
#include "startupfailure.h"
#include "zembra_version.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A closed standard input, output or error would be taken by the next file opened, and a
// message meant for stderr would land in it. Open them on the null device first.
bool openClosedStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is this one, as the lower ones are open by now.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened == fd)
            continue;
        if (opened >= 0)
            ::close(opened);
        return false;
    }
    return true;
}

// The program's own texts (the start-up failure dialog, the click log's context menu and
// its name and description for screen readers) in the user's language, when the program
// speaks it; the menu component brings its own.
void installTranslation(QApplication &application)
{
    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(), QStringLiteral(ZEMBRA_PROGRAM_NAME), QStringLiteral("_"),
                         QStringLiteral(":/zembra-demo/translations")))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

int main(int argc, char **argv)
{
    if (!openClosedStandardStreams())
        return 1;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral(ZEMBRA_PROGRAM_NAME));
    QApplication::setApplicationVersion(QStringLiteral(ZEMBRA_DISPLAY_VERSION));
    // Lets a Wayland compositor match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZEMBRA_DESKTOP_ID));
    installTranslation(application);

    // Set before any window exists, so every window, the message box included, gets it.
    QApplication::setWindowIcon(app::windowIcon());

    FMenu form;
    try {
        form.load();
    } catch (const std::exception &error) {
        const app::StartupFailure failure =
            app::describeStartupFailure(QStringLiteral(ZEMBRA_PROGRAM_NAME), error);
        std::fprintf(stderr, "%s\n", qPrintable(failure.stderrLine));
        std::fflush(stderr);
        app::showStartupFailure(failure);
        return 1;
    }
    form.showAtDesignedSize();
    return application.exec();
}
