/*
 * Builds a modal dialog around a fixed drop-down list and offers it as one static call. Select
 * makes the form on the stack, fills it, blocks in showModal and turns the modal result set by the
 * button handlers into true or false.
 */
#include "fSelDropDown.h"
#include "DialogButtons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelDropDown::TfrmSelDropDown(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmSelDropDown"));
    setWindowFlags(Qt::Dialog);
    resize(320, 130);
    auto *layout = new QVBoxLayout(this);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setWordWrap(true);
    cboSelect = new QComboBox(this);
    cboSelect->setObjectName(QStringLiteral("cboSelect"));
    cboSelect->setEditable(false);
    layout->addWidget(lblCaption);
    layout->addWidget(cboSelect);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"cmdDelete", QStringLiteral("OK")}, {"cmdCopy", QStringLiteral("Cancel")}, true);
    cmdDelete = buttons.ok;
    cmdCopy = buttons.cancel;
    connect(cmdDelete, &QPushButton::clicked, this, [this] { runCommand([this] { cmdDeleteClick(); }); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { runCommand([this] { cmdCopyClick(); }); });
    createForm();
}

void TfrmSelDropDown::cmdDeleteClick()
{
    setModalResult(1);
}

void TfrmSelDropDown::cmdCopyClick()
{
    setModalResult(2);
}

bool TfrmSelDropDown::Select(const QString &caption, const QString &question, const QStringList &choices, QString &chosen,
                             QWidget *parent)
{
    TfrmSelDropDown form(parent);
    form.setWindowTitle(caption);
    form.lblCaption->setText(question);
    form.cboSelect->addItems(choices);
    const int at = form.cboSelect->findText(chosen);
    // Preselects the caller's current text. With choices A, B, C, "B" gives index 1; an unknown
    // "X" gives -1 from findText and falls back to 0; an empty list keeps -1, so nothing is
    // selected.
    form.cboSelect->setCurrentIndex(at >= 0 ? at : (choices.isEmpty() ? -1 : 0));
    if (form.showModal() != 1)
        return false;
    // Written only after OK, so any other result leaves the caller's string untouched. With no
    // choices, OK yields an empty text.
    chosen = form.cboSelect->currentText();
    return true;
}
