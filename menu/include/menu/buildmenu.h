// Fills the menu component with the demo's menu bar.
#pragma once

#include "zembra/zembra.h"

#include <QAnyStringView>
#include <QString>

#include <functional>
#include <stdexcept>

namespace menu {

// Where the program lives; asked anew for every icon. The default is the directory of
// the running executable.
using ProgramDirectory = std::function<QString()>;
QString applicationDirectory();

// An icon that could not be loaded. what() reads
// 'cannot load the menu icon "<path>": <reason>', or '... <reason> (<detail>)' when there is
// a detail, with the path in the platform's notation; the reason says what is wrong in
// words a user can act on ("file not found", "it is a folder, not a file", "permission
// denied", "the icon file is damaged", ...); the detail, for a damaged file, says which
// image and what in it ("image 2 of 4: the directory says 203 x 1 pixels, its header 16 x 16").
class MenuIconError : public std::runtime_error {
public:
    // What has to be put right: the icon file itself, or where the program lives.
    enum class Cause { File, ProgramFolder };

    MenuIconError(const QString &path, const QString &reason, Cause cause = Cause::File);
    // The same, with the reason also in the user's language, and the detail in both.
    MenuIconError(const QString &path, const QString &reason, const QString &translatedReason,
                  Cause cause = Cause::File, const QString &detail = {},
                  const QString &translatedDetail = {});
    QString path() const { return m_path; }
    // In English, as what() gives it.
    QString reason() const { return m_reason; }
    // In English; empty when the reason says it all.
    QString detail() const { return m_detail; }
    // The reason followed by the detail in parentheses, in the user's language when the
    // program has a translation for them, for a message on screen.
    QString translatedExplanation() const;
    Cause cause() const { return m_cause; }
    // The path as what() shows it: native separators, control characters escaped.
    QString displayPath() const;

private:
    QString m_path;
    QString m_reason;
    QString m_translatedReason;
    QString m_detail;
    QString m_translatedDetail;
    Cause m_cause;
};

// Loads <program directory>/Images/<name>.ico with every image the file holds, so the
// menu can pick a sharp size at any screen scale. Only that very file is read, and only
// when it is a regular file of at most 1 MiB that does not change while it is read.
// Every bitmap its directory lists must agree with its own header (size and bit depth; a
// PNG image's own header alone gives its size), be uncompressed (bit fields are read by
// their masks), use no colour past its palette, lie apart from the directory and from the
// other images, and decode to its size, at most 256 x 256 pixels, all of them together
// within 8 MiB of decoded pixels, each showing something; the icon must draw at 16, 24, 32
// and 48 px, at 16 px no smaller than 16 px in width or height. A bitmap without alpha,
// or whose alpha is zero throughout, is drawn through its mask. An empty or relative
// program directory, or one whose name is not valid UTF-8, is refused rather than searched.
// Throws MenuIconError. Everything that can fail is read and checked here; the icon makes
// its pixmaps when something first asks it for pixels, and answers as the icon
// QIcon::addPixmap() makes of the same images does.
zembra::Picture LoadMenuIcon(QAnyStringView name,
                             const ProgramDirectory &programDirectory = applicationDirectory);

// Adds every row of menuRows() in order, each icon loaded right before its own row, then
// sets the component's font to "Ms Sans Serif", 9 points. The first failure (MenuIconError
// or zembra::ZembraError) stops it there: earlier rows stay, later rows and the font
// are left alone.
void BuildMenu(zembra::Zembra &Zembra1,
               const ProgramDirectory &programDirectory = applicationDirectory);

} // namespace menu
