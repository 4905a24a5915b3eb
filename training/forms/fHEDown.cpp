/*
 * Exports employee or evaluation data into an Excel workbook made from a template, and holds the
 * translation grid helpers and the launcher shared with the upload dialog. The variant given to
 * the constructor decides the file names, the visible pages and the preset options. The first show
 * remembers the current employee and loads the period lists, translations and settings columns. OK
 * saves the translations, collects the rows, copies the template and writes into the copy. Closing
 * the dialog puts the employee query back on the remembered employee.
 */
#include "fHEDown.h"

#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpTrk.h"
#include "fHEUp.h"
#include "forms/fBaseBlk.h"
#include "uGroups.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include "WaitCursor.h"

// --- Shared by both dialogs -------------------------------------------------------------------

QTableWidget *NewHayTranslationGrid(QWidget *parent)
{
    auto *grid = widgets::make<QTableWidget>(parent, "grdTrans");
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({QStringLiteral("Workbook Text"), QStringLiteral("Stored Value")});
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // An empty last row takes a new pair; filling it adds the next one.
    QObject::connect(grid, &QTableWidget::itemChanged, grid, [grid](QTableWidgetItem *item) {
        // Only text in the last row makes the grid grow: typing in row 0 of a one-row grid gives
        // two rows, and editing row 0 again adds none.
        if (item->row() == grid->rowCount() - 1 && !item->text().isEmpty())
            grid->setRowCount(grid->rowCount() + 1);
    });
    // The starting row has no items yet. Cells get one when they are first edited, which is why
    // HayTranslationRows() has to test for null.
    grid->setRowCount(1);
    return grid;
}

void LoadHayTranslationGrid(QTableWidget &grid, const QList<QStringList> &rows)
{
    // Keeps the itemChanged handler of NewHayTranslationGrid() from running for each cell that is
    // filled here.
    const QSignalBlocker quiet(&grid);
    grid.clearContents();
    // One row more than the data needs: three stored pairs give four rows, the last one free for a
    // new pair.
    grid.setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 2; ++c)
            grid.setItem(r, c, new QTableWidgetItem(rows.at(r).value(c)));
    }
}

// Reads the grid back in the form LoadHayTranslationGrid() takes. A cell without an item counts as
// empty text.
QList<QStringList> HayTranslationRows(const QTableWidget &grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < 2; ++c)
            row << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
        // A row is dropped only if both cells are empty, which removes the free last row. A pair
        // with one side filled in is kept.
        if (!row.join(QString()).isEmpty())
            rows << row;
    }
    return rows;
}

void RestoreHayEmployee(const QString &staffNo)
{
    // An empty staff number means there is no employee to go back to, so the query stays where it
    // is.
    if (dmEmpDts && dmEmpDts->qryEmpDts.active() && !staffNo.isEmpty())
        dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), staffNo);
    if (!dmEmpTrk)
        return;
    Query &evaluations = dmEmpTrk->qryEmpHEval;
    // The query is closed before its parameter changes and then opened again, so that it fetches
    // the evaluations of this employee. This happens for an empty staff number too.
    evaluations.close();
    evaluations.paramByName(QStringLiteral("EmpNo")).setAsString(staffNo);
    evaluations.open();
}

void OpenHayDialog(HayVariant variant, QWidget *parent)
{
    WaitCursor wait;
    // The pointer owns the dialog even though it also has a parent. Deleting it at the end of the
    // function takes it off the parent, so it is not deleted twice.
    std::unique_ptr<QDialog> dialog;
    if (HayVariantFor(variant).download)
        dialog = std::make_unique<TfrmHEDown>(variant, parent);
    else
        dialog = std::make_unique<TfrmHEUp>(variant, parent);
    // exec() returns only when the dialog is closed, so the wait cursor has to be taken back first
    // or it would stay while the user works.
    wait.restore();
    dialog->exec();
}

// --- The download -----------------------------------------------------------------------------

