/*
 * Writes weekly HTML sheets for the employees ticked in a list, and can store the same ticks as a
 * group or as a foreman's subordinates. FormShow fills the employee and foreman lists from the
 * open employee dataset and the tweektpl rows. From then on the ticks in lstStaff are the state
 * that the handlers share: the group and subordinate choices set them, the user may alter them,
 * and Save reads them. Two hidden columns carry each employee's template and last-week flag
 * through to the sheet builder.
 */
#include "fSupSht.h"
#include "DBDateEdit.h"

#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "dHelp.h"
#include "logfile.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "uSupSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// Joins staff number and name in a foreman entry, as in "101  -  Ann Lee"; ForemanStaffNo and
// ForemanName split the text on it again, so both sides must use the same string.
const QString kSeparator = QStringLiteral("  -  ");
// The order must match the header labels and the list of texts that FormShow gives each row.
enum Column { colStaff = 0, colName = 1, colTemplate = 2, colLastWeek = 3 };

void say(const QString &text)
{
    DialogService::instance().messageBox(QStringLiteral("Kestrum"), text, DialogService::Information, DialogService::Ok);
}

// Sheets written but not opened (no web browser on the desktop) are named in one box, as the
// pay sheet's are: the Save otherwise seemed to do nothing.
void tellUnopened(const QStringList &files)
{
    // Callers can pass their list without checking it: an empty one shows no box.
    if (files.isEmpty())
        return;
    say(QStringLiteral("The supervisor sheets were written but could not be opened: open them in a web browser.\n%1")
            .arg(files.join(QLatin1Char('\n'))));
}

