// The component's own translations, compiled into the library as Qt resources.
#pragma once

#include <QString>

namespace zembra::detail {

// Installs the component's translator for the program's language, once per application
// object; the bar, the contract's face and the search popup call it before they set their
// first text. The language is QLocale()'s: the system's (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG on Unix) unless the program chose another with QLocale::setDefault before the first
// component.
// A language the component does not speak gets English. Translators the program installs
// afterwards are asked first, so a program may give the component's texts its own words.
// Without embedded translations (a build without Qt 6's lrelease, or with
// ZEMBRA_TRANSLATIONS off) it installs the English plural forms built into the code.
void installTranslation();

// The English plural form of one of the component's %n messages as built into the code:
// the singular when n is 1, otherwise a null string (the source text is the plural).
QString builtInEnglishPlural(const char *context, const char *sourceText, int n);

} // namespace zembra::detail
