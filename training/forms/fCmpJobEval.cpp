/*
 * Edits the job evaluations, whose rows hold a score and a copy of that point's values. The
 * constructor makes the value boxes read-only and fills the list of scores; after that, a change
 * of the score's text runs cboPointChange(), which looks the point up and writes its values into
 * the row. Because the row holds copies, a later change to a point reaches it through the push in
 * TfrmCmpHay::cmdSaveClick().
 */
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
    : TfrmBaseHay(parent)
{
    setObjectName(QStringLiteral("frmCmpJobEval"));
    setWindowTitle(QStringLiteral("Hay Job Evaluations"));
    DataSource *ds = &dmGlobal->dsHayJob;
    startRows(dmGlobal->qryHayJob);
    edtRole = makeDataControl<DBEdit>(tbsEdit, "edtRole", ds, "AHAYROLE", 12);
    // The box is made before its button, whose handler keeps a pointer to it; the row comes last
    // because it takes both.
    popRole = pickInto("popRole", QStringLiteral("hayRole"), QStringLiteral("Hay Role"), edtRole, "AHAYROLE");
    addRow("lblRole", QStringLiteral("Hay Role"), QStringLiteral("63001"), edtRole, popRole);
    edtDivision = makeDataControl<DBEdit>(tbsEdit, "edtDivision", ds, "AHAYDIVISION", 12);
    popDivision = pickInto("popDivision", QStringLiteral("hayDivision"), QStringLiteral("Hay Division"), edtDivision, "AHAYDIVISION");
    addRow("lblDivision", QStringLiteral("Division"), QStringLiteral("63002"), edtDivision, popDivision);
    cboPoint = makeDataControl<DBComboBox>(tbsEdit, "cboPoint", ds, "BHAYPOINT", 12);
    // The box can be typed in, so a score may be entered without being picked from the list.
    cboPoint->setEditable(true);
    cboPoint->setMaximumWidth(160);
    addRow("lblPoint", QStringLiteral("Hay Point/Score"), QStringLiteral("62000"), cboPoint);
    // The point's values come with the chosen score: shown, never typed.
    addValueRows(
        [this, ds](const char *name, const char *field) {
            DBEdit *e = makeDataControl<DBEdit>(tbsEdit, name, ds, field, 0);
            e->setReadOnly(true);
            // Without focus the box is passed over by the Tab key and the mouse; the yellow is the
            // same mark that the locked point box of TfrmCmpHay uses.
            e->setFocusPolicy(Qt::NoFocus);
            e->setStyleSheet(QStringLiteral("background-color: yellow;"));
            return e;
        },
        nullptr, 2);
    finishRows();

    // The drop-down offers every point score, in the table's order.
    try {
        // If the scores cannot be read the screen still opens with an empty list, and a score can
        // be typed.
        cboPoint->addItems(HayPointScores(*dmGlobal->qryCmpHay.database()));
    } catch (const std::exception &) {
    }
    // Connected only after the list is filled, because adding the first items to an empty box can
    // change its text and would set the handler off.
    connect(cboPoint, &QComboBox::currentTextChanged, this, [this](const QString &text) { cboPointChange(text); });
    connect(cmdPrint, &QToolButton::clicked, this, [this] { runCommand([this] { cmdPrintClick(); }); });
    DBNavigator->setDataSource(ds);
    DataSets << &dmGlobal->qryHayJob;
    createForm();
}

void TfrmCmpJobEval::FormShow()
{
    // The base form goes first, so that the button changes below are the ones that remain.
    TfrmBaseHay::FormShow();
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
    // Outside adding and editing a change of the text must not write into the row.
    if (jobs.state() != dsEdit && jobs.state() != dsInsert)
        return;
    // The box changes at every key: a score typed through a known one ("1000" through "100")
    // must not keep that score's values, so a text that is no known score clears them.
    std::optional<HayPointValues> point;
    // A text that gives no score skips the lookup and leaves the point empty.
    if (const std::optional<double> score = HayScore(text)) {
        try {
            point = FindHayPoint(*dmGlobal->qryCmpHay.database(), *score);
        } catch (const std::exception &) {
            // a score that cannot be looked up is taken as unknown
        }
    }
    // An empty point is passed on as well, for that is what clears the row. If 100 is a point and
    // 1, 10 and 1000 are not, typing "1000" passes on nothing, nothing, the values of 100, and
    // nothing again.
    CopyHayPoint(jobs, point);
}

void TfrmCmpJobEval::cmdPrintClick()
{
    printReport(RelativityReport);
}
