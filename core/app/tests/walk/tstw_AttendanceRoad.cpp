// Time and attendance and job evaluation on a new site, walked through the running program:
// the overtime scheme typed on its screen, a day worked past the template and its overtime,
// the payroll week set and signed off by the administrator from the export itself, the export
// file, and a Hay evaluation workbook downloaded from the templates the site was given.
#include "UnityId.h"

#include "WalkRoad.h"

#include "DBComboBox.h"
#include "DBEdit.h"
#include "DbTestEnv.h"
#include "ExcelApplication.h"
#include "ModalWindows.h"
#include "Query.h"
#include "Workbook.h"
#include "d_EmpDts.h"
#include "forms/MerovelNav.h"
#include "forms/fAbsDialogs.h"
#include "forms/fCmpWork.h"
#include "forms/fCodePickers.h"
#include "forms/fCodes.h"
#include "forms/fEdtPerson.h"
#include "forms/fEmpDay.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpHEval.h"
#include "forms/fHEDown.h"
#include "forms/fOvertime.h"
#include "forms/fPayrollWeek.h"
#include "forms/fPreferences.h"
#include "forms/fWizTemp.h"
#include "uPayExport.h"
#include "uSettings.h"
#include "uShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

namespace { namespace KESTRUM_UNITY_ID {

using walk::current;
using walk::emp;
using walk::hr;
using walk::menuItem;
using walk::openedChild;

// The week worked: Monday 1 December 2025 to Sunday 7 December, payroll week 48.
const QDate WeekStart(2025, 12, 1);

class AttendanceRoad : public walk::WalkRoad
{
protected:
    void SetUp() override
    {
        WalkRoad::SetUp();
        // The files the program writes on the system drive (the export).
        qputenv("KESTRUM_SYSTEM_DRIVE", testenv::newDir(QStringLiteral("drive")).toUtf8());
        SetShellOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        office::SetDocumentOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpener({});
        office::SetDocumentOpener({});
        WalkRoad::TearDown();
    }
    QStringList opened;
};

// Runs an item of the Company bar as a click does.
void barItem(TfrmMainForm &form, const QString &text)
{
    TNavItemList *list = form.NavigationBar()->groupList(form.NavigationBar()->groupOfList(QStringLiteral("olbbtnlstCompany")));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->navigationItemCount(); ++i) {
        if (list->navigationItemText(i) == text) {
            list->clickItem(i);
            QApplication::processEvents();
            return;
        }
    }
    FAIL() << text.toStdString() << " is not on the Company bar";
}

void addCode(TfrmBaseCompany *page, const QString &code)
{
    testsupport::whenModal([code](QWidget *w) {
        auto *name = qobject_cast<TfrmName *>(w);
        ASSERT_NE(name, nullptr) << w->metaObject()->className();
        QTest::keyClicks(name->Edit1, code);
        name->cmdOK->click();
    });
    page->cmdAdd->click();
}

// The company, its holiday scheme and one employee of the Sales department.
void companyAndEmployee(TfrmMainForm &form)
{
    auto *info = walk::setUpCompany(form, QStringLiteral("O'Hara Engineering"));
    ASSERT_NE(info, nullptr);
    info->parentWidget()->close();
    auto *scheme = walk::addStandardHolidayScheme(form);
    ASSERT_NE(scheme, nullptr);
    scheme->parentWidget()->close();
    TfrmEmpDts *f = walk::employeeDetails(form);
    ASSERT_NE(f, nullptr);
    walk::addEmployee(*f, {{"StaffNo", "1001"},
                           {"Surname", "Murphy"},
                           {"Forenames", "Pat"},
                           {"KnownAs", "PatM"},
                           {"Department", "Sales"},
                           {"JobTitle", "Fitter"},
                           {"DateofJoin", QDate(2020, 1, 6)}});
}

// The bar manager shows the time-and-attendance items of the Company bar; after the restart
// the bar offers them.
void itemsOnTheBar(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    const QStringList items{QStringLiteral("Work Templates"), QStringLiteral("Employee Week"), QStringLiteral("Pay Codes"),
                            QStringLiteral("Cost Centres"), QStringLiteral("Payroll Export")};
    bool edited = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !TfrmMainForm::IsToolbarManagerWindow(w) || edited)
                continue;
            edited = true;
            auto *bars = w->findChild<QListWidget *>(QStringLiteral("lstToolBars"));
            auto *buttons = w->findChild<QTreeWidget *>(QStringLiteral("lstComponents"));
            auto *visible = w->findChild<QPushButton *>(QStringLiteral("btnVisible"));
            auto *close = w->findChild<QPushButton *>(QStringLiteral("btnClose"));
            if (!bars || !buttons || !visible || !close) {
                ADD_FAILURE() << "the manager's controls";
                return;
            }
            const QList<QListWidgetItem *> company = bars->findItems(QStringLiteral("Company"), Qt::MatchExactly);
            if (company.size() == 1)
                bars->setCurrentItem(company.first());
            for (const QString &text : items) {
                const QList<QTreeWidgetItem *> item = buttons->findItems(text, Qt::MatchExactly, 0);
                if (item.size() != 1) {
                    ADD_FAILURE() << text.toStdString() << " in the manager's list of the Company bar";
                    continue;
                }
                buttons->setCurrentItem(item.first());
                item.first()->setSelected(true);
                visible->click();
            }
            close->click();
        }
    });
    user.start();
    form.RunMenuItem(menuItem(form, "mnuToolBarManagement"));
    user.stop();
    ASSERT_TRUE(edited);
    dialogs.clear(); // "Please restart for changes to take effect."
    form.BuildNavigationBars();
}

