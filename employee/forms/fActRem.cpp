/*
 * Shows reminder definitions in one grid and the reminders of the selected definition in another,
 * and scans for the reminders of a day. Definitions are read and saved through m_vezoza, reminders
 * through m_employee, and a hidden key column in each grid links a row to its record. Changes go
 * to the database first and to the grid after it, through small dialogs whose values count only
 * after OK. The scan window also serves the check registered here for the main window.
 */
#include "fActRem.h"

#include "Aliases.h"
#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "Common.h"
#include "forms/fMainForm.h"
#include "forms/Progress.h"
#include "forms/fPrint.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// setItem() takes ownership of the new item and deletes the one it replaces, so a cell may be set
// again at will. Rows are filled by number, which relies on sorting staying off; a sorted grid
// could move a half-filled row.
void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    grid->setItem(row, column, new QTableWidgetItem(text));
}

// The "Checking Reminders" window of a scan: shown once the first employee is looked at, its
// bar over every employee of every definition, its line naming the definition and employee.
class ScanWindow
{
public:
    explicit ScanWindow(QWidget *owner) : m_owner(owner) {}
    // The returned callback holds a pointer to this object, so the ScanWindow has to live until
    // the scan that uses it has returned.
    ReminderScanProgress progress()
    {
        return [this](const QString &definition, const QString &staffNo, int position, int count) {
            // The bar's maximum comes from the first call alone, so later calls have to count
            // towards the same total: with a count of 200, position 50 stands at a quarter of the
            // bar.
            if (!m_window) {
                m_window = std::make_unique<TfrmProgress>(m_owner);
                m_window->setWindowTitle(QStringLiteral("Checking Reminders"));
                m_window->Meter->setMaximum(count);
                m_window->show();
            }
            m_window->Meter->setValue(position);
            m_window->lblCaption->setText(definition + QStringLiteral(" - ") + staffNo);
            // The scan blocks the event loop, so the window is repainted here. User input is held
            // back, or a click could start another command in the middle of the scan.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

private:
    QWidget *m_owner;
    std::unique_ptr<TfrmProgress> m_window;
};

} } // namespace KESTRUM_UNITY_ID

