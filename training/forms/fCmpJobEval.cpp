#include "fCmpJobEval.h"

#include "Common.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_GblHR.h"
#include "fCmpHay.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "uMessages.h"
#include "uHay.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include "WaitCursor.h"

TfrmCmpJobEval::TfrmCmpJobEval(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpJobEval"));
    setWindowTitle(QStringLiteral("Hay Job Evaluations"));
    DataSource *ds = &dmGlobal->dsHayJob;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    const auto pick = [this](const char *name, const QString &list, const QString &title, DBEdit *box, const char *field) {
        auto *button = NewPickListButton(tbsEdit, name, list, title);
        SetTag(button, 12);
        button->OnClick = [box, name = QString::fromLatin1(field)](TKOPopUpList *sender) {
            if (sender->ValueOut.isEmpty())
                return;
            dmGlobal->qryHayJob.fieldByName(name).setAsString(sender->ValueOut);
            box->setFocus();
        };
        return button;
    };
    const auto add = [&](const char *label, const QString &text, const QString &fieldNo, QWidget *box, QWidget *button = nullptr) {
        grid->addWidget(NewFieldCaption(tbsEdit, label, text, fieldNo), row, 0);
        grid->addWidget(box, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    edtRole = makeDataControl<DBEdit>(tbsEdit, "edtRole", ds, "AHAYROLE", 12);
    popRole = pick("popRole", QStringLiteral("hayRole"), QStringLiteral("Hay Role"), edtRole, "AHAYROLE");
    add("lblRole", QStringLiteral("Hay Role"), QStringLiteral("63001"), edtRole, popRole);
    edtDivision = makeDataControl<DBEdit>(tbsEdit, "edtDivision", ds, "AHAYDIVISION", 12);
    popDivision = pick("popDivision", QStringLiteral("hayDivision"), QStringLiteral("Hay Division"), edtDivision, "AHAYDIVISION");
    add("lblDivision", QStringLiteral("Division"), QStringLiteral("63002"), edtDivision, popDivision);
    cboPoint = makeDataControl<DBComboBox>(tbsEdit, "cboPoint", ds, "BHAYPOINT", 12);
    cboPoint->setEditable(true);
    cboPoint->setMaximumWidth(160);
    add("lblPoint", QStringLiteral("Hay Point/Score"), QStringLiteral("62000"), cboPoint);
    const auto derived = [&](const char *name, const char *field) {
        DBEdit *e = makeDataControl<DBEdit>(tbsEdit, name, ds, field, 0);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("background-color: yellow;"));
        return e;
    };
    edtCategory = derived("edtCategory", "AHAYCAT");
    add("lblCategory", QStringLiteral("Hay Category"), QStringLiteral("62001"), edtCategory);
    edtGrade = derived("edtGrade", "AHAYGRADE");
    add("lblGrade", QStringLiteral("Hay Grade"), QStringLiteral("62002"), edtGrade);
    edtBandMin = derived("edtBandMin", "BHAYMIN");
    add("lblBandMin", QStringLiteral("Hay Band Min"), QString(), edtBandMin);
    edtBandMax = derived("edtBandMax", "BHAYMAX");
    add("lblBandMax", QStringLiteral("Hay Band Max"), QString(), edtBandMax);
    edtIncomeMin = derived("edtIncomeMin", "BINCOMEMIN");
    add("lblIncomeMin", QStringLiteral("Income Range Min"), QString(), edtIncomeMin);
    edtIncomeMax = derived("edtIncomeMax", "BINCOMEMAX");
    add("lblIncomeMax", QStringLiteral("Income Range Max"), QString(), edtIncomeMax);
    for (DBEdit *e : {edtCategory, edtGrade, edtBandMin, edtBandMax, edtIncomeMin, edtIncomeMax})
        e->setMaximumWidth(160);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    // The drop-down offers every point score, in the table's order.
    try {
        cboPoint->addItems(HayPointScores(*dmGlobal->qryCmpHay.database()));
    } catch (const std::exception &) {
    }
    connect(cboPoint, &QComboBox::currentTextChanged, this, [this](const QString &text) { cboPointChange(text); });
    connect(cmdPrint, &QToolButton::clicked, this, [this] { runCommand([this] { cmdPrintClick(); }); });
    DBNavigator->setDataSource(ds);
    DataSets << &dmGlobal->qryHayJob;
    createForm();
}

void TfrmCmpJobEval::FormShow()
{
    TfrmBaseCompany::FormShow();
    cmdFilter->hide();
    cmdPrint->show();
    cmdPrint->setEnabled(true);
    if (Query &q = dmGlobal->qryHayJob; q.active()) {
        const QList<QPair<const char *, const char *>> titles = {
            {"AHAYROLE", "Hay Role"},         {"AHAYDIVISION", "Division"},  {"BHAYPOINT", "Hay Point/Score"},
            {"AHAYCAT", "Hay Category"},      {"AHAYGRADE", "Hay Grade"},    {"BHAYMIN", "Hay Band Min"},
            {"BHAYMAX", "Hay Band Max"},      {"BINCOMEMIN", "Income Min"}, {"BINCOMEMAX", "Income Max"}};
        for (const auto &[name, title] : titles)
            if (Field *f = q.findField(QString::fromLatin1(name)))
                f->setDisplayLabel(TranslateMessage(QString::fromLatin1(title)));
    }
}

void TfrmCmpJobEval::cboPointChange(const QString &text)
{
    Query &jobs = dmGlobal->qryHayJob;
    if (jobs.state() != dsEdit && jobs.state() != dsInsert)
        return;
    // The box changes at every key: a score typed through a known one ("1000" through "100")
    // must not keep that score's values, so a text that is no known score clears them.
    std::optional<HayPointValues> point;
    if (const std::optional<double> score = HayScore(text)) {
        try {
            point = FindHayPoint(*dmGlobal->qryCmpHay.database(), *score);
        } catch (const std::exception &) {
            // a score that cannot be looked up is taken as unknown
        }
    }
    CopyHayPoint(jobs, point);
}

void TfrmCmpJobEval::cmdPrintClick()
{
    WaitCursor wait;
    try {
        ShowHayReport(this, RelativityReport(*dmGlobal->qryHayJob.database(), dmGlobal->GetCompanyName()), wait);
    } catch (const std::exception &e) {
        wait.restore();
        dialogs::showInformation(QString::fromUtf8(e.what()));
    }
}
