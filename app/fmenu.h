// The demo's one window: the menu component Zembra1 and the text box Text1.
#pragma once

#include <QMainWindow>

#include <memory>

class QLineEdit;
namespace clicklog { class ClickLog; }
namespace zembra { class Zembra; }

class FMenu : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window hidden, with its children in order: Zembra1, then Text1.
    explicit FMenu(QWidget *parent = nullptr);
    ~FMenu() override;

    // Raises the load event, once per window; later calls do nothing. Errors from the
    // load handler propagate to the caller, with the window still hidden.
    void load();

    // Shows the window in its normal state with its designed client area below the bar.
    void showAtDesignedSize();

    // The whole click log, newest line first: Text1's text followed by the older text
    // moved out of it. Text1 holds only the newest part so that it stays quick to draw.
    QString wholeLog() const;

    zembra::Zembra *Zembra1 = nullptr;
    QLineEdit *Text1 = nullptr;

private:
    void Form_Load();
    void Zembra1_ItemClick(qint32 ItemIndex);

    std::unique_ptr<clicklog::ClickLog> m_log;
    bool m_loaded = false;
};
