// Runs one measured step for valgrind --tool=callgrind, which counts only inside the
// functions named zembra_measured_* (see scripts/run-benchmarks.sh for the command):
//   callgrind_probe buildmenu   BuildMenu into a fresh window, first in the process
//                               (cold, as at start-up), then again into another (warm);
//                               and the 39 icon files decoded with QImageReader alone.
//   callgrind_probe choice      one choice of File > Save All with its repaint, on an
//                               empty log and on a log of 1,000,000 characters.
//   callgrind_probe paste [N]   the first choice after N (default 1,000,000) characters
//                               were pasted into Text1.
#include "benchsupport.h"
#include "fmenu.h"
#include "zembra/zembra.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using benchsupport::kSaveAll;

extern "C" {

__attribute__((noinline)) void zembra_measured_buildmenu_cold(FMenu *form) { form->load(); }
__attribute__((noinline)) void zembra_measured_buildmenu_warm(FMenu *form) { form->load(); }

__attribute__((noinline)) void zembra_measured_decode_icons(const QStringList *paths)
{
    (void)benchsupport::decodeIcons(*paths);
}

__attribute__((noinline)) void zembra_measured_choice_empty(FMenu *form)
{
    form->Zembra1->action(kSaveAll)->trigger();
    form->Text1->repaint();
}

__attribute__((noinline)) void zembra_measured_choice_1m(FMenu *form)
{
    form->Zembra1->action(kSaveAll)->trigger();
    form->Text1->repaint();
}

__attribute__((noinline)) void zembra_measured_choice_after_paste(FMenu *form)
{
    form->Zembra1->action(kSaveAll)->trigger();
    form->Text1->repaint();
}

} // extern "C"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const char *mode = argc > 1 ? argv[1] : "";

    if (std::strcmp(mode, "buildmenu") == 0) {
        {
            FMenu cold;
            zembra_measured_buildmenu_cold(&cold);
        }
        FMenu warm;
        zembra_measured_buildmenu_warm(&warm);
        QStringList paths = benchsupport::menuIconPaths();
        zembra_measured_decode_icons(&paths);
        return 0;
    }
    if (std::strcmp(mode, "choice") == 0) {
        for (const int chars : {0, 1000000}) {
            const auto form = benchsupport::formWithLog(chars);
            form->Text1->repaint();
            QCoreApplication::processEvents();
            if (chars)
                zembra_measured_choice_1m(form.get());
            else
                zembra_measured_choice_empty(form.get());
            std::printf("log of %lld characters after the choice\n",
                        static_cast<long long>(form->wholeLog().size()));
        }
        return 0;
    }
    if (std::strcmp(mode, "paste") == 0) {
        const auto form = benchsupport::formAfterPaste(argc > 2 ? std::atoll(argv[2]) : 1000000);
        zembra_measured_choice_after_paste(form.get());
        return 0;
    }
    std::fprintf(stderr, "usage: callgrind_probe buildmenu|choice|paste [characters]\n");
    return 2;
}
