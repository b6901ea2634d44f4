#pragma once

#include "gui/panes/paneside.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fakeworkspace.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace testsupport {

// What each test of a name dialog starts from: a temporary folder (m_tmp), message boxes
// recorded, and a fake workspace (m_ws) whose two panes show one folder. A test class
// derives from it, calls startFixture() from init() and endFixture() from cleanup().
class NameDialogFixture
{
protected:
    // False when the temporary folder cannot be made.
    bool startFixture();
    // Both panes show directory.
    void showInBothPanes(const QString &directory);
    void endFixture();
    QWidget &owner() { return *m_ws->ownerWindow(); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<FakeWorkspace> m_ws;
};

// The controls of a dialog that asks for a name: Frame1 round Label1 (what is there now),
// Label2 (the prompt), Text1 (the name), Command1 (OK) and Command2 (キャンセル).
struct NameDialogControls
{
    QGroupBox *frame = nullptr;
    QLabel *current = nullptr;
    QLabel *prompt = nullptr;
    QLineEdit *text = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;

    bool found() const { return frame && current && prompt && text && ok && cancel; }
};

NameDialogControls nameDialogControls(QDialog *dialog);

// Checks a fixed-size dialog that does not block the main window: its caption, its client
// area and place on the screen (twips), no minimise or maximise button, an icon.
void checkFixedWindow(const QDialog *dialog, const QString &caption, const QRect &twips);

// Checks what the name dialogs share besides their geometry: the prompt in bold 9.75 point
// ＭＳ Ｐゴシック, the name in the same but not bold, OK as the default button and
// キャンセル.
void checkNameDialogLook(const NameDialogControls &c);

// Checks Text1's place: the design's left, top and width, and the design's height unless its
// font needs more (the Japanese face here is taller than the design's Gothic), growing
// downwards but ending above the buttons.
void checkNameBoxGeometry(const NameDialogControls &c, const QRect &design);

// Checks that the focus is on order.first() and that Tab moves it through the rest of the
// widgets and round to the first again.
void checkTabCycle(const QList<QWidget *> &order);

// Enters what Text1 holds: key pressed in Text1, or a click on OK where key is 0.
void submitName(QDialog *dialog, int key);

// The message for a name that cannot be used, showing it as the program shows names.
widgets::ShownMessage invalidNameMessage(const QString &typed);

} // namespace testsupport
