// An HR office's pay set-up, its statistics return, its administration and its workforce
// reports, walked through the running program on a new site, with the figures a user would
// check worked out by hand below.
#include "UnityId.h"
#include "WalkRoad.h"

#include "DBComboBox.h"
#include "DBEdit.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Query.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "ExcelApplication.h"
#include "SqlDialect.h"
#include "TestEnv.h"
#include "Workbook.h"
#include "forms/fCSO.h"
#include "forms/fEmpLat.h"
#include "forms/fLatePoints.h"
#include "forms/fLogIn.h"
#include "dialogs/HalvricLogin.h"
#include "Halvric.h"
#include "Aliases.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSetPassword.h"
#include "uStartup.h"
#include "uFirstStart.h"
#include "forms/fCmpAllow.h"
#include "forms/fCmpExp.h"
#include "forms/fCompare.h"
#include "forms/fEmpAll.h"
#include "forms/fEmpExp.h"
#include "forms/fWizInc.h"
#include "DBDateEdit.h"
#include "forms/fCmpHSch.h"
#include "DBCheckBox.h"
#include "forms/fCmpCar.h"
#include "forms/fCmpInf.h"
#include "forms/fCmpPPD.h"
#include "forms/fCmpScl.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpPay.h"
#include "forms/fGlobPay.h"
#include "forms/fScaleWizard.h"
#include "forms/fTurnover.h"
#include "forms/fEdtPref.h"
#include "forms/fHRAdv.h"
#include "forms/fPreferences.h"
#include "forms/fSystemNumbers.h"
#include "forms/fSiteSwitches.h"
#include "forms/fUserAdmin.h"
#include "forms/fUsrStat.h"
#include "forms/uGridPrint.h"
#include "uSettings.h"
#include "uShared.h"

#include <QRegularExpression>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QDateEdit>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

