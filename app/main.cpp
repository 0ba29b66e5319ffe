#include "fmenu.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zembra-demo"));

    FMenu form;
    try {
        form.load();
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        std::fprintf(stderr, "zembra-demo: %s\n", qPrintable(message));
        std::fflush(stderr);
        QMessageBox::critical(nullptr, QStringLiteral("zembra-demo"),
                              QStringLiteral("The menu could not be built:\n%1").arg(message));
        return 1;
    }
    form.showAtDesignedSize();
    return application.exec();
}
