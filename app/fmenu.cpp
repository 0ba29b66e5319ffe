#include "fmenu.h"

#include "designed.h"
#include "layout.h"
#include "logboxaccessible.h"

#include "clicklog/clicklog.h"
#include "clicklog/itemclick.h"
#include "menu/buildmenu.h"
#include "zembra/zembra.h"

#include <QLineEdit>

#include <cstdio>
#include <limits>

FMenu::FMenu(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FMenu"));
    setWindowTitle(QStringLiteral("Form1"));

    auto *clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(clientArea);

    Zembra1 = new zembra::Zembra(clientArea, app::zembra1Settings());
    Zembra1->setObjectName(QStringLiteral("Zembra1"));
    Zembra1->setGeometry(app::layout::zembra1);

    Text1 = new QLineEdit(QStringLiteral("Text1"), clientArea);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(app::layout::text1);
    // Given before anything a screen reader reads is set, so that the box's accessible
    // interface is made once, as the log box's.
    app::giveLogBoxAccessibility(*Text1);
    // A screen reader announces the box by these, not by its object name.
    Text1->setAccessibleName(tr("Click log"));
    Text1->setAccessibleDescription(
        tr("The menu items you chose, one line each, newest first"));
    // Qt caps a line edit at 32767 characters and silently drops the rest; the click log
    // grows at the front, so the cap would eat the oldest lines.
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Text1->setCursorPosition(0);
    Text1->setFocus();
    m_log = std::make_unique<clicklog::ClickLog>(*Text1);

    connect(Zembra1, &zembra::Zembra::ItemClick, this, &FMenu::Zembra1_ItemClick);
    resize(app::layout::clientArea);
}

FMenu::~FMenu() = default;

void FMenu::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void FMenu::showAtDesignedSize()
{
    int barHeight = 0;
    if (QWidget *bar = menuWidget()) {
        barHeight = bar->heightForWidth(app::layout::clientArea.width());
        if (barHeight < 0)
            barHeight = bar->sizeHint().height();
    }
    resize(app::layout::clientArea.width(), app::layout::clientArea.height() + barHeight);
    showNormal();
}

QString FMenu::wholeLog() const
{
    return m_log->wholeText();
}

void FMenu::Form_Load()
{
    menu::BuildMenu(*Zembra1);
}

void FMenu::Zembra1_ItemClick(qint32 ItemIndex)
{
    // Exceptions must not cross Qt's event dispatch: report the failed choice and go on.
    try {
        clicklog::ItemClick([this] { return Zembra1->MenuItems(); }, *m_log, ItemIndex);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "zembra-demo: menu item %d: %s\n", int(ItemIndex), error.what());
        std::fflush(stderr);
    }
}
