#include "fCmpHay.h"

#include "Common.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"
#include "d_DBList.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "uMessages.h"
#include "forms/fPrint.h"
#include "uHay.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace { namespace KESTRUM_UNITY_ID {

// The saved point's values as the push hands them on.
HayPointValues pointValues(Query &q)
{
    const auto amount = [&q](const char *name) {
        const Field &f = q.fieldByName(QString::fromLatin1(name));
        return f.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(f.asFloat());
    };
    HayPointValues v;
    v.point = amount("BHAYPOINT");
    v.category = q.fieldByName(QStringLiteral("AHAYCAT")).asString().trimmed();
    v.grade = q.fieldByName(QStringLiteral("AHAYGRADE")).asString().trimmed();
    v.bandMin = amount("BHAYMIN");
    v.bandMax = amount("BHAYMAX");
    v.incomeMin = amount("BINCOMEMIN");
    v.incomeMax = amount("BINCOMEMAX");
    return v;
}

} } // namespace KESTRUM_UNITY_ID

void FillPrintGrid(TfrmPrint &dialog, const HayReport &report)
{
    dialog.SetColumns(report.widths, report.rows);
    for (const HayReportCell &c : report.cells)
        dialog.SetCell(c.row, c.column, c.text, c.bold, c.span);
}

void ShowHayReport(QWidget *parent, const HayReport &report, WaitCursor &wait)
{
    TfrmPrint dialog(parent);
    FillPrintGrid(dialog, report);
    wait.restore();
    dialog.exec();
}

std::function<Database *()> TfrmCmpHay::DatabaseList = []() -> Database * {
    return dmLocalDat ? dmLocalDat->dbsDbList : nullptr;
};

