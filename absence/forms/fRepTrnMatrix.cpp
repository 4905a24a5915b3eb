/*
 * Builds a window with a read-only grid and a button that exports that grid to Excel; filling the
 * grid is left to the opener.
 */
#include "fRepTrnMatrix.h"

#include "WidgetFactory.h"
#include "forms/uSharedForms.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmRepTrnMatrix::TfrmRepTrnMatrix(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmRepTrnMatrix"));
    setWindowTitle(QStringLiteral("Report"));
    auto *layout = new QVBoxLayout(ClientArea);
    grdRolling = widgets::readOnlyTable(ClientArea, "grdRolling");
    layout->addWidget(grdRolling, 1);
    auto *buttons = new QHBoxLayout;
    cmdExcel = widgets::pushButton(ClientArea, "cmdExcel", QStringLiteral("Send to Excel"));
    buttons->addWidget(cmdExcel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(cmdExcel, &QPushButton::clicked, this, [this] { runCommand([this] { ExportGridToExcel(grdRolling); }); });
    resize(900, 560);
    createForm();
    // The grid takes no input, so there is nothing to confirm or cancel; both buttons belong to
    // the base dialog, not to this layout.
    cmdok->hide();
    cmdCancel->hide();
}