namespace { namespace KESTRUM_UNITY_ID {

// Returns an empty string when there is no data module, no open query, no row or no such field.
// RestoreHayEmployee() takes that as no employee to locate.
QString currentStaffNo()
{
    if (!dmEmpDts || !dmEmpDts->qryEmpDts.active() || dmEmpDts->qryEmpDts.isEmpty())
        return {};
    const Field *f = dmEmpDts->qryEmpDts.findField(QStringLiteral("StaffNo"));
    return f ? f->asString() : QString();
}

QComboBox *dateList(QWidget *parent, const char *name)
{
    auto *box = widgets::make<QComboBox>(parent, name);
    // As nothing can be typed in, the box holds either one of its list entries or no text.
    box->setEditable(false);
    box->setMinimumWidth(120);
    return box;
}

} } // namespace KESTRUM_UNITY_ID

TfrmHEDown::TfrmHEDown(HayVariant variant, QWidget *parent)
    : QDialog(parent)
    , Variant(variant)
{
    const HayVariantSettings v = HayVariantFor(variant);
    // These names are kept as members because FormShow() and cmdOKClick() need them long after the
    // constructor has finished.
    TranslationFile = v.translationFile;
    SettingsFile = v.settingsFile;
    TemplateFile = v.templateFile;
    IniSection = v.iniSection;
    setObjectName(QStringLiteral("frmHEDown"));
    setWindowTitle(v.caption);
    auto *layout = new QVBoxLayout(this);
    pgcMain = widgets::make<QTabWidget>(this, "pgcMain");
    layout->addWidget(pgcMain, 1);

    QWidget *main = widgets::tabPage(pgcMain, "tbsMain", QStringLiteral("Options"));
    auto *mainLayout = new QVBoxLayout(main);
    {
        auto [box, grid] = widgets::groupBox<QGridLayout>(main, "grpOptions", QStringLiteral("Is this a new Employee Evaluation"));
        grpOptions = box;
        rbYes = widgets::make<QRadioButton>(box, "rbYes", QStringLiteral("Yes (Create a New Record)"));
        rbNo = widgets::make<QRadioButton>(box, "rbNo", QStringLiteral("No (Download Existing Evaluation)"));
        cboStart = KESTRUM_UNITY_ID::dateList(box, "cboStart");
        cboEnd = KESTRUM_UNITY_ID::dateList(box, "cboEnd");
        grid->addWidget(rbYes, 0, 0, 1, 4);
        grid->addWidget(rbNo, 1, 0, 1, 4);
        grid->addWidget(widgets::label(box, "lblStart", QStringLiteral("Start Date")), 2, 0);
        grid->addWidget(cboStart, 2, 1);
        grid->addWidget(widgets::label(box, "lblEnd", QStringLiteral("End Date")), 2, 2);
        grid->addWidget(cboEnd, 2, 3);
        grid->setColumnStretch(4, 1);
        mainLayout->addWidget(box);
    }
    {
        auto [box, grid] = widgets::groupBox<QGridLayout>(main, "grpEmployees", QStringLiteral("Employees"));
        grpEmployees = box;
        rbCurrent = widgets::make<QRadioButton>(box, "rbCurrent", QStringLiteral("Current Employee"));
        rbGroup = widgets::make<QRadioButton>(box, "rbGroup", QStringLiteral("Group"));
        rbAll = widgets::make<QRadioButton>(box, "rbAll", QStringLiteral("All Employees"));
        cboGroup = widgets::make<QComboBox>(box, "cboGroup");
        cboGroup->setEditable(false);
        cboEmpStart = KESTRUM_UNITY_ID::dateList(box, "cboEmpStart");
        cboEmpEnd = KESTRUM_UNITY_ID::dateList(box, "cboEmpEnd");
        grid->addWidget(rbCurrent, 0, 0, 1, 2);
        grid->addWidget(rbGroup, 1, 0);
        grid->addWidget(cboGroup, 1, 1, 1, 3);
        grid->addWidget(rbAll, 2, 0, 1, 2);
        grid->addWidget(widgets::label(box, "lblRange", QStringLiteral("Please Select the Date range.")), 3, 0, 1, 4);
        grid->addWidget(widgets::label(box, "lblEmpStart", QStringLiteral("Start Date")), 4, 0);
        grid->addWidget(cboEmpStart, 4, 1);
        grid->addWidget(widgets::label(box, "lblEmpEnd", QStringLiteral("End Date")), 4, 2);
        grid->addWidget(cboEmpEnd, 4, 3);
        grid->setColumnStretch(4, 1);
        mainLayout->addWidget(box);
    }
    mainLayout->addStretch();

    QWidget *translation = widgets::tabPage(pgcMain, "tbsTranslation", QStringLiteral("Translation"));
    auto *transLayout = new QVBoxLayout(translation);
    chkTranslate = widgets::checkBox(translation, "chkTranslate", QStringLiteral("Use Translation"), v.useTranslation);
    grdTrans = NewHayTranslationGrid(translation);
    transLayout->addWidget(chkTranslate);
    transLayout->addWidget(grdTrans, 1);

    QWidget *dates = widgets::tabPage(pgcMain, "tbsDates", QStringLiteral("Dates"));
    auto *datesGrid = new QGridLayout(dates);
    // The order matters: even positions are starts and the next odd position is the matching end.
    // The signal connections, FormShow() and ChosenDates() all go by these positions.
    const struct
    {
        const char *name, *caption;
    } lists[] = {{"cboLastS", "Last Year Start Date"}, {"cboLastE", "Last Year End Date"}, {"cbo2S", "2 Years ago Start Date"},
                 {"cbo2E", "2 Years ago End Date"},   {"cbo3S", "3 Years ago Start Date"},  {"cbo3E", "3 Years ago End Date"},
                 {"cbo4S", "4 Years ago Start Date"}, {"cbo4E", "4 Years ago End Date"}};
    for (int i = 0; i < 8; ++i) {
        QComboBox *box = KESTRUM_UNITY_ID::dateList(dates, lists[i].name);
        DateLists << box;
        // Skipping three characters swaps the prefix, so "cbo3E" gives the label "lbl3E". Two
        // pairs share a row: i = 5 lands in row 2, with the label in column 2 and the box in
        // column 3.
        datesGrid->addWidget(widgets::label(dates, (QByteArray("lbl") + (lists[i].name + 3)).constData(), QString::fromLatin1(lists[i].caption)),
                             i / 2, (i % 2) * 2);
        datesGrid->addWidget(box, i / 2, (i % 2) * 2 + 1);
    }
    datesGrid->setRowStretch(4, 1);
    datesGrid->setColumnStretch(4, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    // The variant's options.
    rbYes->setChecked(true);
    rbCurrent->setChecked(true);
    cboGroup->setEnabled(false);
    // With its options group hidden, this variant is fixed on the existing evaluations. The hidden
    // start and end boxes are still what cmdOKClick() reads, so the employee group has to keep
    // them filled.
    if (variant == HayVariant::EmployeeDownload) {
        grpOptions->hide();
        rbNo->setChecked(true);
    } else {
        grpEmployees->hide();
    }
    // The round table variant works on existing evaluations only, and it is the one that keeps the
    // Dates page.
    if (variant == HayVariant::RoundTableDownload) {
        rbYes->setEnabled(false);
        rbNo->setChecked(true);
    } else {
        // Taking out the tab does not delete the page, so the pointers in DateLists stay usable
        // for FormShow() and ChosenDates().
        pgcMain->removeTab(pgcMain->indexOf(dates));
        dates->hide();
    }
    pgcMain->setCurrentIndex(variant == HayVariant::RoundTableDownload ? pgcMain->indexOf(dates) : 0);

    connect(cboStart, &QComboBox::currentTextChanged, this, [this] { FillEnds(cboStart, cboEnd); });
    for (int i = 0; i + 1 < DateLists.size(); i += 2) {
        QComboBox *start = DateLists.at(i), *end = DateLists.at(i + 1);
        // The two pointers are captured by value, because the loop variables are gone by the time
        // the signal arrives.
        connect(start, &QComboBox::currentTextChanged, this, [start, end] { FillEnds(start, end); });
    }
    // The employee options' period drives the options' period, which the download reads.
    connect(cboEmpStart, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        FillEnds(cboEmpStart, cboEmpEnd);
        // This fires the handler of cboStart, which rebuilds cboEnd for the same start. A text
        // that is not in the list gives -1 and leaves cboStart without a selection.
        cboStart->setCurrentIndex(cboStart->findText(text));
    });
    connect(cboEmpEnd, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        // An end that cboEnd lacks is added first so that it can be selected. Empty text, as when
        // cboEmpEnd is cleared, is not added and removes the selection instead.
        if (cboEnd->findText(text) < 0 && !text.isEmpty())
            cboEnd->addItem(text);
        cboEnd->setCurrentIndex(cboEnd->findText(text));
    });
    connect(rbGroup, &QRadioButton::toggled, this, [this](bool on) {
        cboGroup->setEnabled(on);
        // Turning the group option on with nothing selected picks the first group, so the download
        // does not start with an empty group name.
        if (on && cboGroup->currentIndex() < 0 && cboGroup->count() > 0)
            cboGroup->setCurrentIndex(0);
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);
}