namespace { namespace KESTRUM_UNITY_ID {

using walk::chooseScreen;
using walk::emp;
using walk::hr;
using walk::menuItem;
using walk::openedChild;
using walk::choose;
using walk::clickIndicator;
using walk::typeDate;
using walk::typeText;
using walk::whenModalIs;
using walk::shot;
using walk::tickCell;

void companySetUp(TfrmMainForm &form)
{
    if (auto *f = walk::setUpCompany(form, QStringLiteral("Byrne & Daly Ltd")))
        f->parentWidget()->close();
}

// A holiday scheme, which every new employee needs: "Standard", 20 days whatever the service.
void holidayScheme(TfrmMainForm &form)
{
    if (auto *f = walk::addStandardHolidayScheme(form))
        f->parentWidget()->close();
}

// The office's staff: three from the start, a fourth hired during the last quarter of 2025.
struct Person
{
    const char *staffNo, *surname, *jobTitle, *contract;
    QDate joined;
};
const Person staff[] = {{"E1", "Nolan", "Manager", "FT", QDate(2020, 1, 6)},
                        {"E2", "Quinn", "Clerk", "FT", QDate(2020, 1, 6)},
                        {"E3", "O'Neill", "Clerk", "PT", QDate(2020, 1, 6)},
                        {"E4", "Walsh", "Clerk", "PT", QDate(2025, 11, 3)}};

void addEmployee(TfrmEmpDts &f, const Person &p)
{
    walk::addEmployee(f, {{"StaffNo", p.staffNo},
                          {"Surname", p.surname},
                          {"Forenames", "Pat"},
                          {"JobTitle", p.jobTitle},
                          {"FPTime", p.contract},
                          {"DateofJoin", p.joined}});
}

// A grid cell picked with the mouse, F2 to edit it, the text typed (or the entry chosen by keys
// where the cell offers a list) and Enter.
void typeCell(QTableWidget *grid, int row, int column, const QString &text)
{
    QApplication::setActiveWindow(grid->window());
    testsupport::clickRow(grid, grid->model()->index(row, column));
    grid->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << grid->objectName().toStdString() << " " << row << "," << column << " opened no editor: "
                                                   << (editor ? editor->metaObject()->className() : "none") << " " << int(grid->editTriggers());
    if (auto *list = qobject_cast<QComboBox *>(editor)) {
        choose(list, text);
    } else {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        QTest::keyClicks(editor, text);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents(); // the view commits the editor's text queued
    EXPECT_EQ(grid->item(row, column)->text(), text) << grid->objectName().toStdString() << " " << row << "," << column;
}

// Three employees typed on Employee Details.
void threeEmployees(TfrmMainForm &form)
{
    chooseScreen(form, 590);
    auto *f = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(f, nullptr) << "Employee Details";
    for (const Person &p : staff) {
        if (p.joined.year() > 2020)
            continue; // joins later in the walk
        addEmployee(*f, p);
    }
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master")).toInt(), 3);
    f->parentWidget()->close();
}

// Grade G1 with two points, 20,000 and 21,000, raised 5 % by the wizard: 21,000 and 22,050;
// an employee stays a year (12 months) at point 1.
void payScales(TfrmMainForm &form)
{
    choose(form, "mnuCompanyScales");
    auto *f = openedChild<TfrmCmpScl>(form);
    ASSERT_NE(f, nullptr) << "Pay Scales";
    f->cmdAdd->click();
    ASSERT_EQ(dmGlobal->qryPayScales.state(), dsInsert);
    typeText(f->edtGrade, QStringLiteral("G1"));
    typeCell(f->grdPoints, 0, 1, QStringLiteral("20000"));
    typeCell(f->grdPoints, 1, 1, QStringLiteral("21000"));
    typeCell(f->grdPoints, 0, 2, QStringLiteral("12")); // a year at point 1 before the next increment
    f->cmdSave->click();
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select Point1 from PayScale where Grade = 'G1'")).toDouble(), 20000);
    bool raised = false;
    whenModalIs<TfrmScaleWizard>([&](TfrmScaleWizard *w) {
        raised = true;
        typeText(w->edtPercent, QStringLiteral("5"));
        w->btnOK->click();
    });
    f->btnWizard->click();
    EXPECT_TRUE(raised);
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select Point1 from PayScale where Grade = 'G1'")).toDouble(), 21000);
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select Point2 from PayScale where Grade = 'G1'")).toDouble(), 22050);
    EXPECT_EQ(f->grdPoints->item(0, 1)->text(), QStringLiteral("21000.00"));
    shot(f, "pay-scales");
    f->parentWidget()->close();
}

// Weekly pay periods: 53 this year instead of 52.
void payPeriods(TfrmMainForm &form)
{
    bool shown = false;
    whenModalIs<TfrmCmpPPD>([&](TfrmCmpPPD *d) {
        shown = true;
        shot(d, "pay-periods");
        ASSERT_EQ(d->Boxes.size(), 5);
        EXPECT_EQ(d->Boxes.at(0)->currentText(), QStringLiteral("52"));
        choose(d->Boxes.at(0), QStringLiteral("53"));
        d->cmdOK->click();
    });
    choose(form, "mnuCompanyPayPeriods");
    EXPECT_TRUE(shown);
    const IniFile ini(GetGlobalSystemDirectory() + QStringLiteral("PAYPER.INI"));
    EXPECT_EQ(ini.readString(QStringLiteral("PayPeriods"), QStringLiteral("Weekly")), QStringLiteral("53"));
    EXPECT_EQ(ini.readString(QStringLiteral("PayPeriods"), QStringLiteral("Monthly")), QStringLiteral("12"));
}

// Every employee a monthly salary of 26,000 from 2024, then 10 % from 2025: 28,600 a year,
// 2,383.33 a month, and 13.49 an hour at 40 hours a week over the 53 weeks the pay periods now
// give the year (28,600 / 2,120).
void payRecords(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    chooseScreen(form, 590);
    ASSERT_TRUE(dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
    choose(form, "mnuPayHistory");
    auto *f = openedChild<TfrmEmpPay>(form);
    ASSERT_NE(f, nullptr) << "Pay Details";
    Query &pay = dmEmpHst->qryEmpPay;
    const auto global = [&](const QString &kind, const QString &amount, const QDate &from, const QString &reason) {
        walk::globalPayUpdate(*f, dialogs, kind, amount, from, reason);
    };
    global(QStringLiteral("New Pay Record"), QString(), QDate(2024, 1, 1), QStringLiteral("Starting pay"));
    ASSERT_EQ(pay.state(), dsInsert);
    choose(f->cboPayBasis, QStringLiteral("Salary"));
    choose(f->cboPayPeriod, QStringLiteral("Monthly"));
    testsupport::typeAndLeave(f->edtPay, QStringLiteral("26000"));
    f->cmdSave->click();
    EXPECT_EQ(pay.state(), dsBrowse);
    dialogs.clear();
    global(QStringLiteral("% Increase of Pay with Rounding"), QStringLiteral("10"), QDate(2025, 1, 1), QStringLiteral("Review"));
    dialogs.clear(); // the update says how it went
    const ResultSet rows = emp().select(QStringLiteral("select StaffNo, NPay, MonthlyPay, HourlyRate, PayBasis, PayPeriod from PayHist "
                                                       "where AReason = 'Review' order by StaffNo"));
    ASSERT_EQ(rows.rows.size(), 3);
    for (const QVariantList &r : rows.rows) {
        SCOPED_TRACE(r.value(0).toString().toStdString());
        EXPECT_DOUBLE_EQ(r.value(1).toDouble(), 28600.0);
        EXPECT_NEAR(r.value(2).toDouble(), 2383.33, 0.005);
        EXPECT_NEAR(r.value(3).toDouble(), 13.49, 0.005);
        EXPECT_EQ(r.value(4).toString(), QStringLiteral("Salary"));
        EXPECT_EQ(r.value(5).toString(), QStringLiteral("Monthly"));
    }
    for (const QVariantList &row : emp().select(QStringLiteral("select StaffNo, NPay from Master")).rows)
        EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 28600.0) << row.value(0).toString().toStdString();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    shot(f, "pay-details");
    f->parentWidget()->close();
}

// A company car, 05-D-1 a Ford, 12,000 km contracted.
void companyCars(TfrmMainForm &form)
{
    choose(form, "mnuCompanyCars");
    auto *f = openedChild<TfrmCmpCar>(form);
    ASSERT_NE(f, nullptr) << "Company Cars";
    f->cmdAdd->click();
    QTest::keyClicks(f->edtReg, QStringLiteral("05-D-1"));
    QTest::keyClicks(f->edtMake, QStringLiteral("Ford"));
    QTest::keyClicks(f->edtContracted, QStringLiteral("12000"));
    f->cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("select AMake from CompCar where AReg = '05-D-1'")).toString(), QStringLiteral("Ford"));
    shot(f, "company-cars");
    f->parentWidget()->close();
}

// The payroll product's payslip tables, which the site does not declare and no screen of this
// program fills: created and seeded by SQL. Payroll "M", tax year 2025, periods 10 to 12
// (October to December); every payslip 1 BASIC line.
void seedPayroll()
{
    Database &db = emp();
    const SqlDialect &d = db.dialect();
    const QString a = d.columnType(QStringLiteral("A"), 20), n = d.columnType(QStringLiteral("N")), i = d.columnType(QStringLiteral("I"));
    db.execute(QStringLiteral("CREATE TABLE TEMPPDTSH (StaffNo %1, APayroll %1, ITaxYear %2, IPeriod %2, NGrsPay %3)").arg(a, i, n));
    db.execute(QStringLiteral("CREATE TABLE TEMPPELMH (StaffNo %1, APayroll %1, ITaxYear %2, IPeriod %2, APayElement %1, "
                              "NTotal %3, NUnits %3, NERPRSIPORT %3)").arg(a, i, n));
    db.execute(QStringLiteral("CREATE TABLE TEMPDEDH (StaffNo %1, APayroll %1, ITaxYear %2, IPeriod %2, NPENERPORT %3)").arg(a, i, n));
    const struct
    {
        const char *staffNo;
        int from;
        double basic;
    } slips[] = {{"E1", 10, 2383.33}, {"E2", 10, 2383.33}, {"E3", 10, 1000}, {"E4", 11, 1000}};
    for (const auto &s : slips) {
        for (int p = s.from; p <= 12; ++p) {
            const QVariantMap v{{QStringLiteral("s"), QLatin1String(s.staffNo)}, {QStringLiteral("i"), p}, {QStringLiteral("g"), s.basic}};
            db.execute(QStringLiteral("INSERT INTO TEMPPDTSH (StaffNo, APayroll, ITaxYear, IPeriod, NGrsPay) VALUES (:s, 'M', 2025, :i, :g)"), v);
            db.execute(QStringLiteral("INSERT INTO TEMPPELMH (StaffNo, APayroll, ITaxYear, IPeriod, APayElement, NTotal, NUnits, NERPRSIPORT) "
                                      "VALUES (:s, 'M', 2025, :i, 'BASIC', :g, 0, 0)"), v);
        }
    }
}

QString cell(QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid ? grid->item(row, column) : nullptr;
    return item ? item->text() : QString();
}
void setSetting(QTableWidget *grid, const QString &value, const QString &setting)
{
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (cell(grid, r, 0) == value) {
            typeCell(grid, r, 1, setting);
            return;
        }
    }
    ADD_FAILURE() << value.toStdString() << " not on " << grid->objectName().toStdString();
}