// Throws when any object that the handlers use later is absent, so they need no null checks of
// their own. Call it inside a try block, because the exception is how a closed database is
// reported.
Database &employeeDb()
{
    if (!dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile || !dmGlobal)
        throw DbError(QStringLiteral("No employee database is open"));
    return *dmEmpCom->dbsEmp;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TfrmSupSht::TfrmSupSht(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSupSht"));
    setWindowTitle(QStringLiteral("Supervisors Sheet"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    cboForeman = widgets::make<QComboBox>(this, "cboForeman");
    dtpBegin = widgets::make<DBDateEdit>(this, "dtpBegin");
    dtpBegin->setCalendarPopup(true);
    dtpBegin->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpBegin->setDate(wallclock::today());
    top->addWidget(widgets::label(this, "lblForeman", QStringLiteral("Foreman")), 0, 0);
    top->addWidget(cboForeman, 0, 1);
    top->addWidget(widgets::label(this, "lblBegin", QStringLiteral("Week Beginning")), 0, 2);
    top->addWidget(dtpBegin, 0, 3);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    lstStaff = widgets::make<QTreeWidget>(this, "lstStaff");
    lstStaff->setHeaderLabels({QStringLiteral("Employee Number"), QStringLiteral("Name"), QStringLiteral("Template"), QStringLiteral("Last Week")});
    // Hidden from the user but still read by appendSheets, which takes the template and the
    // last-week flag from the row's text.
    lstStaff->setColumnHidden(colTemplate, true);
    lstStaff->setColumnHidden(colLastWeek, true);
    lstStaff->setRootIsDecorated(false);
    lstStaff->header()->setSectionResizeMode(colName, QHeaderView::Stretch);
    middle->addWidget(lstStaff, 1);
    auto *select = new QGroupBox(QStringLiteral("Select Employees"), this);
    select->setObjectName(QStringLiteral("grpSelect"));
    auto *selectLayout = new QVBoxLayout(select);
    rbGroup = widgets::make<QRadioButton>(select, "rbGroup", QStringLiteral("Group"));
    cboGroup = widgets::make<QComboBox>(select, "cboGroup");
    rbManSub = widgets::make<QRadioButton>(select, "rbManSub", QStringLiteral("Manager/Suborinates"));
    rdList = widgets::make<QRadioButton>(select, "rdList", QStringLiteral("From List"));
    rdList->setChecked(true);
    selectLayout->addWidget(rbGroup);
    selectLayout->addWidget(cboGroup);
    selectLayout->addWidget(rbManSub);
    selectLayout->addWidget(rdList);
    selectLayout->addStretch();
    middle->addWidget(select);
    layout->addLayout(middle, 1);

    auto *options = new QGridLayout;
    cbxGroup = widgets::checkBox(this, "cbxGroup", QStringLiteral("Create Group from list"));
    edtGroup = widgets::make<QLineEdit>(this, "edtGroup");
    cbxSub = widgets::checkBox(this, "cbxSub", QStringLiteral("Set list as Subordinates( replacing current list)"));
    cbxInd = widgets::checkBox(this, "cbxInd", QStringLiteral("Individual Reports"));
    cbxInd->setChecked(true);
    edtDir = widgets::make<QLineEdit>(this, "edtDir");
    cmdDirectory = widgets::toolButton(this, "cmdDirectory", QStringLiteral("..."));
    options->addWidget(cbxGroup, 0, 0);
    options->addWidget(edtGroup, 0, 1, 1, 2);
    options->addWidget(cbxSub, 1, 0, 1, 3);
    options->addWidget(cbxInd, 2, 0);
    options->addWidget(edtDir, 2, 1);
    options->addWidget(cmdDirectory, 2, 2);
    options->setColumnStretch(1, 1);
    layout->addLayout(options);

    cmdsave = widgets::pushButton(this, "cmdsave", QStringLiteral("&Save"));
    cmdExit = widgets::pushButton(this, "cmdExit", QStringLiteral("&Exit"));
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("&Help"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdsave);
    buttons->addWidget(cmdExit);
    buttons->addWidget(cmdHelp);
    layout->addLayout(buttons);

    connect(cboForeman, &QComboBox::currentIndexChanged, this, [this] { cboForemanChange(); });
    // The clicked signal comes from the user's click alone, so one choice runs rdListClick once.
    // With toggled, both the button going off and the one coming on would run it.
    for (QRadioButton *b : {rbGroup, rbManSub, rdList})
        connect(b, &QRadioButton::clicked, this, [this] { rdListClick(); });
    connect(cboGroup, &QComboBox::currentIndexChanged, this, [this] { rdListClick(); });
    connect(cbxInd, &QCheckBox::clicked, this, [this] { cbxIndClick(); });
    connect(cmdDirectory, &QToolButton::clicked, this, [this] { cmdDirectoryClick(); });
    connect(cmdsave, &QPushButton::clicked, this, [this] { cmdsaveClick(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowFormHelp(1, QStringLiteral("frmSupSht")); });
    resize(760, 560);

    // Usable only while Group is chosen; rdListClick switches it from then on.
    cboGroup->setEnabled(false);
    try {
        // The first name added moves the current index from -1 to 0 and so runs rdListClick, which
        // ticks nobody here because From List is checked.
        cboGroup->addItems(attendance::GroupNames(employeeDb()));
    } catch (const std::exception &e) {
        say(MessageHeading(10) + MessageText(10) + QStringLiteral("\n\r") + QString::fromUtf8(e.what()));
    }
    FormShow();
}

void TfrmSupSht::FormShow()
{
    try {
        Database &db = employeeDb();
        QHash<QString, QPair<QString, QString>> settings;
        // The first row met for a staff number wins: with two rows for 101, the second is skipped.
        // The query sets no order, so which one comes first is up to the database.
        for (const QVariantList &r : db.select(QStringLiteral("select StaffNo, ATemplate, LLastWeek from tweektpl")).rows)
            if (!settings.contains(r.value(0).toString()))
                settings.insert(r.value(0).toString(), {r.value(1).toString(), r.value(2).toString()});
        // The employee list is read row by row without moving it.
        Query &list = dmEmpDts->qryEmpDts;
        if (!list.active())
            return;
        // The loop below runs to recordCount, so the rows are fetched before they are counted.
        list.fetchAllRows();
        const int staffCol = list.fieldByName(QStringLiteral("StaffNo")).index();
        const int foreCol = list.fieldByName(QStringLiteral("Forenames")).index();
        const int surCol = list.fieldByName(QStringLiteral("Surname")).index();
        lstStaff->clear();
        // Adding the first entry makes it current, which would run cboForemanChange, and create
        // that foreman's folder, while the lists are still half filled.
        cboForeman->blockSignals(true);
        cboForeman->clear();
        for (int row = 0; row < list.recordCount(); ++row) {
            const QString staff = list.valueAt(row, staffCol).toString();
            const QString name = list.valueAt(row, foreCol).toString() + QLatin1Char(' ') + list.valueAt(row, surCol).toString();
            // An employee without a settings row gets an empty template and an empty flag, which
            // appendSheets reads as no last week.
            const auto s = settings.value(staff);
            auto *item = new QTreeWidgetItem(lstStaff, {staff, name, s.first, s.second});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(colStaff, Qt::Unchecked);
            cboForeman->addItem(staff + kSeparator + name);
        }
        cboForeman->blockSignals(false);
        lstStaff->resizeColumnToContents(colStaff);
        cboForeman->setCurrentIndex(0);
        // Called directly because index 0 was already made current while the signals were blocked,
        // so setCurrentIndex above sends no change signal.
        cboForemanChange();
    } catch (const std::exception &) {
        // The lists are a convenience when the dialog opens: an error leaves them as they are.
    }
}

QString TfrmSupSht::ForemanStaffNo() const
{
    // Takes the part before the first separator: "101  -  Ann Lee" gives "101". An empty foreman
    // list gives an empty string.
    return cboForeman->currentText().section(kSeparator, 0, 0).trimmed();
}

QString TfrmSupSht::ForemanName() const
{
    // Takes everything after the first separator, so a name that contains the separator itself
    // stays whole.
    return cboForeman->currentText().section(kSeparator, 1);
}

// Sets each row one way or the other, so earlier ticks are replaced rather than added to. The
// comparison is exact, and numbers that have no row are ignored.
void TfrmSupSht::tickOnly(const QStringList &staffNos)
{
    for (int i = 0; i < lstStaff->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lstStaff->topLevelItem(i);
        item->setCheckState(colStaff, staffNos.contains(item->text(colStaff)) ? Qt::Checked : Qt::Unchecked);
    }
}

// Gives the numbers in the order of the list, not in the order they were ticked.
QStringList TfrmSupSht::tickedStaff() const
{
    QStringList out;
    for (int i = 0; i < lstStaff->topLevelItemCount(); ++i)
        if (lstStaff->topLevelItem(i)->checkState(colStaff) == Qt::Checked)
            out << lstStaff->topLevelItem(i)->text(colStaff);
    return out;
}

void TfrmSupSht::cboForemanChange()
{
    // Only the subordinate choice depends on the foreman; a group's ticks or hand-made ones
    // survive a change of foreman.
    if (rbManSub->isChecked())
        rdListClick();
    // Replaces whatever folder was typed or chosen before. The folder is worked out from today's
    // date, not from the week in dtpBegin, and it is created at once, before any Save.
    edtDir->setText(attendance::SheetFolder(GetLocalDataDirectory(), ForemanName(), wallclock::today()));
    QDir().mkpath(edtDir->text());
}

void TfrmSupSht::rdListClick()
{
    cboGroup->setEnabled(rbGroup->isChecked());
    // Setting the index sends currentIndexChanged, which enters this method a second time; that
    // inner run finds index 0 and does not repeat the step.
    if (cboGroup->currentIndex() < 0 && cboGroup->count() > 0)
        cboGroup->setCurrentIndex(0);
    try {
        // From List has no branch, so the present ticks stay. A group can therefore be ticked
        // first and then adjusted by hand. If a lookup throws, tickOnly is not reached and the old
        // ticks remain.
        if (rbManSub->isChecked())
            tickOnly(attendance::SubordinatesOf(employeeDb(), ForemanStaffNo()));
        else if (rbGroup->isChecked())
            tickOnly(attendance::GroupMembers(employeeDb(), cboGroup->currentText()));
    } catch (const std::exception &e) {
        say(QString::fromUtf8(e.what()));
    }
}

void TfrmSupSht::cbxIndClick()
{
    // The folder matters only for individual files, since the combined file asks for its own name
    // on Save.
    edtDir->setEnabled(cbxInd->isChecked());
    cmdDirectory->setEnabled(cbxInd->isChecked());
}

void TfrmSupSht::cmdDirectoryClick()
{
    const QString chosen = DialogService::instance().getExistingDirectory(windowTitle(), edtDir->text());
    // An empty answer means the choice was cancelled, and the folder stays as it was.
    if (!chosen.isEmpty())
        edtDir->setText(chosen);
}

void TfrmSupSht::appendSheets(QStringList &lines, bool, int i)
{
    const QTreeWidgetItem *item = lstStaff->topLevelItem(i);
    // Only the word TRUE counts, in any letter case and with spaces around it ignored: " true " is
    // yes, while "1" and an empty text are no.
    const bool lastWeek = item->text(colLastWeek).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    try {
        const attendance::SheetEmployee e = attendance::LoadSheetEmployee(employeeDb(), dmGlobal->dbsGlobalProd, item->text(colStaff),
                                                                          item->text(colName), item->text(colTemplate), lastWeek,
                                                                          dtpBegin->date());
        // Changes only the row in this list, which a further Save reads; the tweektpl row is not
        // touched here.
        if (lastWeek && !e.lastWeek)
            lstStaff->topLevelItem(i)->setText(colLastWeek, QStringLiteral("False")); // no rows last week: plain from now on
        attendance::AppendEmployeeSheet(lines, e);
    } catch (const std::exception &e) {
        say(QString::fromUtf8(e.what()));
    }
}

void TfrmSupSht::saveSheets()
{
    // Taken once, so the headers and footers of one Save carry the same time, however long the
    // files take.
    const QDateTime now = wallclock::now();
    const QString user = CurrentUserName();
    if (lstStaff->topLevelItemCount() == 0)
        return;
    if (cbxInd->isChecked()) {
        QString folder = edtDir->text();
        // The file name is joined on as plain text, so the folder has to end in a slash: "sheets"
        // becomes "sheets/".
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // The folder may have been typed by hand and not exist yet.
        QDir().mkpath(folder);
        QStringList unopened;
        for (int i = 0; i < lstStaff->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = lstStaff->topLevelItem(i);
            if (item->checkState(colStaff) != Qt::Checked)
                continue;
            QStringList lines = attendance::SheetHeader(user, now);
            appendSheets(lines, true, i);
            lines << attendance::SheetFooter(ForemanName(), user, now);
            const QString file = folder + attendance::SheetFileName(item->text(colName), item->text(colStaff));
            attendance::WriteSheetFile(file, lines);
            // Noted once the write has returned and before the file is opened, so a file that no
            // browser shows is still listed.
            WrittenFiles << file;
            // Collected here so that one box after the loop names them together, instead of one
            // box for each employee.
            if (!OpenWithShell(file))
                unopened << file;
            // Lets the windows repaint between files. User input is held back, so the ticks cannot
            // change and Save cannot be pressed again in the middle of the loop.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        KESTRUM_UNITY_ID::tellUnopened(unopened);
        return;
    }
    const QString file = DialogService::instance().getSaveFileName(windowTitle(), QString(), QStringLiteral("HTML File (*.html);;All Files (*)"));
    if (file.isEmpty())
        return;
    // Adds the ending only where there is none: "week12" becomes "week12.html", while "week12.txt"
    // keeps its name.
    const QString named = QFileInfo(file).suffix().isEmpty() ? file + QStringLiteral(".html") : file;
    QStringList lines = attendance::SheetHeader(user, now);
    for (int i = 0; i < lstStaff->topLevelItemCount(); ++i)
        if (lstStaff->topLevelItem(i)->checkState(colStaff) == Qt::Checked)
            appendSheets(lines, true, i);
    lines << attendance::SheetFooter(ForemanName(), user, now);
    attendance::WriteSheetFile(named, lines);
    WrittenFiles << named;
    if (!OpenWithShell(named))
        KESTRUM_UNITY_ID::tellUnopened({named});
}

// Works in three steps: the group, then the subordinates, then the sheets. An error in either of
// the first two is shown where it happens, and the sheets are still written.
void TfrmSupSht::cmdsaveClick()
{
    WrittenFiles.clear();
    try {
        // Asked for first, so that without an open database the whole Save stops here with a
        // message.
        Database &db = employeeDb();
        if (cbxGroup->isChecked()) {
            if (edtGroup->text().trimmed().isEmpty()) {
                DialogService::instance().messageBox(QStringLiteral("Kestrum"), MessageText(202), DialogService::Information, DialogService::Ok);
                // Only the group is passed over when its name is blank; the steps below still run.
                edtGroup->setFocus();
            } else {
                try {
                    attendance::CreateGroupFromList(db, *dmEmpCom->zqLogFile, edtGroup->text(), tickedStaff());
                    // Reached only when the group was created; clearing the tick keeps the next
                    // Save from creating it again. After an error the name and the tick stay for
                    // another try.
                    edtGroup->clear();
                    cbxGroup->setChecked(false);
                } catch (const std::exception &e) {
                    say(MessageHeading(203) + MessageText(203) + QStringLiteral("\n\r") + QString::fromUtf8(e.what()));
                    edtGroup->setFocus();
                }
            }
        }
        if (cbxSub->isChecked()) {
            try {
                attendance::SaveSubordinateList(db, *dmEmpCom->zqLogFile, ForemanStaffNo(), tickedStaff());
            } catch (const std::exception &e) {
                say(QString::fromUtf8(e.what()));
            }
            // Cleared after success and error alike, so a later Save replaces the foreman's list
            // only if the box is ticked again.
            cbxSub->setChecked(false);
        }
        saveSheets();
    } catch (const std::exception &e) {
        say(QString::fromUtf8(e.what()));
    }
}