TfrmCmpHay::TfrmCmpHay(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpHay"));
    setWindowTitle(QStringLiteral("Hay Points & Categories"));
    DataSource *ds = &dmGlobal->dsCmpHay;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    const auto pick = [this](const char *name, const QString &list, const QString &title, DBEdit *box, const char *field) {
        auto *button = NewPickListButton(tbsEdit, name, list, title);
        SetTag(button, 12);
        button->OnClick = [box, name = QString::fromLatin1(field)](TKOPopUpList *sender) {
            if (sender->ValueOut.isEmpty())
                return;
            dmGlobal->qryCmpHay.fieldByName(name).setAsString(sender->ValueOut);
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
    edtPoint = makeDataControl<DBEdit>(tbsEdit, "edtPoint", ds, "BHAYPOINT", 0);
    add("lblPoint", QStringLiteral("Hay Point/Score"), QStringLiteral("62000"), edtPoint);
    edtCategory = makeDataControl<DBEdit>(tbsEdit, "edtCategory", ds, "AHAYCAT", 12);
    popCategory = pick("popCategory", QStringLiteral("hayCat"), QStringLiteral("Hay Category"), edtCategory, "AHAYCAT");
    add("lblCategory", QStringLiteral("Hay Category"), QStringLiteral("62001"), edtCategory, popCategory);
    edtGrade = makeDataControl<DBEdit>(tbsEdit, "edtGrade", ds, "AHAYGRADE", 12);
    popGrade = pick("popGrade", QStringLiteral("hayGrade"), QStringLiteral("Hay Grade"), edtGrade, "AHAYGRADE");
    add("lblGrade", QStringLiteral("Hay Grade"), QStringLiteral("62002"), edtGrade, popGrade);
    edtBandMin = makeDataControl<DBEdit>(tbsEdit, "edtBandMin", ds, "BHAYMIN", 12);
    add("lblBandMin", QStringLiteral("Hay Band Min"), QStringLiteral("62003"), edtBandMin);
    edtBandMax = makeDataControl<DBEdit>(tbsEdit, "edtBandMax", ds, "BHAYMAX", 12);
    add("lblBandMax", QStringLiteral("Hay Band Max"), QStringLiteral("62004"), edtBandMax);
    edtIncomeMin = makeDataControl<DBEdit>(tbsEdit, "edtIncomeMin", ds, "BINCOMEMIN", 12);
    add("lblIncomeMin", QStringLiteral("Income Range Min"), QStringLiteral("62005"), edtIncomeMin);
    edtIncomeMax = makeDataControl<DBEdit>(tbsEdit, "edtIncomeMax", ds, "BINCOMEMAX", 12);
    add("lblIncomeMax", QStringLiteral("Income Range Max"), QStringLiteral("62006"), edtIncomeMax);
    for (DBEdit *e : {edtPoint, edtBandMin, edtBandMax, edtIncomeMin, edtIncomeMax})
        e->setMaximumWidth(160);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    // The push's connection: by parameters, without a login prompt.
    updEmp.setObjectName(QStringLiteral("updEmp"));
    updEmp.setDatabaseName(QStringLiteral("updEmp"));
    updEmp.setDriverName(QStringLiteral("INTRBASE"));
    updEmp.setLoginPrompt(false);

    connect(cmdPrint, &QToolButton::clicked, this, [this] { runCommand([this] { cmdPrintClick(); }); });
    DBNavigator->setDataSource(ds);
    DataSets << &dmGlobal->qryCmpHay;
    createForm();
}

void TfrmCmpHay::SetPointBoxWritable(bool writable)
{
    edtPoint->setReadOnly(!writable);
    edtPoint->setStyleSheet(writable ? QString() : QStringLiteral("background-color: yellow;"));
}

void TfrmCmpHay::FormShow()
{
    TfrmBaseCompany::FormShow();
    cmdDelete->hide();
    SetTag(cmdDelete, 0);
    cmdDelete->setEnabled(false);
    cmdPrint->show();
    cmdPrint->setEnabled(true);
    SetPointBoxWritable(false);
    if (Query &q = dmGlobal->qryCmpHay; q.active()) {
        const QList<QPair<const char *, const char *>> titles = {
            {"BHAYPOINT", "Hay Point/Score"}, {"AHAYCAT", "Hay Category"}, {"AHAYGRADE", "Hay Grade"}, {"BHAYMIN", "Hay Band Min"},
            {"BHAYMAX", "Hay Band Max"},      {"BINCOMEMIN", "Income Min"}, {"BINCOMEMAX", "Income Max"}};
        for (const auto &[name, title] : titles)
            if (Field *f = q.findField(QString::fromLatin1(name)))
                f->setDisplayLabel(TranslateMessage(QString::fromLatin1(title)));
    }
}

void TfrmCmpHay::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    SetPointBoxWritable(true);
    edtPoint->setFocus();
}

void TfrmCmpHay::cmdEditClick()
{
    TfrmBaseCompany::cmdEditClick();
    SetPointBoxWritable(false);
    edtCategory->setFocus();
}

void TfrmCmpHay::cmdCancelClick()
{
    TfrmBaseCompany::cmdCancelClick();
    SetPointBoxWritable(false);
}

void TfrmCmpHay::cmdSaveClick()
{
    using namespace KESTRUM_UNITY_ID;
    WaitCursor wait;
    // The focus leaves the current box so that its value is taken.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    Query &points = dmGlobal->qryCmpHay;
    if (points.state() == dsInsert) {
        const Field &score = points.fieldByName(QStringLiteral("BHAYPOINT"));
        if (!score.isNull() && HayPointExists(*points.database(), score.asFloat())) {
            dialogs::showInformation(QStringLiteral("Hay point already exists"));
            return;
        }
    }
    TfrmBaseCompany::cmdSaveClick();
    if (points.state() == dsInsert || points.state() == dsEdit)
        return; // not saved: the base form has said why
    const HayPointValues values = pointValues(points);
    QStringList missed;
    try {
        PushToJobEvaluations(*points.database(), values);
    } catch (const std::exception &) {
        missed << QStringLiteral("Vezoza-VU");
    }
    if (Database *list = DatabaseList ? DatabaseList() : nullptr) {
        try {
            const QString driver = IniFile(QStringLiteral("Reraru.Ini"))
                                       .readString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD"));
            missed << PushToEmployeeEvaluations(updEmp, HayEmployeeDatabases(*list), driver, values);
        } catch (const std::exception &) {
            missed << QStringLiteral("DBLIST");
        }
    }
    SetPointBoxWritable(false);
    if (!missed.isEmpty()) {
        wait.restore();
        dialogs::showInformation(QStringLiteral("The Hay point was saved, but these databases were not updated:\n") + missed.join(QLatin1Char('\n')));
        wait.set();
    }
}

void TfrmCmpHay::cmdPrintClick()
{
    WaitCursor wait;
    try {
        ShowHayReport(this, GradeRangesReport(*dmGlobal->qryCmpHay.database(), dmGlobal->GetCompanyName()), wait);
    } catch (const std::exception &e) {
        wait.restore();
        dialogs::showInformation(QString::fromUtf8(e.what()));
    }
}