// The return for October to December 2025. E4 joins on 3 November through Employee Details.
// By hand: full-time, Nolan (managers) and Quinn (clerical) there all quarter: 1 and 1 at the
// start, at the end and throughout, none hired; part-time clerical: O'Neill at the start, O'Neill
// and Walsh at the end, Walsh hired, O'Neill throughout. Regular wages: managers 3 x 2,383.33 =
// 7,149.99, full-time clerical 7,149.99, part-time clerical 3 x 1,000 + 2 x 1,000 = 5,000.00.
void statisticsReturn(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    chooseScreen(form, 590);
    auto *details = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(details, nullptr);
    addEmployee(*details, staff[3]);
    details->parentWidget()->close();
    seedPayroll();
    // The form the statistics office sends, as shipped beside the program's data: four sheets.
    {
        office::WorkbookData data;
        for (const char *name : {"PAGE1", "Part1,2", "Part 3 to 5", "Part 6 to 9"}) {
            office::Sheet sheet;
            sheet.name = QString::fromLatin1(name);
            sheet.at(1, 1).value = QStringLiteral("form");
            data.sheets.append(sheet);
        }
        office::writeWorkbook(data, GetGlobalSystemDirectory() + QStringLiteral("cso.xls"));
    }
    const QString out = testenv::newDir(QStringLiteral("csoout")) + QStringLiteral("/return.xlsx");
    QStringList opened;
    office::SetDocumentOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    bool ran = false;
    whenModalIs<TfrmCSO>([&](TfrmCSO *screen) {
        ran = true;
        dialogs.clear();
        typeDate(screen->dtpStart, QDate(2025, 10, 1));
        typeDate(screen->dtpEnd, QDate(2025, 12, 31));
        typeText(screen->cbTaxYear->lineEdit(), QStringLiteral("2025"));
        setSetting(screen->grdJobtitle, QStringLiteral("Manager"), QStringLiteral("Type 1"));
        setSetting(screen->grdJobtitle, QStringLiteral("Clerk"), QStringLiteral("Type 2"));
        setSetting(screen->grdContractType, QStringLiteral("FT"), QStringLiteral("Full-Time"));
        setSetting(screen->grdContractType, QStringLiteral("PT"), QStringLiteral("Part-Time"));
        setSetting(screen->grdPay, QStringLiteral("BASIC"), QStringLiteral("Regular Wages & Salaries"));
        ASSERT_EQ(screen->grdPayroll->rowCount(), 1);
        typeCell(screen->grdPayroll, 0, 1, QStringLiteral("10"));
        typeCell(screen->grdPayroll, 0, 2, QStringLiteral("12"));
        typeCell(screen->grdPayroll, 0, 3, QStringLiteral("Y"));
        screen->xpButton1->click();
        EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
        QTableWidget *full = screen->ResultGrids.value(QStringLiteral("grdFullTime"));
        QTableWidget *part = screen->ResultGrids.value(QStringLiteral("grdPartTime"));
        for (int row = 2; row <= 5; ++row) {
            EXPECT_EQ(cell(full, row, 1), row == 4 ? QStringLiteral("0") : QStringLiteral("1")) << row;
            EXPECT_EQ(cell(full, row, 2), row == 4 ? QStringLiteral("0") : QStringLiteral("1")) << row;
        }
        EXPECT_EQ(cell(part, 1, 2), QStringLiteral("1"));
        EXPECT_EQ(cell(part, 2, 2), QStringLiteral("2"));
        EXPECT_EQ(cell(part, 3, 2), QStringLiteral("1"));
        EXPECT_EQ(cell(part, 4, 2), QStringLiteral("1"));
        EXPECT_EQ(cell(screen->ResultGrids.value(QStringLiteral("grdFullWages")), 2, 1), QStringLiteral("7149.99"));
        EXPECT_EQ(cell(screen->ResultGrids.value(QStringLiteral("grdPartWages")), 1, 2), QStringLiteral("5000.00"));
        for (int page = 0; page < screen->pgcMain->count(); ++page) {
            testsupport::showTab(screen->pgcMain, screen->pgcMain->widget(page));
            shot(screen, QStringLiteral("cso-%1").arg(page).toLatin1().constData());
        }
        EXPECT_EQ(screen->edtQuarter->text(), QStringLiteral("4"));
        EXPECT_EQ(screen->edtName->text(), QStringLiteral("Byrne & Daly Ltd"));
        dialogs.enqueue(out);
        screen->cmdFile->click();
        dialogs.clear(); // the file chosen
        screen->cmdExcel->click();
        screen->xpButton2->click();
    });
    choose(form, "mnuCSO");
    office::SetDocumentOpener(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(opened, QStringList{out});
    // The workbook read back cell by cell.
    const office::WorkbookData back = office::readWorkbook(out);
    ASSERT_EQ(back.sheets.size(), 4);
    const auto at = [&](int sheet, int row, int column) {
        const office::Cell *c = back.sheets.at(sheet).find(row, column);
        return c ? c->value : QVariant();
    };
    EXPECT_EQ(at(0, 7, 10).toString(), QStringLiteral("4"));
    EXPECT_EQ(at(0, 14, 6).toString(), QStringLiteral("Byrne & Daly Ltd"));
    const struct
    {
        int row, column;
        double value;
    } figures[] = {{9, 7, 1},  {9, 10, 1},  {11, 7, 1},  {11, 10, 1},  {13, 7, 0},  {13, 10, 0},  {20, 10, 1},
                   {22, 10, 2}, {24, 10, 1}, {56, 7, 7149.99}, {56, 10, 7149.99}, {63, 10, 5000}, {63, 7, 0}};
    for (const auto &f : figures)
        EXPECT_DOUBLE_EQ(at(1, f.row, f.column).toDouble(), f.value) << "Part1,2 row " << f.row << " column " << f.column;
}

QStringList gridRows(QTableWidget *grid);
QString pdfText(const QString &pdf, const char *name);

// Opens a modal window through its menu item, acts in it and checks it came.
template <class W>
void throughMenu(TfrmMainForm &form, const char *item, std::function<void(W *)> act)
{
    bool shown = false;
    whenModalIs<W>([&](W *w) {
        shown = true;
        shot(w, item);
        act(w);
    });
    choose(form, item);
    EXPECT_TRUE(shown) << item;
}

// System numbers, user status, log-in rights, HR advisors and both preference windows.
void administration(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    throughMenu<TfrmSystemNumbers>(form, "SystemNumbers1", [](TfrmSystemNumbers *d) {
        typeText(d->edtStaffSysNumber, QStringLiteral("100"));
        d->cmdOK->click();
    });
    EXPECT_EQ(hr().scalar(QStringLiteral("select StaffNo from SysNo")).toString().trimmed(), QStringLiteral("100"));
    // The one user of a new site, signed in.
    throughMenu<TfrmUsrStat>(form, "mnuUSR", [&](TfrmUsrStat *w) {
        ASSERT_EQ(w->grdUsers->rowCount(), 1);
        EXPECT_EQ(cell(w->grdUsers, 0, 3), QStringLiteral("IN")); // the user signed in now
        EXPECT_EQ(cell(w->grdUsers, 0, 4), QStringLiteral("Yes"));
        w->cmdClose->click();
    });
    throughMenu<TfrmHRAdv>(form, "mnuHRAdivsors", [](TfrmHRAdv *w) { w->cmdCancel->click(); });
    throughMenu<TfrmEdtPref>(form, "Preferences1", [](TfrmEdtPref *w) { w->cmdCancel->click(); });
    throughMenu<TfrmPreferences>(form, "SystemPreferences1", [](TfrmPreferences *w) { w->cmdCancel->click(); });
    dialogs.clear();
}

QStringList gridRows(QTableWidget *grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << cell(grid, r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The turnover and headcount of October to December 2025, month by month, printed. By hand:
// 3 on the staff on 1 October and 1 November, Walsh starting in November, 4 on 1 December,
// nobody leaving: 0 % turnover each month and over the quarter.
void turnover(TfrmMainForm &form, const QString &pdf)
{
    bool ran = false;
    whenModalIs<TfrmTurnOver>([&](TfrmTurnOver *w) {
        ran = true;
        typeDate(w->dtpStart, QDate(2025, 10, 1));
        typeDate(w->dtpEnd, QDate(2025, 12, 31));
        choose(w->cboStep, QStringLiteral("Monthly"));
        w->cmdRun->click();
        shot(w, "turnover");
        QStringList headers;
        for (int c = 0; c < w->grdTurnover->columnCount(); ++c)
            headers << (w->grdTurnover->horizontalHeaderItem(c) ? w->grdTurnover->horizontalHeaderItem(c)->text() : QString());
        EXPECT_EQ(headers.join(QLatin1Char('|')), QStringLiteral("Start Date|End Date|Total Staff|Leavers|Starters|Turnover|"));
        EXPECT_EQ(gridRows(w->grdTurnover), (QStringList{QStringLiteral("01/10/2025|31/10/2025|3|0|0|0%|"),
                                                         QStringLiteral("01/11/2025|30/11/2025|3|0|1|0%|"),
                                                         QStringLiteral("01/12/2025|31/12/2025|4|0|0|0%|"),
                                                         QStringLiteral("01/10/2025|31/12/2025|3|0|1|0%|")}));
        SetGridPrintFile(pdf);
        w->cmdPrint->click();
        SetGridPrintFile(QString());
        w->cmdExit2->click();
    });
    choose(form, "mnuTurnover");
    EXPECT_TRUE(ran);
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    // The printed report, read back: the same figures as the screen.
    const QString text = pdfText(pdf, "turnover-pdf");
    if (!text.isNull()) {
        EXPECT_EQ(text, QStringLiteral("Turnover Report Start Date End Date Total Staff Leavers Starters Turnover "
                                       "01/10/2025 31/10/2025 3 0 0 0% 01/11/2025 30/11/2025 3 0 1 0% "
                                       "01/12/2025 31/12/2025 4 0 0 0% 01/10/2025 31/12/2025 3 0 1 0%"));
    }
}


// System Preferences, Other: pay grades, the changes report and job evaluation switched on; the
// menu items they show are there at once, usable, without a restart.
void siteSwitches(TfrmMainForm &form)
{
    for (const char *name : {"mnuChanges", "mnuHayPoints", "mnuHayJobEval"})
        EXPECT_FALSE(form.MenuItemByName(QLatin1String(name))->isVisible()) << name;
    throughMenu<TfrmPreferences>(form, "SystemPreferences1", [](TfrmPreferences *w) {
        testsupport::showTab(w->pgcPreferences, w->tbsOther);
        shot(w, "preferences-other");
        for (QCheckBox *box : {w->chkUsePayGrades, w->chkChanges, w->chkHay}) {
            EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
            box->click();
        }
        w->cmdOK->click();
    });
    for (const char *name : {"mnuChanges", "mnuHayPoints", "mnuHayJobEval", "MnuHEval", "mnuHayPref"})
        EXPECT_TRUE(menuItem(form, name)->isVisible()) << name;
}

// The changes report's first run keeps a picture of the staff as they are: all four new.
void changesBaseline(TfrmMainForm &form)
{
    throughMenu<TfrmCompare>(form, "mnuChanges", [](TfrmCompare *w) {
        w->cmdRun->click();
        QStringList fresh;
        for (int r = 0; r < w->grdChanges->rowCount(); ++r) {
            if (cell(w->grdChanges, r, 6) == QLatin1String("New Employee"))
                fresh << cell(w->grdChanges, r, 0);
        }
        // In surname order: Nolan, O'Neill, Quinn, Walsh.
        EXPECT_EQ(fresh, (QStringList{QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E2"), QStringLiteral("E4")}));
        w->close();
    });
}

// Quinn (E2) goes onto grade G1 at point 1 from 01/01/2026, which the pay scale prices at
// 21,000.00, with the next increment due on 01/06/2026.
void gradeAndIncrementDate(TfrmMainForm &form)
{
    chooseScreen(form, 590);
    auto *details = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E2")));
    choose(form, "mnuPayHistory");
    auto *f = openedChild<TfrmEmpPay>(form);
    ASSERT_NE(f, nullptr) << "Pay Details";
    ASSERT_TRUE(f->cboGrade->isVisible());
    f->cmdAdd->click();
    Query &pay = dmEmpHst->qryEmpPay;
    ASSERT_EQ(pay.state(), dsInsert);
    typeDate(f->dtpFromDate, QDate(2026, 1, 1));
    choose(f->cboGrade, QStringLiteral("G1"));
    choose(f->cboPoint, QStringLiteral("Point 1"));
    EXPECT_DOUBLE_EQ(pay.fieldByName(QStringLiteral("NPay")).asFloat(), 21000);
    typeText(f->edtReason, QStringLiteral("Onto the scale"));
    // A reason new to its list: the question offering to add it, answered Yes by default.
    auto &dialogs = static_cast<ScriptedDialogService &>(DialogService::instance());
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().text, MessageText(658));
    dialogs.clear();
    f->cmdSave->click();
    ASSERT_EQ(pay.state(), dsBrowse);
    shot(f, "pay-details-grade");
    f->parentWidget()->close();
    EXPECT_EQ(emp().scalar(QStringLiteral("select AGrade from Master where StaffNo = 'E2'")).toString(), QStringLiteral("G1"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select PointOnScale from Master where StaffNo = 'E2'")).toString(), QStringLiteral("Point 1"));
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select NPay from Master where StaffNo = 'E2'")).toDouble(), 21000);

    details = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(details, nullptr);
    details->cmdEdit->click();
    typeDate(details->dtpIncrementDate, QDate(2026, 6, 1));
    details->cmdSave->click();
    EXPECT_EQ(emp().scalar(QStringLiteral("select DIncrementDate from Master where StaffNo = 'E2'")).toDate(), QDate(2026, 6, 1));
    details->parentWidget()->close();
}

// The increments due in 2026: Quinn, point 1 to point 2, due 01/06/2026, the next a year on.
// By hand: the new pay record at point 2 is 22,050.00 (the scale after the 5 % rise), monthly
// 1,837.50 (22,050 / 12), hourly 10.40 (22,050 / (53 x 40)); the increment has come, so the
// employee's current pay is 22,050.00 at "Point 2", next increment 01/06/2027.
void incrementManager(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    bool ran = false;
    whenModalIs<TfrmWizInc>([&](TfrmWizInc *w) {
        ran = true;
        shot(w, "increment-manager");
        typeDate(w->dtpFrom, QDate(2026, 1, 1));
        typeDate(w->dtpTo, QDate(2026, 12, 31));
        w->cmdStart->click();
        shot(w, "increment-manager-due");
        ASSERT_EQ(w->grdEmp->rowCount(), 1);
        QStringList row;
        for (int c = 0; c < 8; ++c)
            row << cell(w->grdEmp, 0, c);
        EXPECT_EQ(row.join(QLatin1Char('|')), QStringLiteral("E2|Pat|Quinn|G1|1|2|01/06/2026|01/06/2027"));
        w->cmdProceed->click();
    });
    choose(form, "MnuInc1");
    ASSERT_TRUE(ran);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Updated Pay Records"));
    dialogs.clear();
    const ResultSet rows = emp().select(QStringLiteral("select APoint, NPay, MonthlyPay, HourlyRate, FromDate from PayHist "
                                                       "where StaffNo = 'E2' and AReason = 'Automatic Inc. Update'"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0].value(0).toString(), QStringLiteral("Point 2"));
    EXPECT_DOUBLE_EQ(rows.rows[0].value(1).toDouble(), 22050);
    EXPECT_NEAR(rows.rows[0].value(2).toDouble(), 1837.50, 0.005);
    EXPECT_NEAR(rows.rows[0].value(3).toDouble(), 10.40, 0.005);
    EXPECT_EQ(rows.rows[0].value(4).toDate(), QDate(2026, 6, 1));
    const ResultSet master = emp().select(QStringLiteral("select NPay, PointOnScale, DIncrementDate from Master where StaffNo = 'E2'"));
    ASSERT_EQ(master.rows.size(), 1);
    EXPECT_DOUBLE_EQ(master.rows[0].value(0).toDouble(), 22050);
    EXPECT_EQ(master.rows[0].value(1).toString(), QStringLiteral("Point 2"));
    EXPECT_EQ(master.rows[0].value(2).toDate(), QDate(2027, 6, 1));
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

// The changes since the first run: Quinn's pay, nobody else's.
void changesReport(TfrmMainForm &form)
{
    throughMenu<TfrmCompare>(form, "mnuChanges", [](TfrmCompare *w) {
        w->cmdRun->click();
        shot(w, "changes-report");
        QStringList changed;
        for (int r = 0; r < w->grdChanges->rowCount(); ++r)
            changed << QStringList{cell(w->grdChanges, r, 0), cell(w->grdChanges, r, 3), cell(w->grdChanges, r, 4),
                                   cell(w->grdChanges, r, 5), cell(w->grdChanges, r, 6)}.join(QLatin1Char('|'));
        // The report keeps the pay, not the grade, point or increment date: 28,600 before (the
        // review of 2025), 22,050 now.
        EXPECT_EQ(changed, QStringList{QStringLiteral("E2|Pay|28600|22050|Field Updated")});
        w->close();
    });
}

// Company allowances and expenses, then one of each for Nolan (E1). By hand: a meal allowance
// of 4.50 a week, 4 occurrences, makes 18.00; 120 miles claimed at 0.45 cost 54.00.
void allowancesAndExpenses(TfrmMainForm &form)
{
    choose(form, "mnuCmpAll");
    if (auto *f = openedChild<TfrmCmpAllow>(form)) {
        f->cmdAdd->click();
        typeText(f->edtCode, QStringLiteral("MEAL"));
        typeText(f->edtDescription, QStringLiteral("Meal allowance"));
        typeText(f->edtRate, QStringLiteral("4.50"));
        choose(f->cboFrequency, QStringLiteral("Weekly"));
        f->cmdSave->click();
        shot(f, "company-allowances");
        f->parentWidget()->close();
    } else {
        ADD_FAILURE() << "Company Allowances";
    }
    choose(form, "mnuCmpExp");
    if (auto *f = openedChild<TfrmCmpExp>(form)) {
        f->cmdAdd->click();
        typeText(f->edtCode, QStringLiteral("MIL"));
        typeText(f->edtDescription, QStringLiteral("Mileage"));
        typeText(f->edtRate, QStringLiteral("0.45"));
        f->cmdSave->click();
        shot(f, "company-expenses");
        f->parentWidget()->close();
    } else {
        ADD_FAILURE() << "Company Expenses";
    }
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tcmpSP")).toInt(), 1);
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tcmpExp")).toInt(), 1);

    chooseScreen(form, 590);
    ASSERT_TRUE(dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
    choose(form, "mnuEmpAll");
    auto *all = openedChild<TfrmEmpAll>(form);
    ASSERT_NE(all, nullptr) << "Allowances";
    all->cmdAdd->click();
    choose(all->cboDescription, QStringLiteral("Meal allowance"));
    EXPECT_EQ(all->edtCode->text(), QStringLiteral("MEAL"));
    typeDate(all->dtpStart, QDate(2026, 1, 5));
    typeText(all->edtOccurance, QStringLiteral("4"));
    all->cmdSave->click();
    shot(all, "employee-allowances");
    all->parentWidget()->close();
    const ResultSet grants = emp().select(QStringLiteral("select StaffNo, ASPCode, NRate, NOccurance, NAmount from tempSP"));
    ASSERT_EQ(grants.rows.size(), 1);
    EXPECT_EQ(grants.rows[0].value(0).toString(), QStringLiteral("E1"));
    EXPECT_EQ(grants.rows[0].value(1).toString(), QStringLiteral("MEAL"));
    EXPECT_DOUBLE_EQ(grants.rows[0].value(2).toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(grants.rows[0].value(4).toDouble(), 18);

    choose(form, "mnuEmpExpenses");
    auto *exp = openedChild<TfrmEmpExp>(form);
    ASSERT_NE(exp, nullptr) << "Expenses";
    exp->cmdAdd->click();
    choose(exp->cboDescription, QStringLiteral("Mileage"));
    EXPECT_EQ(exp->edtCode->text(), QStringLiteral("MIL"));
    typeText(exp->edtAmount, QStringLiteral("120"));
    exp->cmdSave->click();
    shot(exp, "employee-expenses");
    exp->parentWidget()->close();
    const ResultSet claims = emp().select(QStringLiteral("select StaffNo, ASPCode, NRate, NAmount, NTotalCost from tempExp"));
    ASSERT_EQ(claims.rows.size(), 1);
    EXPECT_EQ(claims.rows[0].value(0).toString(), QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(claims.rows[0].value(2).toDouble(), 0.45);
    EXPECT_DOUBLE_EQ(claims.rows[0].value(4).toDouble(), 54);
    if (auto *details = openedChild<TfrmEmpDts>(form))
        details->parentWidget()->close();
}


// The text of a printed PDF, read back with pdftotext (poppler-utils) when the machine has it;
// a null string when it has not. With KESTRUM_WALK_SHOTS set, its first page is also saved there
// as a PNG (pdftoppm) to be looked at.
QString pdfText(const QString &pdf, const char *name)
{
    const QString shots = qEnvironmentVariable("KESTRUM_WALK_SHOTS");
    const QString toPng = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!shots.isEmpty() && !toPng.isEmpty())
        QProcess::execute(toPng, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"), pdf,
                                  shots + QLatin1Char('/') + QLatin1String(name)});
    const QString toText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (toText.isEmpty())
        return {};
    QProcess reader;
    reader.start(toText, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    reader.waitForFinished();
    // Compatibility form: the PDF's ligatures ("ff") read as their letters.
    return QString::fromUtf8(reader.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).simplified();
}

// O'Neill (E3) 20 minutes late on 10/11/2025, 3 points entered by hand, expiring 10/05/2026.
// The lateness points report on 01/12/2025: O'Neill, 1 lateness, 3 points; printed.
void latenessPoints(TfrmMainForm &form, const QString &pdf)
{
    chooseScreen(form, 590);
    ASSERT_TRUE(dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E3")));
    choose(form, "mnuLateness");
    auto *late = openedChild<TfrmEmpLat>(form);
    ASSERT_NE(late, nullptr) << "Lateness";
    late->cmdAdd->click();
    if (!late->DBCheckBox1->isChecked())
        clickIndicator(late->DBCheckBox1); // a manual entry: the points as typed
    typeDate(late->dtpDateofLateness, QDate(2025, 11, 10));
    typeText(late->txtMinutes, QStringLiteral("20"));
    typeText(late->edtPoints, QStringLiteral("3"));
    typeDate(late->dtpDateofExpiry, QDate(2026, 5, 10));
    typeText(late->edtReason, QStringLiteral("Traffic"));
    late->cmdSave->click();
    shot(late, "lateness");
    late->parentWidget()->close();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from tEmpLat where StaffNo = 'E3'")).toInt(), 1);
    bool ran = false;
    whenModalIs<TfrmLatePoints>([&](TfrmLatePoints *w) {
        ran = true;
        typeDate(w->dtpLate, QDate(2025, 12, 1));
        w->cmdRun->click();
        shot(w, "lateness-points");
        ASSERT_EQ(w->grdSummany->rowCount(), 1);
        EXPECT_EQ(gridRows(w->grdSummany).first(), QStringLiteral("E3|Pat|O'Neill|||1|3"));
        SetGridPrintFile(pdf);
        w->cmdPrint->click();
        SetGridPrintFile(QString());
        w->cmdExit->click();
    });
    choose(form, "MnuLatePoints");
    EXPECT_TRUE(ran);
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    const QString text = pdfText(pdf, "lateness-points-pdf");
    if (!text.isNull()) {
        EXPECT_EQ(text, QStringLiteral("Lateness Points Report Emp. Num Forename Surname Division Department Instances Total Points "
                                       "E3 Pat O'Neill 1 3"));
    }
}

// Log-in rights. A second user, Ann Byrne (ANN, not an administrator, security code CLERKS),
// and the screen designer's user QOR, added by the administrator through File, User
// Maintenance, where the administrator also sets the passwords (the administrator's own, Ann's
// and QOR's). File, Logged In/Out Users: Ann's "Allowed" unticked, Update. Settings, Site
// Switches: "Automatic log-in" unticked, so that each user signs in with the log-in dialog.
const QString kPassword = QStringLiteral("Walk-2026-pass");

Database &central()
{
    return RequireSystemDatabase(aliases::CentralGlobal());
}

void secondUser(TfrmMainForm &form)
{
    throughMenu<TfrmUserAdmin>(form, "mnuUserMaintenance", [](TfrmUserAdmin *w) {
        for (const auto &[edit, text] : {std::pair{w->edtUserCode, "ANN"}, std::pair{w->edtForename, "Ann"},
                                         std::pair{w->edtSurname, "Byrne"}, std::pair{w->edtSecurityCode, "CLERKS"}}) {
            edit->setFocus();
            QTest::keyClicks(edit, QLatin1String(text));
        }
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        testsupport::click(w->cmdDesigner);
        for (const QString &user : {GetWindowsUserName(), QStringLiteral("ANN"), QStringLiteral("QOR")}) {
            int row = -1;
            for (int r = 0; r < w->grdUsers->rowCount(); ++r) {
                if (cell(w->grdUsers, r, 0) == user)
                    row = r;
            }
            ASSERT_GE(row, 0) << user.toStdString();
            testsupport::clickRow(w->grdUsers, w->grdUsers->model()->index(row, 0));
            typeText(w->edtPassword, kPassword);
            typeText(w->edtRepeat, kPassword);
            testsupport::click(w->cmdPassword);
            EXPECT_EQ(w->lblDone->text(), QStringLiteral("The password of %1 has been set.").arg(user));
        }
        shot(w, "user-maintenance");
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from USERS where cUserCode = 'ANN' and ASECURITYCODE = 'CLERKS' "
                                              "and upper(lAdministrator) = 'FALSE' and CSURNAME = 'Byrne'")).toInt(), 1);
    throughMenu<TfrmLogIn>(form, "mnuLogin", [](TfrmLogIn *w) {
        ASSERT_EQ(w->grdUsers->rowCount(), 3);
        int ann = -1;
        for (int r = 0; r < w->grdUsers->rowCount(); ++r) {
            if (cell(w->grdUsers, r, 0) == QLatin1String("ANN"))
                ann = r;
        }
        ASSERT_GE(ann, 0);
        EXPECT_EQ(w->grdUsers->item(ann, 4)->checkState(), Qt::Checked);
        tickCell(w->grdUsers, ann, 4, Qt::Unchecked);
        w->cmdUpdate->click();
        w->cmdExit->click();
    });
    EXPECT_EQ(central().scalar(QStringLiteral("select LALLOWLOGIN from USERS where cUserCode = 'ANN'")).toString(), QStringLiteral("False"));
    // Signing in with the log-in dialog from the next start.
    throughMenu<TfrmSiteSwitches>(form, "mnuSiteSwitches", [](TfrmSiteSwitches *w) {
        auto *autologin = w->findChild<QCheckBox *>(QStringLiteral("chkAutologin"));
        ASSERT_NE(autologin, nullptr);
        EXPECT_TRUE(autologin->isChecked()); // as the first start left it
        clickIndicator(autologin);
        shot(w, "site-switches");
        testsupport::click(w->cmdOK);
    });
    EXPECT_FALSE(IniFile(GlobalIniFileName()).readBool(QStringLiteral("Autologin"), QStringLiteral("On"), true));
}

// The administrators' items of the menu: which are shown to an administrator (none to another
// user). "Logged In/Out Users", the customisation windows and "Basic HR Cust Menu..." are the
// only way to their windows, so an administrator sees them.
void expectAdministratorsItems(TfrmMainForm &form, bool administrator)
{
    const struct
    {
        const char *name;
        bool administrators;
    } items[] = {{"mnuLink", true},  {"mnuUSR", true},    {"mnuLogin", true},     {"mnuSiteSwitches", true},
                 {"MnuItems", true}, {"mnuRemove", true}, {"menubsaCust", true}};
    for (const auto &item : items) {
        QAction *action = form.MenuItemByName(QLatin1String(item.name));
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->isVisible(), administrator && item.administrators) << item.name;
    }
}

// Answers the log-in dialog with each user in turn, as it shows again after a refusal.
void signInAs(QStringList users)
{
    testsupport::whenModal([users](QWidget *w) {
        auto *dialog = qobject_cast<halvric::LoginDialog *>(w);
        ASSERT_NE(dialog, nullptr) << w->objectName().toStdString();
        if (users.isEmpty()) {
            dialog->reject();
            return;
        }
        typeText(dialog->edtUserCode, users.first());
        typeText(dialog->edtPassword, kPassword);
        if (users.size() > 1)
            signInAs(users.mid(1));
        dialog->accept();
    });
}

class OfficeRoad : public walk::WalkRoad
{
};

TEST_P(OfficeRoad, PaySetUpStatisticsAdministrationAndReports)
{
    run([this](TfrmMainForm &form) {
        runSteps(form, {
                           {"company set-up", companySetUp},
                           {"holiday scheme", holidayScheme},
                           {"three employees", threeEmployees},
                           {"pay scales", payScales},
                           {"pay periods", payPeriods},
                           {"pay records", [this](TfrmMainForm &f) { payRecords(f, *dialogs); }},
                           {"company cars", companyCars},
                           {"statistics return", [this](TfrmMainForm &f) { statisticsReturn(f, *dialogs); }},
                           {"administration", [this](TfrmMainForm &f) { administration(f, *dialogs); }},
                           {"turnover", [](TfrmMainForm &f) { turnover(f, testenv::newDir(QStringLiteral("print")) + QStringLiteral("/turnover.pdf")); }},
                           {"site switches", siteSwitches},
                           {"changes baseline", changesBaseline},
                           {"grade and increment date", gradeAndIncrementDate},
                           {"increment manager", [this](TfrmMainForm &f) { incrementManager(f, *dialogs); }},
                           {"changes report", changesReport},
                           {"allowances and expenses", allowancesAndExpenses},
                           {"lateness points", [](TfrmMainForm &f) { latenessPoints(f, testenv::newDir(QStringLiteral("print")) + QStringLiteral("/lateness.pdf")); }},
                       });
    });
}

// A second user refused and then allowed to sign in, through the administrators' windows.
TEST_P(OfficeRoad, LogInRightsOfASecondUser)
{
    run([this](TfrmMainForm &form) {
        expectAdministratorsItems(form, true);
        runSteps(form, {{"second user", secondUser}});
    });
    if (HasFatalFailure())
        return;
    // Signing in with the log-in dialog from now on (the site's automatic log-in switched off).
    dialogs->clear(); // the question closing the window asked
    const halvric::ScopedLoginTiming noWaits({[] { return std::chrono::milliseconds(0); }, [](std::chrono::milliseconds) {}});
    // Ann is refused; the administrator signs in and allows her again on the User Status Report.
    signInAs({QStringLiteral("ANN"), GetWindowsUserName()});
    run([this](TfrmMainForm &form) {
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("User ANN is not allowed to log in."));
        dialogs->clear();
        throughMenu<TfrmUsrStat>(form, "mnuUSR", [](TfrmUsrStat *w) {
            ASSERT_EQ(w->grdUsers->rowCount(), 3);
            const int ann = int(gridRows(w->grdUsers).indexOf(QRegularExpression(QStringLiteral("^ANN\\|.*"))));
            ASSERT_GE(ann, 0);
            EXPECT_EQ(gridRows(w->grdUsers).at(ann).section(QLatin1Char('|'), 0, 4), QStringLiteral("ANN|Ann|Byrne|OUT|No"));
            EXPECT_EQ(w->grdUsers->item(ann, 5)->checkState(), Qt::Unchecked);
            tickCell(w->grdUsers, ann, 5);
            w->cmdClose->click();
        });
        expectNoBox("allowed again");
    });
    dialogs->clear(); // the question closing the window asked
    // Ann signs in: she is logged in, and none of the administrators' items is on her menu.
    signInAs({QStringLiteral("ANN")});
    run([this](TfrmMainForm &form) {
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(CurrentUserName(), QStringLiteral("ANN"));
        EXPECT_EQ(central().scalar(QStringLiteral("select LLOGGEDIN from USERS where cUserCode = 'ANN'")).toString().toUpper(),
                  QStringLiteral("TRUE"));
        expectAdministratorsItems(form, false);
        EXPECT_FALSE(form.MenuItemByName(QStringLiteral("mnuLogin"))->isEnabled());
        dialogs->clear();
    });
    // The screen designer's user signs in with the password the administrator set.
    dialogs->clear(); // the question closing the window asked
    signInAs({QStringLiteral("QOR")});
    run([this](TfrmMainForm &) {
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(CurrentUserName(), QStringLiteral("QOR"));
        dialogs->clear();
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, OfficeRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