void TfrmHEDown::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive more than one show event. Loading again would replace the remembered
    // employee and add the group names a second time.
    if (m_shown)
        return;
    m_shown = true;
    TfrmBaseBlank::runCommand([this] { FormShow(); });
}

void TfrmHEDown::FillEnds(QComboBox *start, QComboBox *end)
{
    // Clearing comes first, so a start that is empty or not a date leaves no end from the previous
    // start behind.
    end->clear();
    const QDate day = HayDateFromText(start->currentText());
    if (!day.isValid() || !dmEmpCom || !dmEmpCom->dbsEmp)
        return;
    end->addItems(HayPeriodEnds(*dmEmpCom->dbsEmp, day));
    // The first end is preselected, or nothing if the period start has no ends.
    end->setCurrentIndex(end->count() > 0 ? 0 : -1);
}

HayDates TfrmHEDown::ChosenDates() const
{
    HayDates dates;
    const QStringList names = HayDatePlaceholders();
    // Box i belongs to placeholder i, so the two lists must keep the same order. A box without a
    // valid date adds no entry; where the Dates page is removed, the boxes stay unselected and the
    // result is empty.
    for (int i = 0; i < DateLists.size(); ++i) {
        const QDate day = HayDateFromText(DateLists.at(i)->currentText());
        if (day.isValid())
            dates.insert(names.at(i), day);
    }
    return dates;
}

