/*
 * Builds the Hay/Performance page over dmEmpTrk->qryEmpHEval and keeps the row's job evaluation
 * fields in step while it is edited. Picking a role fills the division list, picking a division
 * fills the point list, and picking a point looks up its values and copies them into the row.
 * RoleChange() can run on into DivisionChange(), which runs on into PointChange(), and all three
 * do nothing unless the query is in insert or edit state. dmEmpTrk and dmGlobal must exist before
 * the form is constructed, because the constructor dereferences both.
 */
#include "fEmpHPref.h"
#include "fEmpHEval.h"

#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/Superlab.h"
#include "fHEDown.h"
#include "uHay.h"
#include "uTrnPages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// The cascade methods test this first, so that a choice made in a box while the row is only being
// browsed writes nothing to it.
bool editing(const Query &q)
{
    return q.state() == dsInsert || q.state() == dsEdit;
}

} } // namespace KESTRUM_UNITY_ID

TfrmEmpHPref::TfrmEmpHPref(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpHPref"));
    setWindowTitle(QStringLiteral("Hay/Performance"));
    Label2->setText(QStringLiteral("Hay/Performance"));
    SetTag(this, 8103);
    Query &evaluations = dmEmpTrk->qryEmpHEval;
    dsEmpHEval = new DataSource(&evaluations, this);
    dsEmpHEval->setObjectName(QStringLiteral("dsEmpHEval"));
    DataSource *ds = dsEmpHEval;

    auto *page = new QVBoxLayout(tbsEdit);
    auto *top = new QHBoxLayout;
    dtpFrom = makeDataControl<DBDateEdit>(tbsEdit, "dtpFrom", ds, "DFROM", 12);
    dtpTo = makeDataControl<DBDateEdit>(tbsEdit, "dtpTo", ds, "DTO", 12);
    for (DBDateEdit *d : {dtpFrom, dtpTo})
        d->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    top->addWidget(NewFieldCaption(tbsEdit, "lblFrom", QStringLiteral("Date From"), QStringLiteral("62201")));
    top->addWidget(dtpFrom);
    top->addSpacing(16);
    top->addWidget(NewFieldCaption(tbsEdit, "lblTo", QStringLiteral("Date To"), QStringLiteral("62202")));
    top->addWidget(dtpTo);
    top->addStretch();
    cmdPay = widgets::pushButton(tbsEdit, "cmdPay", QStringLiteral("Pay"));
    cmdEmp = widgets::pushButton(tbsEdit, "cmdEmp", QStringLiteral("Emp."));
    cmdUpload = widgets::pushButton(tbsEdit, "cmdUpload", QStringLiteral("Upload"));
    cmdDownload = widgets::pushButton(tbsEdit, "cmdDownload", QStringLiteral("DownLoad"));
    page->addLayout(top);
    // The transfers, on a row of their own.
    top = new QHBoxLayout;
    top->addStretch();
    const std::pair<QPushButton *, HayVariant> transfers[] = {{cmdPay, HayVariant::PayUpload},
                                                              {cmdEmp, HayVariant::EmployeeDownload},
                                                              {cmdUpload, HayVariant::RoundTableUpload},
                                                              {cmdDownload, HayVariant::RoundTableDownload}};
    // The variant is captured by value because the transfers array is gone once the constructor
    // returns, long before a button is clicked.
    for (const auto &[b, variant] : transfers) {
        SetTag(b, 51);
        top->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, variant] { runCommand([this, variant] { OpenHayDialog(variant, this); }); });
    }
    page->addLayout(top);

    auto [jobBox, jobGrid] = widgets::groupBox<QGridLayout>(tbsEdit, "grpJob", QStringLiteral("Job Evaluation(Hay)"));
    cboRole = makeDataControl<DBComboBox>(jobBox, "cboRole", ds, "AHAYROLE", 12);
    cboRole->setEditable(false);
    cboDivision = makeDataControl<DBComboBox>(jobBox, "cboDivision", ds, "AHAYDIVISION", 12);
    // Editable, unlike the role, because RoleChange() may have to show a stored division that is
    // not in the role's list, and setEditText() works only on an editable box.
    cboDivision->setEditable(true);
    cboPoint = makeDataControl<DBComboBox>(jobBox, "cboPoint", ds, "BHAYPOINT", 12);
    cboPoint->setEditable(true);
    jobGrid->addWidget(NewFieldCaption(jobBox, "lblRole", QStringLiteral("Hay Role"), QStringLiteral("63001")), 0, 0);
    jobGrid->addWidget(cboRole, 0, 1);
    jobGrid->addWidget(NewFieldCaption(jobBox, "lblDivision", QStringLiteral("Hay Division"), QStringLiteral("63002")), 1, 0);
    jobGrid->addWidget(cboDivision, 1, 1);
    jobGrid->addWidget(NewFieldCaption(jobBox, "lblPoint", QStringLiteral("Hay Point/Score"), QStringLiteral("62000")), 2, 0);
    jobGrid->addWidget(cboPoint, 2, 1);
    // Makes a display-only box: it refuses typing and, with Qt::NoFocus, is skipped by Tab and by
    // mouse clicks. It serves both the values copied from the Hay point and the performance
    // ratings.
    const auto yellow = [this, ds](QWidget *parent, const char *name, const char *field) {
        DBEdit *e = makeDataControl<DBEdit>(parent, name, ds, field, 0);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("background-color: yellow;"));
        return e;
    };
    const struct
    {
        const char *name, *field, *caption, *fieldNo;
    } derived[] = {{"edtCategory", "AHAYCAT", "Hay Category", "62001"},   {"edtGrade", "AHAYGRADE", "Hay Grade", "62002"},
                   {"edtBandMin", "BHAYMIN", "Hay Band Min", ""},         {"edtBandMax", "BHAYMAX", "Hay Band Max", ""},
                   {"edtIncomeMin", "BINCOMEMIN", "Income Range Min", ""}, {"edtIncomeMax", "BINCOMEMAX", "Income Range Max", ""}};
    int row = 0;
    // The six boxes fill columns 2 and 3 from row 0 down, beside the three choices in columns 0
    // and 1. A caption's object name reuses the box's name without its first three letters, so
    // "edtGrade" gives "lblGrade"; names in this table therefore need a three-letter prefix.
    for (const auto &d : derived) {
        DBEdit *e = yellow(jobBox, d.name, d.field);
        jobGrid->addWidget(NewFieldCaption(jobBox, (QByteArray("lbl") + (d.name + 3)).constData(), QString::fromLatin1(d.caption),
                                           QString::fromLatin1(d.fieldNo)),
                           row, 2);
        jobGrid->addWidget(e, row, 3);
        Derived << e;
        ++row;
    }
    for (DBEdit *e : std::as_const(Derived))
        e->setMaximumWidth(160);
    jobGrid->setColumnStretch(1, 1);
    page->addWidget(jobBox);

    pgcDetails = widgets::make<QTabWidget>(tbsEdit, "pgcDetails");
    // Created without a parent; addTab() below hands the page over to the tab widget, which then
    // owns it.
    auto *performance = new QWidget;
    performance->setObjectName(QStringLiteral("tbsPerformance"));
    auto *perfGrid = new QGridLayout(performance);
    const struct
    {
        const char *name, *field, *caption;
    } ratings[] = {{"edtCapabilities", "ACAPABILITIES", "Total Capabilities Rating"},
                   {"edtRating", "ARATING", "Performance Evaluation"},
                   {"edtPotential", "APOTENTIAL", "Potential"},
                   {"edtIndividual", "AINDIVIDUAL", "Performance Grouping"}};
    row = 0;
    for (const auto &r : ratings) {
        DBEdit *e = yellow(performance, r.name, r.field);
        perfGrid->addWidget(widgets::label(performance, (QByteArray("lbl") + (r.name + 3)).constData(), QString::fromLatin1(r.caption)), row, 0);
        perfGrid->addWidget(e, row, 1);
        ReadOnly << e;
        ++row;
    }
    memComments = makeDataControl<DBMemo>(performance, "memComments", ds, "MCOMMENTS", 0);
    memComments->setReadOnly(true);
    memComments->setStyleSheet(QStringLiteral("background-color: yellow;"));
    // After the loop row is 4, the first row below the four ratings, and Qt::AlignTop keeps the
    // caption level with the first line of the memo.
    perfGrid->addWidget(widgets::label(performance, "lblComments", QStringLiteral("Comments")), row, 0, Qt::AlignTop);
    perfGrid->addWidget(memComments, row, 1);
    perfGrid->setColumnStretch(1, 1);
    pgcDetails->addTab(performance, QStringLiteral("Performance"));

    auto *pay = new QWidget;
    pay->setObjectName(QStringLiteral("tbsRenumeration"));
    auto *payGrid = new QGridLayout(pay);
    const struct
    {
        const char *name, *field, *caption;
    } amounts[] = {{"edtCashTarget", "BCASHTARGET", "Total Cash \"On Target\""},
                   {"edtFixed", "BFIXED", "Total Fixed"},
                   {"edtBonusTotal", "BBONUSTOTAL", "Total Bonus"},
                   {"edtCommision", "BCOMMISION", "Target Commission"},
                   {"edtSplit", "BSPLIT", "% Split"},
                   {"edtAvailability", "BAVAILABILITYALLOWANCE", "Availability Allowance"},
                   {"edtVsMkt", "BVSMKT", "Total Remuneration vs Mkt"},
                   {"edtVsHayBand", "BVSHAYBAND", "Total Remuneration vs Hay Band"},
                   {"edtBonusActual", "BBONUSACTUAL", "Bonus Achieved"},
                   {"edtCashActual", "BCASHACTUAL", "Total Cash Actual"},
                   {"edtActualAvailability", "BACTUALAVAILABILITYALLOWANCE", "Actual Availabity Allowance"},
                   {"edtTotalOvertime", "BTOTALOVERTIME", "Total Overtime Actual"},
                   {"edtActualCommision", "BACTUALCOMMISION", "Actual Commision"},
                   {"edtActualVariable", "BACTUALVARIABLE", "Actual Variable"},
                   {"edtIncrease", "BINCREASE", "%Increase"},
                   {"edtEurIncrease", "BEURINCREASE", "Eur Increase"}};
    row = 0;
    // The first eight amounts go into columns 0 and 1, the rest into columns 2 and 3. Index 8,
    // edtBonusActual, gives row 8 % 8 = 0 and column 2, and index 15, edtEurIncrease, ends at row
    // 7. A seventeenth entry would come back to row 0 of the right-hand pair and land on top of
    // edtBonusActual.
    for (const auto &a : amounts) {
        DBEdit *e = makeDataControl<DBEdit>(pay, a.name, ds, a.field, 12);
        const int column = row < 8 ? 0 : 2;
        payGrid->addWidget(widgets::label(pay, (QByteArray("lbl") + (a.name + 3)).constData(), QString::fromLatin1(a.caption)), row % 8, column);
        payGrid->addWidget(e, row % 8, column + 1);
        Amounts << e;
        ++row;
    }
    payGrid->setColumnStretch(1, 1);
    payGrid->setColumnStretch(3, 1);
    pgcDetails->addTab(pay, QStringLiteral("Renumeration"));
    page->addWidget(pgcDetails, 1);

    // The roles of the job evaluations, each once.
    try {
        // A failure to read the roles is swallowed, so the page still opens, with no roles added
        // to the list.
        cboRole->addItems(HayRoles(dmGlobal->dbsGlobalHR));
    } catch (const std::exception &) {
    }
    // QComboBox::activated is emitted for a choice by the user and not for setCurrentIndex() or
    // clear(). The list changes made in code therefore do not start the cascade again, and the
    // methods have to call each other explicitly.
    connect(cboRole, &QComboBox::activated, this, [this] { runCommand([this] { RoleChange(); }); });
    connect(cboDivision, &QComboBox::activated, this, [this] { runCommand([this] { DivisionChange(); }); });
    connect(cboPoint, &QComboBox::activated, this, [this] { runCommand([this] { PointChange(); }); });

    DBNavigator->setDataSource(ds);
    DataSets << &evaluations;
    createForm();
    LabelHayBandColumns(dmEmpTrk->qryEmpHEval);
}

