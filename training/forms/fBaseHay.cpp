/*
 * Builds the edit page of a Hay screen row by row and runs its reports. startRows() has to be
 * called first, since it creates the grid and keeps the dataset that the pick buttons and
 * printReport() use. The rows then appear in the order in which they are added, through one shared
 * row counter, and finishRows() closes the page after the last of them.
 */
#include "fBaseHay.h"

#include "DBEdit.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WaitCursor.h"
#include "d_GblHR.h"
#include "fCmpHay.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "uHay.h"

#include <QGridLayout>

TfrmBaseHay::TfrmBaseHay(QWidget *parent)
    : TfrmBaseCompany(parent)
{
}

void TfrmBaseHay::startRows(Query &data)
{
    m_grid = new QGridLayout(tbsEdit);
    m_data = &data;
    m_row = 0;
}

void TfrmBaseHay::addRow(const char *label, const QString &text, const QString &fieldNo, QWidget *box, QWidget *button)
{
    m_grid->addWidget(NewFieldCaption(tbsEdit, label, text, fieldNo), m_row, 0);
    m_grid->addWidget(box, m_row, 1);
    if (button)
        m_grid->addWidget(button, m_row, 2);
    ++m_row;
}

TKOPopUpList *TfrmBaseHay::pickInto(const char *name, const QString &list, const QString &title, DBEdit *box, const char *field)
{
    auto *button = NewPickListButton(tbsEdit, name, list, title);
    SetTag(button, 12);
    // The dataset pointer is copied when the button is made, so pickInto() needs startRows() to
    // have run; the box has to exist by then as well.
    button->OnClick = [data = m_data, box, name = QString::fromLatin1(field)](TKOPopUpList *sender) {
        if (sender->ValueOut.isEmpty())
            return;
        data->fieldByName(name).setAsString(sender->ValueOut);
        box->setFocus();
    };
    return button;
}

void TfrmBaseHay::addValueRows(const std::function<DBEdit *(const char *name, const char *field)> &makeBox,
                               const std::function<QWidget *(DBEdit *box, const char *field)> &buttonFor, int numberedCaptions)
{
    // Each entry names the member that will hold the box, so one loop can fill them all. The order
    // of the entries sets both the order on the page and the caption numbers.
    const struct
    {
        DBEdit *TfrmBaseHay::*box;
        const char *name;
        const char *field;
        const char *label;
        const char *caption;
    } rows[] = {{&TfrmBaseHay::edtCategory, "edtCategory", "AHAYCAT", "lblCategory", "Hay Category"},
                {&TfrmBaseHay::edtGrade, "edtGrade", "AHAYGRADE", "lblGrade", "Hay Grade"},
                {&TfrmBaseHay::edtBandMin, "edtBandMin", "BHAYMIN", "lblBandMin", "Hay Band Min"},
                {&TfrmBaseHay::edtBandMax, "edtBandMax", "BHAYMAX", "lblBandMax", "Hay Band Max"},
                {&TfrmBaseHay::edtIncomeMin, "edtIncomeMin", "BINCOMEMIN", "lblIncomeMin", "Income Range Min"},
                {&TfrmBaseHay::edtIncomeMax, "edtIncomeMax", "BINCOMEMAX", "lblIncomeMax", "Income Range Max"}};
    int index = 0;
    for (const auto &row : rows) {
        DBEdit *box = makeBox(row.name, row.field);
        // The member is set before the button is asked for, so buttonFor can already use it.
        this->*row.box = box;
        QWidget *button = buttonFor ? buttonFor(box, row.field) : nullptr;
        // With numberedCaptions 2, category gets 62001 and grade 62002; from the third row on the
        // number is empty and only the caption text is passed.
        const QString fieldNo = index < numberedCaptions ? QString::number(62001 + index) : QString();
        addRow(row.label, QString::fromLatin1(row.caption), fieldNo, box, button);
        box->setMaximumWidth(160);
        ++index;
    }
}

void TfrmBaseHay::finishRows()
{
    m_grid->setColumnStretch(1, 1);
    m_grid->setRowStretch(m_row, 1);
}

void TfrmBaseHay::printReport(const std::function<HayReport(Database &vezoza, const QString &companyName)> &build)
{
    WaitCursor wait;
    try {
        // The wait cursor is handed on so that it can be ended once the report is built and before
        // the dialog waits for the user. A failure in building or in showing ends in the same
        // handler.
        ShowHayReport(this, build(*m_data->database(), dmGlobal->GetCompanyName()), wait);
    } catch (const std::exception &e) {
        wait.restore();
        dialogs::showInformation(QString::fromUtf8(e.what()));
    }
}