void TfrmHEDown::FormShow()
{
    // Taken before a download can move the employee query; done() uses it to go back.
    StartStaffNo = KESTRUM_UNITY_ID::currentStaffNo();
    if (dmEmpCom && dmEmpCom->dbsEmp) {
        const QStringList starts = HayPeriodStarts(*dmEmpCom->dbsEmp);
        for (QComboBox *box : {cboStart, cboEmpStart, DateLists.at(0), DateLists.at(2), DateLists.at(4), DateLists.at(6)}) {
            // Signals are held back so that filling six boxes does not look up period ends for
            // each of them.
            const QSignalBlocker quiet(box);
            box->clear();
            box->addItems(starts);
            box->setCurrentIndex(-1);
        }
        // Only the two main periods get a preset start. The starts on the Dates page stay
        // unselected, which leaves those periods out until the user picks them.
        for (QComboBox *box : {cboEmpStart, cboStart}) {
            if (box->count() > 0)
                box->setCurrentIndex(0);
        }
        // Filling the ends directly makes them match the preset starts whichever handlers have
        // run, and empties them when there is no start.
        FillEnds(cboStart, cboEnd);
        FillEnds(cboEmpStart, cboEmpEnd);
        cboGroup->addItems(groups::GroupNames(*dmEmpCom->dbsEmp));
    }
    LoadHayTranslationGrid(*grdTrans, ReadCsvFile(HayFilePath(TranslationFile)));
    // The export begins with a copy of the template, so OK is disabled without it. A missing
    // settings file only brings a message, and Settings is then left unchanged.
    if (!QFileInfo::exists(HayFilePath(TemplateFile))) {
        dialogs::showInformation(QStringLiteral("Ehay employee evaluation template file is missing. Export will not run correctly."));
        cmdOK->setEnabled(false);
    }
    const QString settings = HayFilePath(SettingsFile);
    if (QFileInfo::exists(settings))
        Settings = HaySettingsColumns(ReadCsvFile(settings));
    else
        dialogs::showInformation(QStringLiteral("Export settings file is missing. Export will not run correctly."));
}

