/*
 * Collects the employee and the filter name for a run in two text fields, which the caller reads
 * after OK. Each command opens a further modal dialog with the stored context or its folder and
 * puts the outcome in a field. Filters are known here by name only; the filter dialogs and
 * functions do the work on their files. Cancelling this dialog does not undo a filter that was
 * created, changed or deleted meanwhile.
 */
#include "fSelFilters.h"

#include "WidgetFactory.h"
#include "fFilters.h"
#include "fSelEmp.h"
#include "fSelect.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TfrmSelFilters::TfrmSelFilters(const FilterContext &context, QWidget *parent)
    : TfrmBasDia(QStringLiteral("Select Filters"), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmSelFilters"));
    auto *grid = new QGridLayout;
    edtEmp = widgets::lineEdit(body, "edtEmp");
    edtFilter = widgets::lineEdit(body, "edtFilter");
    // Read-only, so the name shown comes from the commands below and not from typing. The employee
    // field stays open to typing.
    edtFilter->setReadOnly(true);
    QPalette yellow = edtFilter->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    edtFilter->setPalette(yellow);
    cmdEmp = widgets::toolButton(body, "cmdEmp", QStringLiteral("..."));
    cmdFilter = widgets::toolButton(body, "cmdFilter", QStringLiteral("..."));
    grid->addWidget(new QLabel(QStringLiteral("Employee by Employee")), 0, 0);
    grid->addWidget(edtEmp, 0, 1);
    grid->addWidget(cmdEmp, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Current Filter")), 1, 0);
    grid->addWidget(edtFilter, 1, 1);
    grid->addWidget(cmdFilter, 1, 2);
    bodyLayout->addLayout(grid);
    cmdCreate = widgets::pushButton(body, "cmdCreate", QStringLiteral("Create  Filter"));
    cmdEdit = widgets::pushButton(body, "cmdEdit", QStringLiteral("Edit Filter"));
    cmdDelete = widgets::pushButton(body, "cmdDelete", QStringLiteral("Delete Filter"));
    cmdOK = widgets::pushButton(body, "cmdOK", QStringLiteral("OK"));
    cmdCancel = widgets::pushButton(body, "cmdCancel", QStringLiteral("Cancel"));
    auto *filters = new QHBoxLayout;
    for (QPushButton *b : {cmdCreate, cmdEdit, cmdDelete})
        filters->addWidget(b);
    bodyLayout->addLayout(filters);
    auto *close = new QHBoxLayout;
    close->addStretch();
    close->addWidget(cmdOK);
    close->addWidget(cmdCancel);
    bodyLayout->addLayout(close);
    connect(cmdEmp, &QToolButton::clicked, this, &TfrmSelFilters::cmdEmpClick);
    connect(cmdFilter, &QToolButton::clicked, this, &TfrmSelFilters::cmdFilterClick);
    connect(cmdCreate, &QPushButton::clicked, this, &TfrmSelFilters::cmdCreateClick);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmSelFilters::cmdEditClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmSelFilters::cmdDeleteClick);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 200);
}

void TfrmSelFilters::cmdEmpClick()
{
    TfrmSelEmp chooser(m_context, this);
    // Cancelling the chooser empties the field, which is also how an earlier employee is removed
    // from the run.
    edtEmp->setText(chooser.exec() == QDialog::Accepted ? chooser.selectedStaffNo() : QString());
}

void TfrmSelFilters::cmdFilterClick()
{
    TfrmSelect chooser(m_context.folder, this);
    // As with the employee, Cancel means no filter and clears the field.
    edtFilter->setText(chooser.exec() == QDialog::Accepted ? chooser.cboFilter->currentText() : QString());
}

void TfrmSelFilters::cmdCreateClick()
{
    TfrmFilters dialog(m_context, this);
    // Unlike the choosers, a cancelled creation leaves the current filter as it is.
    if (dialog.exec() == QDialog::Accepted)
        edtFilter->setText(dialog.edtName->text().trimmed());
}

void TfrmSelFilters::cmdEditClick()
{
    TfrmSelect chooser(m_context.folder, this);
    // The text is empty when the folder has no filters, and then there is nothing to edit.
    if (chooser.exec() != QDialog::Accepted || chooser.cboFilter->currentText().isEmpty())
        return;
    TfrmFilters dialog(m_context, this);
    // Loaded before exec so that the dialog opens with the stored conditions.
    dialog.LoadFilter(chooser.cboFilter->currentText());
    // The name is read back from the filter dialog, not from the chooser, so the field shows the
    // name the dialog ended with.
    if (dialog.exec() == QDialog::Accepted)
        edtFilter->setText(dialog.edtName->text());
}

void TfrmSelFilters::cmdDeleteClick()
{
    TfrmSelect chooser(m_context.folder, this);
    if (chooser.exec() != QDialog::Accepted || chooser.cboFilter->currentText().isEmpty())
        return;
    // The name is kept because it is needed twice, for the file and for the comparison with the
    // current filter.
    const QString name = chooser.cboFilter->currentText();
    absrep::DeleteFilter(absrep::FilterFile(m_context.folder, name));
    // A filter that has just been deleted must not stay selected for the run. Any other current
    // filter is left alone.
    if (edtFilter->text() == name)
        edtFilter->clear();
}