// The base method may leave the query in browse state, so the state is tested afterwards.
// RoleChange() then loads the divisions for the stored role; a stored division and its point are
// left as they are, while an empty division gets the first one of the role.
void TfrmEmpHPref::cmdEditClick()
{
    TfrmBaseHR::cmdEditClick();
    if (KESTRUM_UNITY_ID::editing(dmEmpTrk->qryEmpHEval))
        RoleChange();
}

void TfrmEmpHPref::RoleChange()
{
    Query &q = dmEmpTrk->qryEmpHEval;
    if (!KESTRUM_UNITY_ID::editing(q))
        return;
    // With no list entry selected, the role stored in the row is used, so a role that is not among
    // the listed ones still finds its divisions.
    const QString role = cboRole->currentIndex() >= 0 ? cboRole->currentText() : q.fieldByName(QStringLiteral("AHAYROLE")).asString();
    if (!role.isEmpty())
        q.fieldByName(QStringLiteral("AHAYROLE")).setAsString(role);
    const QStringList divisions = HayDivisions(dmGlobal->dbsGlobalHR, role);
    const QString current = q.fieldByName(QStringLiteral("AHAYDIVISION")).asString().trimmed();
    {
        // Signals are blocked while the list is rebuilt, so that slots connected to the box do not
        // see it empty or briefly on the first item, which a combo box selects by itself when
        // items are added to an empty list.
        const QSignalBlocker quiet(cboDivision);
        cboDivision->clear();
        cboDivision->addItems(divisions);
        cboDivision->setCurrentIndex(-1);
    }
    if (!current.isEmpty()) {
        // The stored division stays, selected only when the role still has it.
        const QSignalBlocker quiet(cboDivision);
        cboDivision->setCurrentIndex(HayListIndex(divisions, current));
        if (cboDivision->currentIndex() < 0)
            cboDivision->setEditText(current);
        // A stored division ends the cascade here: the point and the values copied from it stay
        // untouched until the user picks a division or a point.
        return;
    }
    if (divisions.isEmpty())
        return;
    {
        const QSignalBlocker quiet(cboDivision);
        cboDivision->setCurrentIndex(0);
    }
    // Reached only when the row has no division yet. With divisions A and B, A is selected,
    // DivisionChange() writes it to the row and loads its points, and the first point is stored
    // and its values copied. The blocker's scope ends before this call.
    DivisionChange();
    q.fieldByName(QStringLiteral("AHAYDIVISION")).setAsString(cboDivision->currentText());
}

