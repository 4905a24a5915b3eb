/*
 * Edits the table of Hay point scores and carries a saved point on to the evaluations that hold
 * copies of its values. cmdSaveClick() is the centre: it refuses a duplicate score, lets the base
 * form save, reads the values back from the dataset, then pushes them to the job evaluations and
 * on to the employee databases. A failed push is collected and reported but not undone, so the
 * point itself stays saved. The functions that turn a report into a print grid also serve the
 * other Hay screen through the base form.
 */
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
    // An empty field becomes a null double, not 0, so that a band without a limit is not handed on
    // as one with the limit 0.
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
    // The grid gets its size before its cells are written.
    dialog.SetColumns(report.widths, report.rows);
    for (const HayReportCell &c : report.cells)
        dialog.SetCell(c.row, c.column, c.text, c.bold, c.span);
}

void ShowHayReport(QWidget *parent, const HayReport &report, WaitCursor &wait)
{
    TfrmPrint dialog(parent);
    FillPrintGrid(dialog, report);
    // exec() returns only when the dialog is closed, so the wait cursor has to end before it.
    wait.restore();
    dialog.exec();
}

// The data module is looked up at each call, not when the program starts. A null result makes
// cmdSaveClick() leave out the employee databases.
std::function<Database *()> TfrmCmpHay::DatabaseList = []() -> Database * {
    return dmLocalDat ? dmLocalDat->dbsDbList : nullptr;
};

TfrmCmpHay::TfrmCmpHay(QWidget *parent)
    : TfrmBaseHay(parent)
{
    setObjectName(QStringLiteral("frmCmpHay"));
    setWindowTitle(QStringLiteral("Hay Points & Categories"));
    DataSource *ds = &dmGlobal->dsCmpHay;
    startRows(dmGlobal->qryCmpHay);
    edtPoint = makeDataControl<DBEdit>(tbsEdit, "edtPoint", ds, "BHAYPOINT", 0);
    edtPoint->setMaximumWidth(160);
    addRow("lblPoint", QStringLiteral("Hay Point/Score"), QStringLiteral("62000"), edtPoint);
    // Category and grade are picked from their lists; every value is typed.
    addValueRows([this, ds](const char *name, const char *field) { return makeDataControl<DBEdit>(tbsEdit, name, ds, field, 12); },
                 [this](DBEdit *box, const char *field) -> QWidget * {
                     // The assignment is also the return value, so popCategory is set while the
                     // rows are being built.
                     if (qstrcmp(field, "AHAYCAT") == 0)
                         return popCategory = pickInto("popCategory", QStringLiteral("hayCat"), QStringLiteral("Hay Category"), box, field);
                     if (qstrcmp(field, "AHAYGRADE") == 0)
                         return popGrade = pickInto("popGrade", QStringLiteral("hayGrade"), QStringLiteral("Hay Grade"), box, field);
                     return nullptr;
                 },
                 6);
    finishRows();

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
    // The read-only state and the colour are changed together here: yellow marks a locked box, and
    // an empty style sheet brings back the normal look.
    edtPoint->setReadOnly(!writable);
    edtPoint->setStyleSheet(writable ? QString() : QStringLiteral("background-color: yellow;"));
}

void TfrmCmpHay::FormShow()
{
    // The base form goes first, so that the button states set below are the ones that remain.
    TfrmBaseHay::FormShow();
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
        // A column that the dataset does not have is passed over.
        for (const auto &[name, title] : titles)
            if (Field *f = q.findField(QString::fromLatin1(name)))
                f->setDisplayLabel(TranslateMessage(QString::fromLatin1(title)));
    }
}

void TfrmCmpHay::cmdAddClick()
{
    TfrmBaseHay::cmdAddClick();
    // The base form starts the new row first; only then is the score opened for typing.
    SetPointBoxWritable(true);
    edtPoint->setFocus();
}

void TfrmCmpHay::cmdEditClick()
{
    TfrmBaseHay::cmdEditClick();
    // The score stays locked while a point is edited, because evaluations are matched to a point
    // by its score. With another score the push would go to other evaluations.
    SetPointBoxWritable(false);
    edtCategory->setFocus();
}

void TfrmCmpHay::cmdCancelClick()
{
    TfrmBaseHay::cmdCancelClick();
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
    // The check is for new points only, since an edited point would find itself. An empty score
    // skips it and goes on to the base save; a duplicate returns with the new row still open.
    if (points.state() == dsInsert) {
        const Field &score = points.fieldByName(QStringLiteral("BHAYPOINT"));
        if (!score.isNull() && HayPointExists(*points.database(), score.asFloat())) {
            dialogs::showInformation(QStringLiteral("Hay point already exists"));
            return;
        }
    }
    TfrmBaseHay::cmdSaveClick();
    // The dataset's state tells how the save went: a row that was posted has left both insert and
    // edit.
    if (points.state() == dsInsert || points.state() == dsEdit)
        return; // not saved: the base form has said why
    // The values are read after the save, so the push carries what the saved row holds and not
    // what was typed along the way.
    const HayPointValues values = pointValues(points);
    QStringList missed;
    try {
        // Each push has its own handler, so a failure here does not keep the employee databases
        // from being updated.
        PushToJobEvaluations(*points.database(), values);
    } catch (const std::exception &) {
        missed << QStringLiteral("Vezoza-VU");
    }
    // A function that is not set and one that returns null are treated alike: the step is skipped
    // and nothing is reported as missed.
    if (Database *list = DatabaseList ? DatabaseList() : nullptr) {
        try {
            const QString driver = IniFile(QStringLiteral("Reraru.Ini"))
                                       .readString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD"));
            // The call returns the databases it could not update. An exception that ends the whole
            // step, for instance while the list is being read, is recorded as DBLIST instead.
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
    printReport(GradeRangesReport);
}
