#include "common/translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

// Registers the embedded .qm files; zembra_add_translations names the resource after its
// target. In a static library nothing else refers to the resource's object, so without
// this call a program linked against it would be built without the translations. Outside
// any namespace, as Q_INIT_RESOURCE must be.
static void registerTranslationResources()
{
    Q_INIT_RESOURCE(zembra_objects_translations);
}

namespace zembra::detail {

void installTranslation()
{
    // The translator belongs to the application and goes with it; a later application
    // object (as in a test that makes several) gets its own.
    static QPointer<QTranslator> installed;
    QCoreApplication *application = QCoreApplication::instance();
    if (installed || !application)
        return;
    registerTranslationResources();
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
