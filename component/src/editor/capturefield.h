// The field of the shortcuts editor that records the keys the user presses.
#pragma once

#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QTimer>

#include <functional>

namespace zembra::detail {

// Records a key sequence as it is pressed: up to four combinations, ended by Enter, by a
// second without a key, or by the focus leaving (Tab and Shift+Tab move on as in any
// field). Escape while recording goes back to the sequence it had. Outside a recording,
// Escape and Enter belong to the dialog. Modifiers held alone show as "Ctrl+". Shift is
// left out of punctuation, whose symbol it is part of ("Ctrl++", as the bar reads it).
// Every other key, Alt+letter included, is recorded, never taken as a shortcut.
//
// A screen reader reads it as an editable text holding the sequence, whole (Qt's own
// reading of a line edit gives readers attribute runs of no length, and Orca then drops the
// last character, "Ctrl+" for "Ctrl+-").
class KeyCapture final : public QLineEdit {
    Q_DECLARE_TR_FUNCTIONS(zembra::ShortcutEditor)

public:
    explicit KeyCapture(QWidget *parent);

    // Called with each sequence recorded, once it ends; may change this field's sequence.
    std::function<void(const QKeySequence &)> onCaptured;

    QKeySequence sequence() const { return m_sequence; }
    // Shows `sequence`, ending any recording without reporting it.
    void setSequence(const QKeySequence &sequence);
    bool isCapturing() const { return m_capturing; }
    void retranslate() { showSequence(); }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void finish();
    void showSequence();
    void showKeys(const QString &held = QString());

    QTimer m_timer;
    bool m_capturing = false;
    QList<QKeyCombination> m_keys;
    QKeySequence m_sequence;
};

// Makes screen readers read every KeyCapture through its own interface; once per process.
void installCaptureAccessibility();

} // namespace zembra::detail