void TfrmHEDown::cmdOKClick()
{
    const HayLocation at = ReadHayLocation(HayFilePath(QStringLiteral("HayLoc.ini")), IniSection, true);
    QString fileName = DialogService::instance().getSaveFileName(windowTitle(), QString(), QStringLiteral("Excel files (*.xls);;All files (*)"));
    // Cancelling the file choice returns to the open dialog before the translations are saved.
    if (fileName.isEmpty())
        return;
    // Only a name with no suffix is extended: "staff" becomes "staff.xls", while "staff.v2"
    // already counts as having one.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xls");
    // Saved ahead of the date checks, so edited translations are kept even if one of those checks
    // stops the export.
    WriteCsvFile(HayFilePath(TranslationFile), HayTranslationRows(*grdTrans));
    if (!dmEmpDts || !dmEmpCom || !dmEmpCom->dbsEmp)
        return;
    Query &employees = dmEmpDts->qryEmpDts;
    QList<QStringList> rows;
    // New records are built from the employee query and the settings columns alone, so this branch
    // needs no period.
    if (rbYes->isChecked()) {
        rows = FillFromMaster(employees, Settings);
    } else {
        if (cboStart->currentText().isEmpty() || cboEnd->currentText().isEmpty()) {
            dialogs::showInformation(QStringLiteral("Please select a date."));
            return;
        }
        const QDate from = HayDateFromText(cboStart->currentText());
        const QDate to = HayDateFromText(cboEnd->currentText());
        if (!from.isValid() || !to.isValid()) {
            dialogs::showInformation(QStringLiteral("Invalid date"));
            return;
        }
        HayFillOptions options;
        // Just the employee variant offers this choice; the others keep the default of
        // HayFillOptions.
        if (Variant == HayVariant::EmployeeDownload)
            options.employees = rbCurrent->isChecked() ? HayEmployees::Current : rbGroup->isChecked() ? HayEmployees::Group : HayEmployees::All;
        options.startStaffNo = StartStaffNo;
        options.group = cboGroup->currentText();
        options.translate = chkTranslate->isChecked();
        // Taken from the grid rather than the file, so the pairs used are the ones on screen.
        options.translation = HayTranslationRows(*grdTrans);
        options.dates = ChosenDates();
        rows = FillFromEvaluations(employees, *dmEmpCom->dbsEmp, Settings, from, to, options);
    }
    // An existing workbook of that name is replaced by a fresh copy of the template, when
    // the user agrees; writing into it as it is would mix old rows with new ones.
    if (QFileInfo::exists(fileName)
        && !dialogs::askYesNo(QStringLiteral("%1 already exists. Replace it with a new copy of the template?").arg(fileName)))
        return;
    // The rows are complete by now, so a failed date check or a refused replacement leaves an
    // existing workbook untouched. The copy must come before the writing, which fills that copy.
    CopyHayTemplate(HayFilePath(TemplateFile), fileName);
    WriteHayWorkbook(fileName, rows, at);
    accept();
}

// Accepting and rejecting both end here, so the employee is restored after OK and after Cancel.
// The fill functions are handed the live employee query and may leave it on another row.
void TfrmHEDown::done(int result)
{
    TfrmBaseBlank::runCommand([this] { RestoreHayEmployee(StartStaffNo); });
    QDialog::done(result);
}