// The basic pay code, the default, and the Sales cost centre, typed on their screens; then the
// administrator sets the payroll week on Cost Centres: Sales, from 1 December, week 48, not
// signed off yet.
void codesAndPayrollWeek(TfrmMainForm &form)
{
    barItem(form, QStringLiteral("Pay Codes"));
    auto *pay = openedChild<TfrmPayCodes>(form);
    ASSERT_NE(pay, nullptr) << "Pay Codes";
    addCode(pay, QStringLiteral("BAS"));
    ASSERT_TRUE(pay->edtDescription->enterText(QStringLiteral("Fitter")));
    pay->chkDefault->click();
    pay->cmdSave->click();
    pay->parentWidget()->close();

    barItem(form, QStringLiteral("Cost Centres"));
    auto *areas = openedChild<TfrmAreaCodes>(form);
    ASSERT_NE(areas, nullptr) << "Cost Centres";
    addCode(areas, QStringLiteral("3"));
    ASSERT_TRUE(areas->edtDescription->enterText(QStringLiteral("Sales")));
    areas->cmdSave->click();
    bool shown = false;
    testsupport::whenModal([&shown](QWidget *w) {
        auto *d = qobject_cast<TfrmPayrollWeek *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        shown = true;
        EXPECT_EQ(d->cboArea->findText(QStringLiteral("Sales")), 0);
        d->cboArea->setCurrentIndex(0);
        d->dtpWeek->setDate(WeekStart);
        d->spnWeekNo->setValue(48);
        d->dtpDoubleWeek->setDate(WeekStart);
        EXPECT_FALSE(d->chkSignedOff->isChecked());
        walk::shot(d, "payroll-week");
        d->cmdOK->click();
    });
    areas->cmdPayrollWeek->click();
    EXPECT_TRUE(shown);
    areas->parentWidget()->close();
    EXPECT_EQ(GetCurrentArea(), QStringLiteral("Sales"));
    EXPECT_FALSE(IsAreaSignedOff(QStringLiteral("Sales")));
}

// "Overtime Schemes" from the Work Template page: "Day Hours", the scheme an employee's
// settings name by default, by the day, two hours in band 1 (OT1), up to four in band 2 (OT2).
void overtimeScheme(TfrmMainForm &form)
{
    barItem(form, QStringLiteral("Work Templates"));
    auto *page = openedChild<TfrmCmpWork>(form);
    ASSERT_NE(page, nullptr) << "Work Template";
    page->cmdOvertime->click();
    QApplication::processEvents();
    auto *schemes = openedChild<TfrmOvertime>(form);
    ASSERT_NE(schemes, nullptr) << "Overtime Schemes";
    addCode(schemes, QStringLiteral("Day Hours"));
    ASSERT_EQ(dmGlobal->qryOverTme.state(), dsInsert);
    for (const auto &[edit, text] : {std::pair{schemes->edtBand1, "2"}, std::pair{schemes->edtBand2, "4"},
                                     std::pair{schemes->edtPay1, "OT1"}, std::pair{schemes->edtPay2, "OT2"},
                                     std::pair{schemes->edtPay3, "OT3"}, std::pair{schemes->edtPayMorning, "MOR"}})
        ASSERT_TRUE(edit->enterText(QLatin1String(text)));
    schemes->cmdSave->click();
    EXPECT_NE(dmGlobal->qryOverTme.state(), dsInsert);
    schemes->parentWidget()->close();
    EXPECT_EQ(dmGlobal->dbsGlobalProd.scalar(QStringLiteral("select APAYOT2 from toverTme where ASCHEME = 'Day Hours'")).toString(),
              QStringLiteral("OT2"));
}