TfrmActRem::TfrmActRem(Database &employee, Database &vezoza, TLogFile &log, const QSet<QString> &visible,
                       QWidget *parent)
    : TfrmBaseBlank(parent), m_employee(employee), m_vezoza(vezoza), m_log(log), m_visible(visible)
{
    setObjectName(QStringLiteral("frmActRem"));
    setWindowTitle(QStringLiteral("Anniversary Reminders"));
    grdRem = widgets::readOnlyTable(this, "grdRem", {QStringLiteral("Reminder"), QStringLiteral("New"), QStringLiteral("Ikey")});
    // Other methods address these columns by number: 0 is the staff number, 4 the status, 5 the
    // notes and 6 the key. Moving or inserting a column means changing those numbers in the cmd
    // methods and in ShowReminderDetails as well.
    grdDetail = widgets::readOnlyTable(this, "grdDetail",
                                       {QStringLiteral("Emp. Num"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                                        QStringLiteral("Date"), QStringLiteral("Status"), QStringLiteral("Details"),
                                        QStringLiteral("ikey")});
    // Whole rows are chosen one at a time; the last column holds the key.
    for (QTableWidget *grid : {grdRem, grdDetail}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->hide();
        grid->setColumnHidden(grid->columnCount() - 1, true);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
    // Every column is as wide as its contents; the name and the notes take the rest of the
    // width, and notes longer than that wrap, so that the screen reads whole at its opening
    // size as well as maximised.
    grdRem->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdDetail->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    grdDetail->setWordWrap(true);
    grdDetail->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    btnCheck = widgets::pushButton(this, "btnCheck", QStringLiteral("Check Reminders"));
    btnAdd = widgets::pushButton(this, "btnAdd", QStringLiteral("Add"));
    btnEdit = widgets::pushButton(this, "btnEdit", QStringLiteral("Edit"));
    btnDelete = widgets::pushButton(this, "btnDelete", QStringLiteral("Delete"));
    btnStatus = widgets::pushButton(this, "btnStatus", QStringLiteral("Update Status"));
    btnDetails = widgets::pushButton(this, "btnDetails", QStringLiteral("Edit Details"));
    btnExcel = widgets::pushButton(this, "btnExcel", QStringLiteral("Excel"));
    btnExit = widgets::pushButton(this, "btnExit", QStringLiteral("Exit"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnCheck);
    buttons->addWidget(btnStatus);
    buttons->addWidget(btnDetails);
    buttons->addWidget(btnExcel);
    buttons->addStretch();
    buttons->addWidget(btnExit);
    auto *grids = new QHBoxLayout;
    grids->addWidget(grdRem, 1);
    grids->addWidget(grdDetail, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grids);
    layout->addLayout(buttons);
    resize(960, 540); // within a 1024x768 screen

    // One row per definition in name order, "0" new.
    const QList<AnnDefinition> definitions = ReadAnnDefinitions(m_vezoza);
    grdRem->setRowCount(int(definitions.size()));
    for (int row = 0; row < definitions.size(); ++row) {
        KESTRUM_UNITY_ID::setCell(grdRem, row, 0, definitions[row].name);
        KESTRUM_UNITY_ID::setCell(grdRem, row, 1, QStringLiteral("0"));
        KESTRUM_UNITY_ID::setCell(grdRem, row, 2, QString::number(definitions[row].key));
    }

    connect(grdRem, &QTableWidget::currentCellChanged, this, [this] {
        runCommand([this] { ShowReminderDetails(SelectedDefinition()); });
    });
    connect(btnCheck, &QPushButton::clicked, this, [this] {
        runCommand([this] {
            ScanRemindersForDate(wallclock::today());
            ShowReminderDetails(SelectedDefinition());
        });
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { runCommand([this] { cmdAddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { runCommand([this] { cmdEditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { runCommand([this] { cmdDeleteClick(); }); });
    connect(btnStatus, &QPushButton::clicked, this, [this] { runCommand([this] { cmdStatusClick(); }); });
    connect(btnDetails, &QPushButton::clicked, this, [this] { runCommand([this] { cmdDetailsClick(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { runCommand([this] { cmdExcelClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    createForm();
}

void TfrmActRem::cmdExcelClick()
{
    TfrmPrint::ExportGrid(grdDetail, this, objectName());
}

void TfrmActRem::cmdAddClick()
{
    grdDetail->setRowCount(0);
    AnnDefinition definition;
    definition.days = 1;
    TfrmAddRem dialog(MasterDateFields(m_vezoza), definition, QString(), this);
    if (dialog.showModal() != TfrmBasDialog::mrOk)
        return;
    const AnnDefinition saved = dialog.Definition();
    const int key = SaveAnnDefinition(m_vezoza, saved, dialog.DateCaption(), m_log);
    // The new row goes to the end, whatever its name, since the name order is made only when the
    // screen is built.
    const int row = grdRem->rowCount();
    grdRem->setRowCount(row + 1);
    KESTRUM_UNITY_ID::setCell(grdRem, row, 0, saved.name);
    KESTRUM_UNITY_ID::setCell(grdRem, row, 1, QStringLiteral("0"));
    KESTRUM_UNITY_ID::setCell(grdRem, row, 2, QString::number(key));
}

void TfrmActRem::cmdEditClick()
{
    const int row = grdRem->currentRow();
    const int key = SelectedDefinition();
    if (row < 0 || key == 0)
        return;
    // The grid holds only the name, count and key, so the full definition is read back from the
    // database by its key.
    AnnDefinition definition;
    for (const AnnDefinition &d : ReadAnnDefinitions(m_vezoza))
        if (d.key == key)
            definition = d;
    const QString caption = m_vezoza.scalar(QStringLiteral("SELECT ADateCaption FROM AnnReminders WHERE IKey = :k"),
                                            {{QStringLiteral("k"), key}})
                                .toString();
    TfrmAddRem dialog(MasterDateFields(m_vezoza), definition, caption, this);
    if (dialog.showModal() != TfrmBasDialog::mrOk)
        return;
    const AnnDefinition saved = dialog.Definition();
    KESTRUM_UNITY_ID::setCell(grdRem, row, 0, saved.name);
    // The counts and the list below look reminders up by this key, so it is taken from what the
    // save returns. The save has to come first because the scan reads the definitions from the
    // database.
    KESTRUM_UNITY_ID::setCell(grdRem, row, 2, QString::number(SaveAnnDefinition(m_vezoza, saved, dialog.DateCaption(), m_log)));
    ScanRemindersForDate(wallclock::today());
    ShowReminderDetails(SelectedDefinition());
}

void TfrmActRem::cmdDeleteClick()
{
    const int row = grdRem->currentRow();
    const int key = SelectedDefinition();
    if (row < 0 || key == 0 || !dialogs::askYesNo(QStringLiteral("Are you sure?")))
        return;
    DeleteAnnDefinition(m_vezoza, key, m_log);
    grdRem->removeRow(row);
    // Removing the row can leave another one current, so the selection is read afresh instead of
    // using the deleted key. With no row left the key is 0 and the list is emptied.
    ShowReminderDetails(SelectedDefinition());
}

void TfrmActRem::cmdStatusClick()
{
    const int row = grdDetail->currentRow();
    if (row < 0 || !grdDetail->item(row, 6))
        return;
    TfrmRemStatus dialog(ReminderStatusChoices(ExtraReminderStatuses()), grdDetail->item(row, 4)->text(), this);
    if (dialog.showModal() != TfrmBasDialog::mrOk)
        return;
    const QString status = dialog.cboStatus->currentText();
    UpdateReminderRow(m_employee, grdDetail->item(row, 0)->text(), grdDetail->item(row, 6)->text().toInt(), QStringLiteral("AStatus"),
                      status, m_log);
    // The cell is changed in place, without reading the list again, so the row stays listed
    // whatever its new status. The counts are read again because the status may have changed to or
    // from new.
    KESTRUM_UNITY_ID::setCell(grdDetail, row, 4, status);
    RefreshNewCounts();
}

void TfrmActRem::cmdDetailsClick()
{
    const int row = grdDetail->currentRow();
    if (row < 0 || !grdDetail->item(row, 6))
        return;
    TfrmRemDetail dialog(grdDetail->item(row, 5)->text(), this);
    if (dialog.showModal() != TfrmBasDialog::mrOk)
        return;
    const QString notes = dialog.memDetails->toPlainText();
    UpdateReminderRow(m_employee, grdDetail->item(row, 0)->text(), grdDetail->item(row, 6)->text().toInt(), QStringLiteral("MNotes"),
                      notes, m_log);
    KESTRUM_UNITY_ID::setCell(grdDetail, row, 5, notes);
}

TfrmAddRem::TfrmAddRem(const QList<QPair<QString, QString>> &dateFields, const AnnDefinition &definition, const QString &dateCaption,
                       QWidget *parent)
    : TfrmBasDialog(parent), m_dateFields(dateFields), m_definition(definition)
{
    setObjectName(QStringLiteral("frmAddRem"));
    setWindowTitle(QStringLiteral("Anniversary Reminder Setup"));
    auto *form = new QFormLayout(ClientArea);
    edtName = new QLineEdit(definition.name, ClientArea);
    edtName->setObjectName(QStringLiteral("edtName"));
    cboDateField = new QComboBox(ClientArea);
    cboDateField->setObjectName(QStringLiteral("cboDateField"));
    for (const auto &field : dateFields)
        cboDateField->addItem(field.first);
    // findText() gives -1 for a caption that is not in the list, and index -1 shows the combo
    // empty. A definition whose stored caption is not among the date fields so opens with none
    // chosen.
    cboDateField->setCurrentIndex(cboDateField->findText(dateCaption));
    cboType = new QComboBox(ClientArea);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItems({QStringLiteral("Anniversary"), QStringLiteral("Once Off")});
    cboType->setCurrentIndex(cboType->findText(definition.type));
    spnDays = new QSpinBox(ClientArea);
    spnDays->setObjectName(QStringLiteral("spnDays"));
    // The spin boxes clamp what they are given: a stored 400 days would show as 365, and 365 is
    // what Definition() would hand back.
    spnDays->setRange(0, 365);
    spnDays->setValue(definition.days);
    lblYears = new QLabel(QStringLiteral("Year to Remind"), ClientArea);
    spnYears = new QSpinBox(ClientArea);
    spnYears->setObjectName(QStringLiteral("spnYears"));
    spnYears->setRange(0, 100);
    spnYears->setValue(definition.years);
    memNotes = new QPlainTextEdit(definition.notes, ClientArea);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    memNotes->setMinimumSize(380, 90);
    lblVariables = new QLabel(QStringLiteral("%Year% - Number of years since the %AnnDate%\n"
                                             "%Date% - The anniversary date of %AnnDate% in the current year\n"
                                             "%AnnDate% - The date that this anniversary reminder is based on\n"
                                             "%EMP% - The name of the employee\n"
                                             "For example: %EMP% has a birthday on the %AnnDate% and will be %Year% years old"),
                              ClientArea);
    lblVariables->setObjectName(QStringLiteral("lblVariables"));
    form->addRow(QStringLiteral("Name"), edtName);
    form->addRow(QStringLiteral("Date Field"), cboDateField);
    form->addRow(QStringLiteral("Type"), cboType);
    form->addRow(QStringLiteral("Days Before"), spnDays);
    form->addRow(lblYears, spnYears);
    form->addRow(QStringLiteral("Notes"), memNotes);
    form->addRow(lblVariables);
    // The year is shown only for a Once Off reminder. The hidden box keeps its value, which
    // Definition() still returns.
    const auto showYears = [this] {
        const bool onceOff = cboType->currentText() == QLatin1String("Once Off");
        lblYears->setVisible(onceOff);
        spnYears->setVisible(onceOff);
    };
    connect(cboType, &QComboBox::currentTextChanged, this, showYears);
    // The type was set before the signal was connected, so the first state has to be set by hand.
    showYears();
    createForm();
}

QString TfrmAddRem::DateCaption() const
{
    return cboDateField->currentText();
}

AnnDefinition TfrmAddRem::Definition() const
{
    // Starting from the definition passed in keeps the fields that the dialog does not show, its
    // key among them, so that an edit does not lose track of its record.
    AnnDefinition d = m_definition;
    d.name = edtName->text().trimmed();
    d.type = cboType->currentText();
    d.days = spnDays->value();
    d.years = spnYears->value();
    d.notes = memNotes->toPlainText();
    d.dateField.clear();
    // The combo shows the first half of each pair and the definition keeps the second: for a pair
    // of "Born" and "DBirth", choosing Born stores DBirth. With nothing chosen, dateField stays
    // cleared and does not fall back to its earlier value.
    for (const auto &field : m_dateFields)
        if (field.first == cboDateField->currentText())
            d.dateField = field.second;
    return d;
}

void TfrmAddRem::cmdokClick()
{
    // The check works on the same Definition() that the opener reads after OK, so a name of spaces
    // only is trimmed to nothing and counts as empty. A refused definition leaves the dialog open
    // with what was typed.
    const AnnDefinition d = Definition();
    const QString problem = AnnDefinitionProblem(d);
    if (!problem.isEmpty()) {
        dialogs::showMessage(problem);
        if (d.name.isEmpty())
            edtName->setFocus();
        else if (d.type.isEmpty())
            cboType->setFocus();
        else
            cboDateField->setFocus();
        return;
    }
    TfrmBasDialog::cmdokClick();
}

TfrmRemStatus::TfrmRemStatus(const QStringList &choices, const QString &current, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmRemStatus"));
    setWindowTitle(QStringLiteral("Update Status"));
    auto *layout = new QFormLayout(ClientArea);
    cboStatus = new QComboBox(ClientArea);
    cboStatus->setObjectName(QStringLiteral("cboStatus"));
    cboStatus->addItems(choices);
    // On a combo that cannot be typed in, setCurrentText() only selects a matching entry. A status
    // that is not among the choices leaves the first one shown, and OK then returns that one.
    cboStatus->setCurrentText(current);
    cboStatus->setMinimumWidth(220);
    layout->addRow(new QLabel(QStringLiteral("Status"), ClientArea), cboStatus);
    createForm();
    resize(360, sizeHint().height()); // a one-line question
}

TfrmRemDetail::TfrmRemDetail(const QString &notes, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmRemDetail"));
    setWindowTitle(QStringLiteral("Details"));
    auto *layout = new QVBoxLayout(ClientArea);
    memDetails = new QPlainTextEdit(ClientArea);
    memDetails->setObjectName(QStringLiteral("memDetails"));
    memDetails->setPlainText(notes);
    memDetails->setMinimumSize(360, 160);
    layout->addWidget(memDetails);
    createForm();
    resize(sizeHint());
}

void TfrmActRem::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    RefreshNewCounts();
    // Selecting the first row already lists its reminders through currentCellChanged. The call
    // after it covers a row that was current before, and a grid without rows, where the list is
    // cleared.
    if (grdRem->rowCount() > 0 && grdRem->currentRow() < 0)
        grdRem->setCurrentCell(0, 0);
    ShowReminderDetails(SelectedDefinition());
}

void TfrmActRem::ScanRemindersForDate(const QDate &day)
{
    {
        // The inner block ends the wait cursor and closes the progress window before the counts
        // are refreshed, also when the scan throws.
        WaitCursor wait;
        KESTRUM_UNITY_ID::ScanWindow window(this);
        // The definitions are read here, not taken from the grid, so one just saved takes part.
        ScanAnniversaryReminders(m_employee, ReadAnnDefinitions(m_vezoza), day, day, m_log, window.progress());
    }
    RefreshNewCounts();
}

void TfrmActRem::RefreshNewCounts()
{
    // value() gives 0 for a key that the map lacks: with counts of 3 for key 7 alone, the rows of
    // keys 7 and 9 show 3 and 0. Every row needs its key cell before this runs, since that cell is
    // read without a test for null.
    const QMap<int, int> counts = CountNewReminders(m_employee, m_visible);
    for (int row = 0; row < grdRem->rowCount(); ++row)
        KESTRUM_UNITY_ID::setCell(grdRem, row, 1, QString::number(counts.value(grdRem->item(row, 2)->text().toInt())));
}

int TfrmActRem::ShowReminderDetails(int definitionKey)
{
    grdDetail->setRowCount(0);
    if (definitionKey == 0)
        return 0;
    const QList<ReminderDetail> details = ReadReminderDetails(m_employee, definitionKey, m_visible);
    grdDetail->setRowCount(int(details.size()));
    int fresh = 0;
    for (int row = 0; row < details.size(); ++row) {
        const ReminderDetail &d = details[row];
        KESTRUM_UNITY_ID::setCell(grdDetail, row, 0, d.staffNo);
        KESTRUM_UNITY_ID::setCell(grdDetail, row, 1, d.forenames);
        KESTRUM_UNITY_ID::setCell(grdDetail, row, 2, d.surname);
        KESTRUM_UNITY_ID::setCell(grdDetail, row, 3, d.event.toString(QStringLiteral("dd/MM/yyyy")));
        KESTRUM_UNITY_ID::setCell(grdDetail, row, 4, d.status);
        KESTRUM_UNITY_ID::setCell(grdDetail, row, 5, d.notes);
        KESTRUM_UNITY_ID::setCell(grdDetail, row, 6, QString::number(d.key));
        // Case is ignored, so rows of New, Done and NEW give 2.
        if (d.status.compare(QStringLiteral("NEW"), Qt::CaseInsensitive) == 0)
            ++fresh;
    }
    return fresh;
}

int TfrmActRem::SelectedDefinition() const
{
    // 0 stands for no selection, so callers can test one value. It is returned when no row is
    // current and when the row has no key cell yet.
    const int row = grdRem->currentRow();
    if (row < 0 || !grdRem->item(row, 2))
        return 0;
    return grdRem->item(row, 2)->text().toInt();
}

QSet<QString> StaffVisibleToCurrentUser()
{
    // Each test guards the next, from the data module to its open connection. Without a connection
    // the set is empty.
    if (!dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->dbsEmp->connected())
        return {};
    return StaffVisibleToUser(*dmEmpCom->dbsEmp);
}

void RegisterAnniversaryReminders()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    TfrmMainForm::RegisterCommand(QStringLiteral("CheckAnniversaryReminders"), [](TfrmMainForm &form) {
        // dmEmpCom is tested when the command runs, not when it is registered, so registration may
        // come before a database is open.
        if (!dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
            return;
        int count = 0;
        {
            // The block closes the scan window and restores the cursor before the message box
            // appears. StaffVisibleToCurrentUser is passed as a function, so calling it is left to
            // the check.
            WaitCursor wait;
            KESTRUM_UNITY_ID::ScanWindow window(&form);
            count = RunAnniversaryStartCheck(*dmEmpCom->dbsEmp, RequireSystemDatabase(aliases::VezozaVU()),
                                             *dmEmpCom->zqLogFile, ReadCurrentDatabaseLocation(), CurrentUser,
                                             StaffVisibleToCurrentUser, wallclock::today(), window.progress());
        }
        if (count > 0)
            dialogs::showMessage(QStringLiteral("You have ") + QString::number(count) + QStringLiteral(" New Anniversary reminder(s)"));
    });
    TfrmMainForm::RegisterCommand(QStringLiteral("AnniversaryReminders1"), [](TfrmMainForm &) {
        if (!dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
            return;
        TfrmActRem form(*dmEmpCom->dbsEmp, RequireSystemDatabase(aliases::VezozaVU()), *dmEmpCom->zqLogFile,
                        StaffVisibleToCurrentUser());
        form.showModal();
    });
}
