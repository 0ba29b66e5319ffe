// What the in-process benchmark programs share.
#pragma once

#include "clicklog/itemclick.h"
#include "fmenu.h"
#include "handbuilt.h"
#include "menu/menurows.h"
#include "zembra/zembra.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>

#include <memory>

#include <set>
#include <string>

namespace benchsupport {

// The icon files the demo's menu reads, each once, beside the running program.
inline QStringList menuIconPaths()
{
    QStringList paths;
    std::set<std::string> seen;
    for (const menu::MenuRow &row : menu::menuRows())
        if (row.icon && seen.insert(row.icon).second)
            paths << QCoreApplication::applicationDirPath() + QStringLiteral("/Images/") +
                         QString::fromUtf8(row.icon) + QStringLiteral(".ico");
    return paths;
}

// Decodes every image of every file with QImageReader alone, the baseline of the menu
// build; returns how many images decoded.
inline qint64 decodeIcons(const QStringList &paths)
{
    qint64 images = 0;
    for (const QString &path : paths) {
        QImageReader reader(path);
        const int count = reader.imageCount();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                reader.jumpToImage(i);
            images += !reader.read().isNull();
        }
    }
    return images;
}

// File > Save All, the choice the benchmarks make.
inline constexpr qint32 kSaveAll = 16;

// The shown demo window whose log holds about `chars` characters: set into Text1 as if
// typed, then one choice, so the log has moved its older part out of the box.
inline std::unique_ptr<FMenu> formWithLog(qint64 chars)
{
    auto form = std::make_unique<FMenu>();
    form->load();
    form->showAtDesignedSize();
    QCoreApplication::processEvents();
    const QString line =
        clicklog::logLine(kSaveAll, form->Zembra1->MenuItems()->Caption(kSaveAll));
    if (chars > 0) {
        form->Text1->setText(line.repeated(int(chars / line.size())) +
                             QString(int(chars % line.size()), u'x'));
        form->Zembra1->action(kSaveAll)->trigger();
    } else {
        form->Text1->clear();
    }
    QCoreApplication::processEvents();
    return form;
}

// The shown hand-built peer whose Text1 holds about `chars` characters of log lines.
inline std::unique_ptr<bench::HandBuiltWindow> peerWithLog(qint64 chars)
{
    auto peer = std::make_unique<bench::HandBuiltWindow>();
    peer->load();
    peer->showAtDesignedSize();
    QCoreApplication::processEvents();
    const QString line = clicklog::logLine(kSaveAll, peer->action(kSaveAll)->text());
    peer->Text1->setText(line.repeated(int(chars / line.size())) +
                         QString(int(chars % line.size()), u'x'));
    peer->Text1->setCursorPosition(0);
    QCoreApplication::processEvents();
    return peer;
}

// The shown demo window after one choice and then a paste of about `chars` characters
// (log lines) at the start of Text1, painted, as a user leaves it before the next choice.
inline std::unique_ptr<FMenu> formAfterPaste(qint64 chars)
{
    auto form = formWithLog(0);
    const QString line =
        clicklog::logLine(kSaveAll, form->Zembra1->MenuItems()->Caption(kSaveAll));
    QGuiApplication::clipboard()->setText(line.repeated(int(chars / line.size())) +
                                          QString(int(chars % line.size()), u'x'));
    form->Zembra1->action(kSaveAll)->trigger();
    form->Text1->setCursorPosition(0);
    // Ctrl+V, as a user pastes: the box's paste() slot alone would skip the click log's
    // handling of a long paste.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(form->Text1, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(form->Text1, &release);
    // The paste's paint and whatever else it posted, as the event loop would run them.
    QCoreApplication::processEvents();
    return form;
}

} // namespace benchsupport
