/*
 * Two small dialogs that gather job titles for a course: one takes a single title, typed or
 * picked, the other offers a list from which several can be selected. This code writes no dataset;
 * the result stays in the widgets, as the text of edtJobTitle or the selection in lstJobs, for
 * whoever opened the dialog.
 */
#include "fCmpTJob.h"

#include "Common.h"
#include "DialogService.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "forms/Popuplist.h"
#include "forms/fTranslate.h"
#include "uMessages.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

TfrmCmpTJob::TfrmCmpTJob(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmCmpTJob"));
    setWindowTitle(QStringLiteral("Job Requiring this Course"));
    HelpContext = 421;
    cmdHelp = AddHelpButton();
    auto *grid = new QGridLayout(ClientArea);
    int row = 0;
    edtJobTitle = widgets::lineEdit(ClientArea, "edtJobTitle");
    edtJobTitle->setMinimumWidth(240);
    popJobTitle = NewPickListButton(ClientArea, "popJobTitle", QStringLiteral("JobTitle"), QStringLiteral("Job Title List"));
    popJobTitle->OnClick = [this](TKOPopUpList *sender) {
        // An empty pick changes nothing, so a title already typed survives it.
        if (sender->ValueOut.isEmpty())
            return;
        edtJobTitle->setText(sender->ValueOut);
        edtJobTitle->setFocus();
    };
    widgets::addGridRow(grid, row, widgets::label(ClientArea, "lblJobTitle", QStringLiteral("Job Title")), edtJobTitle, popJobTitle);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    resize(420, 150);
    createForm();
}

void TfrmCmpTJob::FormShow()
{
    TfrmBasDialog::FormShow();
    TranslateFormOrReport(this, LanguageCode);
    // Taken over at each showing, so the button follows the value PickListsLocked has by then.
    popJobTitle->PreventChange = PickListsLocked;
    edtJobTitle->setFocus();
    WaitCursor::restoreAll();
}

void TfrmCmpTJob::cmdokClick()
{
    // A title of blanks only counts as empty. The return skips the base class, so the dialog is
    // not accepted. The trim serves this test alone: " Welder " passes and stays in the box as
    // typed.
    if (edtJobTitle->text().trimmed().isEmpty()) {
        dialogs::showInformation(MessageText(177));
        edtJobTitle->setFocus();
        return;
    }
    TfrmBasDialog::cmdokClick();
}

TfrmCmpTJobAll::TfrmCmpTJobAll(const QStringList &titles, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmCmpTJobAll"));
    setWindowTitle(QStringLiteral("Job Requiring this Course"));
    BorderIcons = 0;
    HelpContext = 421;
    cmdHelp = AddHelpButton();
    auto *layout = new QVBoxLayout(ClientArea);
    layout->addWidget(widgets::label(ClientArea, "lblInstruction", QStringLiteral("Choose the Job(s) you wish to Add to this Course...")));
    lstJobs = widgets::make<QListWidget>(ClientArea, "lstJobs");
    lstJobs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting is on before the titles go in, so a row number need not match the position in
    // titles; read choices by their text.
    lstJobs->setSortingEnabled(true);
    lstJobs->addItems(titles);
    layout->addWidget(lstJobs, 1);
    resize(380, 360);
    createForm();
}

// Reads the selection as it stands at the call; with nothing selected the list is empty.
QStringList TfrmCmpTJobAll::SelectedTitles() const
{
    QStringList titles;
    for (const QListWidgetItem *item : lstJobs->selectedItems())
        titles << item->text();
    return titles;
}
