#include "gui/fileops/panedialog.h"

#include "gui/fileops/workspace.h"
#include "gui/widgets/look.h"
#include "gui/widgets/singleinstance.h"
#include "gui/widgets/windowplace.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace fileops {

namespace {

void place(QWidget *widget, const TwipsRect &r)
{
    widgets::placeInTwips(widget, r.left, r.top, r.width, r.height);
}

} // namespace

PaneDialog::PaneDialog(Workspace &ws, panes::PaneSide side, const PaneDialogLayout &layout)
    : QDialog(ws.ownerWindow(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                    Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ws(ws), m_side(side)
{
    setObjectName(QLatin1String(layout.name));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(false);
    setWindowTitle(layout.caption);
    setWindowIcon(widgets::pictureIcon(QStringLiteral(":/icons/torvi.xpm")));

    m_frame1 = new QGroupBox(layout.frameText, this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_label1 = new QLabel(m_frame1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label2 = new QLabel(layout.label2Text, this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setFont(widgets::pGothicFont(9.75, true));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("Text1"));
    m_nameEdit->setFont(widgets::pGothicFont(9.75));
    // The box is named by its prompt, without the prompt's closing colon.
    m_label2->setBuddy(m_nameEdit);
    QString boxName = layout.label2Text;
    if (boxName.endsWith(QStringLiteral("：")))
        boxName.chop(1);
    m_nameEdit->setAccessibleName(boxName);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("Command1"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancelButton->setObjectName(QStringLiteral("Command2"));

    place(m_frame1, layout.frame);
    place(m_label1, layout.label1);
    place(m_label2, layout.label2);
    place(m_nameEdit, layout.text1);
    // The design's 270 twips are a line of its own 9-point Gothic; the Japanese face that stands
    // in for it is taller, and converted text with its pre-edit underline must fit, so the box
    // grows downwards (into the gap above the buttons) to the height its font needs.
    m_nameEdit->resize(m_nameEdit->width(),
                       std::max(m_nameEdit->height(), m_nameEdit->sizeHint().height()));
    place(m_okButton, layout.command1);
    place(m_cancelButton, layout.command2);
    for (QWidget *captioned :
         std::initializer_list<QWidget *>{m_label2, m_okButton, m_cancelButton})
        widgets::fitCaption(captioned);
    setFixedSize(widgets::twipsToPixels(layout.window.width),
                 widgets::twipsToPixels(layout.window.height));
    // The table gives the client area's place; the frame goes around it.
    widgets::placeClientArea(*this, QPoint(widgets::twipsToPixels(layout.window.left),
                                           widgets::twipsToPixels(layout.window.top)));

    QWidget::setTabOrder(m_nameEdit, m_okButton);
    QWidget::setTabOrder(m_okButton, m_cancelButton);
    m_nameEdit->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &PaneDialog::onOkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &PaneDialog::onCancelClicked);
}

void PaneDialog::showOnce(QWidget *owner, const QString &name,
                          const std::function<PaneDialog *()> &create)
{
    widgets::showSingleInstance<PaneDialog>(owner, name, create);
}

void PaneDialog::setVisible(bool visible)
{
    const bool first = visible && !m_shown;
    QDialog::setVisible(visible);
    if (first) {
        m_shown = true;
        firstShown();
    }
}

void PaneDialog::firstShown()
{
}

void PaneDialog::keyPressEvent(QKeyEvent *event)
{
    // No key is bound to キャンセル.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PaneDialog::onOkClicked()
{
    commandOk();
}

void PaneDialog::onCancelClicked()
{
    close();
}

} // namespace fileops
