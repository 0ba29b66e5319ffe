#include "common/translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#ifdef ZEMBRA_EMBEDDED_TRANSLATIONS
// Registers the embedded .qm files; zembra_add_translations names the resource after its
// target. In a static library nothing else refers to the resource's object, so without
// this call a program linked against it would be built without the translations. Outside
// any namespace, as Q_INIT_RESOURCE must be.
static void registerTranslationResources()
{
    Q_INIT_RESOURCE(zembra_objects_translations);
}
#endif

namespace zembra::detail {

namespace {

// The singular of each of the component's %n messages, whose source text is the plural.
// translations/zembra_en.ts holds the same forms; a test compares the two.
struct EnglishSingular {
    const char *context;
    const char *sourceText;
    const char *singular;
};
constexpr EnglishSingular kEnglishSingulars[] = {
    {"zembra::SearchPopup", "%n matches", "%n match"},
};

// English's plural forms: for a session in English and for a library built without its
// translations.
class BuiltInEnglish final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *,
                      int n) const override
    {
        return builtInEnglishPlural(context, sourceText, n);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

QString builtInEnglishPlural(const char *context, const char *sourceText, int n)
{
    if (n != 1 || !context || !sourceText)
        return {};
    for (const EnglishSingular &entry : kEnglishSingulars) {
        if (qstrcmp(entry.context, context) == 0 && qstrcmp(entry.sourceText, sourceText) == 0)
            return QString::fromUtf8(entry.singular);
    }
    return {};
}

void installTranslation()
{
    // The translator belongs to the application and goes with it; a later application
    // object (as in a test that makes several) gets its own.
    static QPointer<QTranslator> installed;
    QCoreApplication *application = QCoreApplication::instance();
    if (installed || !application)
        return;
    QTranslator *translator = nullptr;
#ifdef ZEMBRA_EMBEDDED_TRANSLATIONS
    registerTranslationResources();
    // English is the source language; its plural forms ("1 match", "2 matches") are built
    // in, the same as translations/zembra_en.ts (a test compares them), so a session whose
    // first language is English, or the C locale's "C", loads no file. Any other language
    // gets its file, and one without a file gets English from the file, as Qt would pick.
    const QLocale locale;
    const QStringList languages = locale.uiLanguages();
    const bool english = languages.isEmpty() || languages.constFirst() == u"C" ||
                         QLocale(languages.constFirst()).language() == QLocale::English;
    if (!english) {
        const QString folder = QStringLiteral(":/zembra/translations");
        translator = new QTranslator(application);
        if (!translator->load(locale, QStringLiteral("zembra"), QStringLiteral("_"), folder) &&
            !translator->load(QStringLiteral("zembra_en"), folder)) {
            delete translator;
            translator = nullptr;
        }
    }
#endif
    // English, or built without its translations (or with them damaged): the component
    // still counts in correct English.
    if (!translator)
        translator = new BuiltInEnglish(application);
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace zembra::detail
