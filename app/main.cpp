#include "fmenu.h"
#include "zembra_version.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral(ZEMBRA_PROGRAM_NAME));
    QApplication::setApplicationVersion(QStringLiteral(ZEMBRA_DISPLAY_VERSION));

    // Set before any window exists, so every window, the message box included, gets it.
    QIcon icon;
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/zembra-demo-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    FMenu form;
    try {
        form.load();
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        std::fprintf(stderr, "%s: %s\n", ZEMBRA_PROGRAM_NAME, qPrintable(message));
        std::fflush(stderr);
        QMessageBox::critical(nullptr, QStringLiteral(ZEMBRA_PROGRAM_NAME), message);
        return 1;
    }
    form.showAtDesignedSize();
    return application.exec();
}
