/*
 * Shows the lateness rows of the current employee on a history form and derives two of their
 * fields during entry. Typing minutes sets NPOINTS and changing the date sets DEXPIRY; both
 * handlers write to the shared query of dmEmpHst, and the bound controls show the result. They act
 * only while that query is in edit or insert state and LMANUAL does not mark the row as a manual
 * entry. The constructor creates and binds the controls, registers the query in DataSets and calls
 * createForm last. Adding and editing go through TfrmBaseHR first, so the code here works on the
 * state the base leaves behind.
 */
#include "fEmpLat.h"

#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DataSetTypes.h"
#include "DataSource.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpHst.h"
#include "forms/fPoints.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "uLatenessPoints.h"

#include <QApplication>
#include <QGridLayout>
#include <QLayout>
#include <QToolButton>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// Guards the handlers against writing to a row that nobody is editing. A closed query is refused
// before its state is looked at.
bool changing(const Query &q)
{
    return q.active() && (q.state() == dsEdit || q.state() == dsInsert);
}

// Needs an open query. The callers test changing() first in the same condition, so this is not
// reached when the query is closed.
QString manualFlag(Query &q)
{
    return q.fieldByName(QStringLiteral("LMANUAL")).asString();
}

} } // namespace KESTRUM_UNITY_ID

TfrmEmpLat::TfrmEmpLat(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpLat"));
    setWindowTitle(QStringLiteral("Employee Lateness History"));
    Label2->setText(QStringLiteral("Lateness History"));
    Label2->setMinimumWidth(Label2->sizeHint().width());
    Query &q = dmEmpHst->qryEmpLat;
    dsEmpLat = new DataSource(&q, this);
    dsEmpLat->setObjectName(QStringLiteral("dsEmpLat"));

    auto *grid = new QGridLayout(tbsEdit);
    dtpDateofLateness = makeDataControl<DBDateEdit>(tbsEdit, "dtpDateofLateness", dsEmpLat, "DDATE", 12);
    txtMinutes = makeDataControl<DBEdit>(tbsEdit, "txtMinutes", dsEmpLat, "NMINUTES", 12);
    edtPoints = makeDataControl<DBEdit>(tbsEdit, "edtPoints", dsEmpLat, "NPOINTS", 12);
    DBCheckBox1 = makeDataControl<DBCheckBox>(tbsEdit, "DBCheckBox1", dsEmpLat, "LMANUAL", 12);
    DBCheckBox1->setText(QStringLiteral("Manual Entry"));
    DBCheckBox1->setMinimumWidth(DBCheckBox1->sizeHint().width());
    dtpDateofExpiry = makeDataControl<DBDateEdit>(tbsEdit, "dtpDateofExpiry", dsEmpLat, "DEXPIRY", 12);
    edtReason = makeDataControl<DBEdit>(tbsEdit, "edtReason", dsEmpLat, "AREASON", 12);
    popReason = NewPickListButton(tbsEdit, "popReason", QStringLiteral("Lateness Reason"), QStringLiteral("Lateness Reason List"));
    popReason->OnClick = [this](TKOPopUpList *sender) { popReasonClick(sender); };
    SetTag(popReason, 12);
    txtComments = makeDataControl<DBMemo>(tbsEdit, "txtComments", dsEmpLat, "MCOMMENTS", 12);

    // The minimum width is the label's own size hint, so a narrow window cannot squeeze the grid's
    // first column and cut the text.
    auto caption = [this](const char *name, const QString &text, QWidget *buddy) {
        TSuperLabel *label = NewFieldCaption(tbsEdit, name, text);
        label->setBuddy(buddy);
        label->setMinimumWidth(label->sizeHint().width());
        return label;
    };
    // The counter moves on with the last cell of each row, so the points and the manual box share
    // row 2. After the comments it stands at 6, and row - 1 gives the stretch to row 5, the
    // comments.
    int row = 0;
    grid->addWidget(caption("lblDateofLateness", QStringLiteral("Date of Lateness"), dtpDateofLateness), row, 0);
    grid->addWidget(dtpDateofLateness, row++, 1);
    grid->addWidget(caption("lblMinutes", QStringLiteral("Minutes Late"), txtMinutes), row, 0);
    grid->addWidget(txtMinutes, row++, 1);
    grid->addWidget(caption("lblPoints", QStringLiteral("Points"), edtPoints), row, 0);
    grid->addWidget(edtPoints, row, 1);
    grid->addWidget(DBCheckBox1, row++, 2);
    grid->addWidget(caption("lblDateofExpiry", QStringLiteral("Points Expiry Date"), dtpDateofExpiry), row, 0);
    grid->addWidget(dtpDateofExpiry, row++, 1);
    grid->addWidget(caption("lblReason", QStringLiteral("Reason"), edtReason), row, 0);
    grid->addWidget(edtReason, row, 1);
    grid->addWidget(popReason, row++, 2, Qt::AlignLeft);
    grid->addWidget(caption("lblComments", QStringLiteral("Comments"), txtComments), row, 0, Qt::AlignTop);
    grid->addWidget(txtComments, row++, 1, 1, 2);
    grid->setRowStretch(row - 1, 1);
    grid->setColumnStretch(1, 1);

    cmdPoints = widgets::toolButton(this, "cmdPoints", QStringLiteral("Points"));
    cmdPoints->setToolTip(QStringLiteral("Lateness Point Settings"));
    connect(cmdPoints, &QToolButton::clicked, this, [this] { runCommand([this] { cmdPointsClick(); }); });
    // The button joins the layout that holds the Exit button, which also makes it a child of that
    // bar. If there is no such layout it stays a child of the form.
    if (auto *bar = cmdExit->parentWidget(); bar && bar->layout())
        bar->layout()->addWidget(cmdPoints);

    // textChanged also fires when code loads a value, for example on moving to another row. The
    // handler therefore has to check the query's state itself.
    connect(txtMinutes, &QLineEdit::textChanged, this, [this] { txtMinutesChange(); });
    connect(dtpDateofLateness, &QDateEdit::dateChanged, this, [this] { dtpDateofLatenessChange(); });

    cmdGlobalUp->hide();
    DBNavigator->setDataSource(dsEmpLat);
    DataSets << &q;
    createForm();
}

