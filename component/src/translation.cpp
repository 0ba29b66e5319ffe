#include "translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace zembra::detail {

void installTranslation()
{
    // The translator belongs to the application and goes with it; a later application
    // object (as in a test that makes several) gets its own.
    static QPointer<QTranslator> installed;
    QCoreApplication *application = QCoreApplication::instance();
    if (installed || !application)
        return;
    const QString folder = QStringLiteral(":/zembra/translations");
    auto *translator = new QTranslator(application);
    // English is the source language, but its plural forms ("1 match", "2 matches") live
    // in a translation too, which also serves any language without one of its own.
    if (!translator->load(QLocale(), QStringLiteral("zembra"), QStringLiteral("_"), folder) &&
        !translator->load(QStringLiteral("zembra_en"), folder)) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace zembra::detail