// The template wizard: "Day", one week from 1 December, 09:00 for 8 hours with a lunch,
// Monday to Friday; then 1001 is given its cycle on "Assign Employee Templates".
void templateAndEmployee(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    barItem(form, QStringLiteral("Work Templates"));
    auto *page = openedChild<TfrmCmpWork>(form);
    ASSERT_NE(page, nullptr);
    bool finished = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmWizTemp *>(w);
        ASSERT_NE(wizard, nullptr) << w->metaObject()->className();
        wizard->edtName->setText(QStringLiteral("Day"));
        wizard->dtpStart->setDate(WeekStart);
        wizard->cmdNext->click();
        wizard->cmdNext->click();
        wizard->cmdNext->click();
        finished = true;
    });
    page->cmdWizard->click();
    ASSERT_TRUE(finished);
    dialogs.clear(); // "Cycle Template Day has now been Created"
    page->parentWidget()->close();

    current("1001");
    dialogs.enqueue(DialogService::Yes); // overwrite the current week
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdtPerson *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        const int at = d->cboTemplate->findText(QStringLiteral("Day"));
        ASSERT_GE(at, 0);
        d->cboTemplate->setCurrentIndex(at);
        emit d->cboTemplate->activated(at);
        d->cmdOK->click();
    });
    form.RunMenuItem(menuItem(form, "mnuEmpTemp"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs.clear(); // the question and "The current Template has now been overwritten ..."
    EXPECT_EQ(emp().scalar(QStringLiteral("select AOvertime from tweektpl where StaffNo = '1001'")).toString(), QStringLiteral("Day Hours"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from ttplWeek where StaffNo = '1001'")).toInt(), 7);
}

// Monday on "Employee Week": Day Details adds the two hours worked after the planned day's end
// at 17:30; the day is recalculated, and its row carries them as band 1 overtime.
void overtimeFigure(TfrmMainForm &form)
{
    bool opened = false;
    QStringList listed;
    walk::whenModalIs<TfrmSelectdates>([&](TfrmSelectdates *dates) {
        dates->dtpStartdate->setDate(WeekStart);
        walk::whenModalIs<TfrmEmpDay>([&](TfrmEmpDay *details) {
            opened = true;
            walk::whenModalIs<TfrmEdtDay>([](TfrmEdtDay *edit) {
                edit->dtpStart->setTime(QTime(17, 30));
                edit->dtpEnd->setTime(QTime(19, 30));
                edit->edtEvent->setText(QStringLiteral("Work"));
                if (!edit->chkBreakIncluded->isHidden())
                    edit->chkBreakIncluded->setChecked(false);
                edit->cmdOK->click();
            });
            details->cmdAddAtEnd->click();
            for (int r = 0; r < details->lstDay->topLevelItemCount(); ++r)
                listed << details->lstDay->topLevelItem(r)->text(0) + QLatin1Char('-') + details->lstDay->topLevelItem(r)->text(1);
            details->cmdExit->click();
        });
        dates->cmdOK->click();
    });
    barItem(form, QStringLiteral("Employee Week"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(opened);
    EXPECT_EQ(listed.last(), QStringLiteral("17:30-19:30")) << listed.join(QLatin1Char(',')).toStdString();
    const ResultSet monday = emp().select(QStringLiteral("select IActualHours, IHours, NOT1, NOT2 from ttplWeek where StaffNo = '1001' "
                                                         "and DDayOfWeek = :d"),
                                          {{QStringLiteral("d"), QDateTime(WeekStart, QTime(0, 0))}});
    ASSERT_EQ(monday.rows.size(), 1);
    EXPECT_EQ(monday.rows[0].value(0).toInt(), 600);   // 8 planned hours and 2 more
    EXPECT_EQ(monday.rows[0].value(1).toInt(), 480);   // basic
    EXPECT_DOUBLE_EQ(monday.rows[0].value(2).toDouble(), 120); // band 1
    EXPECT_DOUBLE_EQ(monday.rows[0].value(3).toDouble(), 0);
}

// "Payroll Export" finds the week not signed off; the administrator signs it off there, and
// the export writes its file and says where.
void payrollExport(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    QFile::remove(attendance::ExportFileName());
    dialogs.enqueue(DialogService::Yes);
    bool shown = false;
    testsupport::whenModal([&shown](QWidget *w) {
        auto *d = qobject_cast<TfrmPayrollWeek *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        shown = true;
        EXPECT_EQ(d->cboArea->currentText(), QStringLiteral("Sales"));
        EXPECT_EQ(d->dtpWeek->date(), WeekStart);
        EXPECT_EQ(d->spnWeekNo->value(), 48);
        d->chkSignedOff->click();
        d->cmdOK->click();
    });
    barItem(form, QStringLiteral("Payroll Export"));
    EXPECT_TRUE(shown);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.boxes().first().text.startsWith(QStringLiteral("The week of area \"Sales\" is not signed off.")));
    dialogs.clear();
    EXPECT_EQ(form.statusBar()->currentMessage(),
              QStringLiteral("Payroll export of area \"Sales\" written to %1 (a text file).").arg(attendance::ExportFileName()));
    QFile file(attendance::ExportFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << attendance::ExportFileName().toStdString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The header: week ending 07/12/25, week 48, cost centre 03. 1001's record: 10 hours on
    // Monday, 8 on Tuesday to Friday, none at the weekend; 40 basic hours and 2 in band 1.
    EXPECT_TRUE(lines.at(0).startsWith("02" "071225" "48" "03")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("14" "48" "03" "1001" "PatM" "100" "080" "080" "080" "080" "000" "0400" "020" "000"))
        << lines.at(1).toStdString();
}

// Job evaluation switched on in System Preferences; the Hay Evaluation page downloads a new
// evaluation workbook from the site's own template: its headings in row 4, 1001 from A5.
void hayDownload(TfrmMainForm &form, ScriptedDialogService &dialogs, const QStringList &opened)
{
    bool set = false;
    walk::whenModalIs<TfrmPreferences>([&set](TfrmPreferences *w) {
        w->pgcPreferences->setCurrentWidget(w->tbsOther);
        w->chkHay->click();
        set = true;
        w->cmdOK->click();
    });
    form.RunMenuItem(menuItem(form, "SystemPreferences1"));
    ASSERT_TRUE(set);
    ASSERT_TRUE(menuItem(form, "MnuHEval")->isVisible());
    current("1001");
    form.RunMenuItem(menuItem(form, "MnuHEval"));
    QApplication::processEvents();
    auto *page = openedChild<TfrmEmpHEval>(form);
    ASSERT_NE(page, nullptr) << "Hay Evaluation";
    const QString out = testenv::newDir(QStringLiteral("hayout")) + QStringLiteral("/evaluation.xls");
    dialogs.enqueue(out);
    bool shown = false;
    testsupport::whenModal([&shown](QWidget *w) {
        auto *d = qobject_cast<TfrmHEDown *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        shown = true;
        EXPECT_TRUE(d->cmdOK->isEnabled());
        EXPECT_TRUE(d->rbYes->isChecked());
        d->cmdOK->click();
    });
    page->cmdDownload->click();
    ASSERT_TRUE(shown);
    ASSERT_EQ(dialogs.boxes().size(), 1); // the file the workbook is saved as
    dialogs.clear();
    EXPECT_TRUE(opened.contains(out));
    const office::WorkbookData written = office::readWorkbook(out);
    ASSERT_FALSE(written.sheets.isEmpty());
    const office::Sheet &sheet = written.sheets.at(written.activeSheet);
    const auto text = [&sheet](int row, int column) {
        const office::Cell *c = sheet.find(row, column);
        return c ? c->value.toString() : QString();
    };
    EXPECT_EQ(text(1, 1), QStringLiteral("Hay Employee Evaluation"));
    EXPECT_EQ(text(4, 1), QStringLiteral("Staff No"));
    EXPECT_EQ(text(5, 1), QStringLiteral("1001"));
    EXPECT_EQ(text(5, 2), QStringLiteral("Murphy"));
    EXPECT_EQ(text(5, 4), QStringLiteral("Fitter"));
    page->parentWidget()->close();
}

TEST_P(AttendanceRoad, OvertimeThePayrollExportAndAHayDownloadOnANewSite)
{
    run([this](TfrmMainForm &form) {
        runSteps(form, {
                           {"company and employee", companyAndEmployee},
                           {"items on the bar", [this](TfrmMainForm &f) { itemsOnTheBar(f, *dialogs); }},
                           {"codes and payroll week", codesAndPayrollWeek},
                           {"overtime scheme", overtimeScheme},
                           {"template and employee", [this](TfrmMainForm &f) { templateAndEmployee(f, *dialogs); }},
                           {"overtime figure", overtimeFigure},
                           {"payroll export", [this](TfrmMainForm &f) { payrollExport(f, *dialogs); }},
                           {"hay download", [this](TfrmMainForm &f) { hayDownload(f, *dialogs, opened); }},
                       });
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, AttendanceRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