void TfrmEmpLat::FormCreate()
{
    TfrmBaseHR::FormCreate();
}

void TfrmEmpLat::FormShow()
{
    TfrmBaseHR::FormShow();
    // The list shows the date and the minutes late.
    Query &q = dmEmpHst->qryEmpLat;
    // The loop visits all fields so that the others are hidden explicitly. Comparing upper-cased
    // names makes the match independent of the case the query returns.
    for (Field *f : q.fields()) {
        const QString name = f->fieldName().toUpper();
        f->setVisible(name == QLatin1String("DDATE") || name == QLatin1String("NMINUTES"));
        if (name == QLatin1String("DDATE"))
            f->setDisplayLabel(QStringLiteral("Date of Lateness"));
        else if (name == QLatin1String("NMINUTES"))
            f->setDisplayLabel(QStringLiteral("Minutes Late"));
    }
}

void TfrmEmpLat::cmdAddClick()
{
    TfrmBaseHR::cmdAddClick();
    Query &q = dmEmpHst->qryEmpLat;
    // The base may return without starting a new row. Only the insert state shows that there is
    // one to fill.
    if (q.state() != dsInsert)
        return;
    // A new row starts as not manual, so its points and expiry follow the minutes and the date
    // from the first entry.
    q.fieldByName(QStringLiteral("LMANUAL")).setAsString(QStringLiteral("False"));
    dtpDateofLateness->setFocus();
}

void TfrmEmpLat::cmdEditClick()
{
    TfrmBaseHR::cmdEditClick();
    dtpDateofLateness->setFocus();
}

void TfrmEmpLat::cmdPointsClick()
{
    WaitCursor wait;
    TfrmPoints points; // a window of its own (a parent would make it a child widget)
    // The hourglass covers only the building of the dialog. Without this call it would stay up
    // while the user works in it.
    wait.restore();
    points.showModal();
}

void TfrmEmpLat::txtMinutesChange()
{
    Query &q = dmEmpHst->qryEmpLat;
    if (!KESTRUM_UNITY_ID::changing(q) || !attendance::DerivesPoints(KESTRUM_UNITY_ID::manualFlag(q)))
        return;
    bool ok = false;
    const double minutes = txtMinutes->text().trimmed().toDouble(&ok);
    if (!ok)
        return; // no number yet: the points stay as they are
    try {
        // The settings are loaded at each change and not kept, so an altered points file takes
        // effect at the next keystroke.
        const attendance::PointSettings settings = attendance::LoadPointSettings(attendance::PointsFileName());
        q.fieldByName(QStringLiteral("NPOINTS")).setAsFloat(attendance::PointsForMinutes(settings, minutes));
    } catch (const std::exception &) {
        // Deriving the points is a help while typing: the row keeps its points.
    }
}

void TfrmEmpLat::dtpDateofLatenessChange()
{
    Query &q = dmEmpHst->qryEmpLat;
    const QDate date = dtpDateofLateness->value();
    // An empty or invalid date leaves the expiry as it was.
    if (!KESTRUM_UNITY_ID::changing(q) || !attendance::DerivesExpiry(KESTRUM_UNITY_ID::manualFlag(q)) || !date.isValid())
        return;
    const attendance::PointSettings settings = attendance::LoadPointSettings(attendance::PointsFileName());
    // The field takes a date and time, so the expiry is stored at midnight of its day.
    q.fieldByName(QStringLiteral("DEXPIRY")).setAsDateTime(QDateTime(attendance::ExpiryOfLateness(settings, date), QTime(0, 0)));
}

void TfrmEmpLat::popReasonClick(TKOPopUpList *sender)
{
    Query &q = dmEmpHst->qryEmpLat;
    // An empty ValueOut means there is nothing to take over, so the list cannot clear a reason. A
    // choice made while the row is not being edited is ignored.
    if (sender->ValueOut.isEmpty() || !KESTRUM_UNITY_ID::changing(q))
        return;
    q.fieldByName(QStringLiteral("AREASON")).setAsString(sender->ValueOut);
    edtReason->setFocus();
}