void TfrmEmpHPref::DivisionChange()
{
    Query &q = dmEmpTrk->qryEmpHEval;
    if (!KESTRUM_UNITY_ID::editing(q))
        return;
    // The role comes from the row and not from the box, so RoleChange() has to store a new role
    // before it calls this method.
    const QString role = q.fieldByName(QStringLiteral("AHAYROLE")).asString();
    const QString division = cboDivision->currentText();
    if (!division.isEmpty())
        q.fieldByName(QStringLiteral("AHAYDIVISION")).setAsString(division);
    const QStringList points = HayRolePoints(dmGlobal->dbsGlobalHR, role, division);
    {
        const QSignalBlocker quiet(cboPoint);
        cboPoint->clear();
        cboPoint->addItems(points);
        cboPoint->setCurrentIndex(points.isEmpty() ? -1 : 0);
    }
    // Without points for this role and division the method stops, leaving BHAYPOINT and the values
    // copied from it as they were.
    if (points.isEmpty())
        return;
    // HayScore() may yield no number for the list text; 0 is then stored.
    q.fieldByName(QStringLiteral("BHAYPOINT")).setAsFloat(HayScore(points.first()).value_or(0));
    PointChange();
}

void TfrmEmpHPref::PointChange()
{
    Query &q = dmEmpTrk->qryEmpHEval;
    if (!KESTRUM_UNITY_ID::editing(q))
        return;
    // The text is read instead of the selected index, because the box is editable and may hold a
    // point that is not in its list.
    const std::optional<double> score = HayScore(cboPoint->currentText());
    std::optional<HayPointValues> point;
    if (score) {
        q.fieldByName(QStringLiteral("BHAYPOINT")).setAsFloat(*score);
        try {
            // A failed lookup is treated like a point that was not found. The score itself is
            // already in the row by then, so only the values that depend on it are cleared, and no
            // values of an earlier point remain beside the new score.
            point = FindHayPoint(dmGlobal->dbsGlobalHR, *score);
        } catch (const std::exception &) {
        }
    }
    // A point that cannot be read or found clears the copied values.
    CopyHayPoint(q, point);
}
