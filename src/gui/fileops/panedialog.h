#pragma once

#include "gui/panes/paneside.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fileops {

class Workspace;

struct TwipsRect
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Texts and places of a small pane dialog, in twips: the client area and its place on
// the screen, the controls relative to their container (Label1 to Frame1).
struct PaneDialogLayout
{
    const char *name = ""; // object name, such as "Form3"
    QString caption;
    TwipsRect window;
    QString frameText; // caption of Frame1
    TwipsRect frame;
    TwipsRect label1;
    QString label2Text;
    TwipsRect label2;
    TwipsRect text1;
    TwipsRect command1;
    TwipsRect command2;
};

// A small dialog that works on one pane: Frame1 with Label1, the caption Label2, the
// text box Text1, OK (Command1, the default button) and キャンセル (Command2). It is not
// modal, owned by the main window, and discarded when closed. Esc does nothing. The
// dialog reads the pane through the workspace, which outlives it.
class PaneDialog : public QDialog
{
    Q_OBJECT

public:
    PaneDialog(Workspace &ws, panes::PaneSide side, const PaneDialogLayout &layout);

    // Brings back the open dialog of that name as it stands, or shows a new one made by
    // create: one instance per dialog, loaded only when it is not open.
    static void showOnce(QWidget *owner, const QString &name,
                         const std::function<PaneDialog *()> &create);

    // Runs firstShown right after the first show.
    void setVisible(bool visible) override;

protected:
    Workspace &workspace() const { return m_ws; }
    panes::PaneSide side() const { return m_side; }
    QLabel *label1() const { return m_label1; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    // What OK does.
    virtual void commandOk() = 0;
    // Runs once, right after the dialog first shows (and Text1 took the focus).
    virtual void firstShown();

    void keyPressEvent(QKeyEvent *event) override;

private:
    void onOkClicked();
    void onCancelClicked();

    Workspace &m_ws;
    panes::PaneSide m_side = panes::PaneSide::Left;
    bool m_shown = false;
    QGroupBox *m_frame1 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace fileops
