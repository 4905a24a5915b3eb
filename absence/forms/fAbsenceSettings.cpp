/*
 * Builds the screen for the default settings of absences, kept by category, and checks a record
 * before it is saved. The edit controls, the navigator and the columns of the browse grid all work
 * on dmGlobal->qryAbsSet. A save passes through two methods: cmdSaveClick checks the category and
 * notes it in m_savedCategory, and applyUpdates turns that note into a session step that lists the
 * category. The rest of adding and saving is left to TfrmBaseCompany.
 */
#include "fAbsenceSettings.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "uGridColumns.h"
#include "uGridOrder.h"
#include "uHolSettings.h"
#include "uMessages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>

// The controls take their rows in the order of the statements, so moving one moves it on the page.
// dmGlobal must exist before the form is made; dmEmpCom or its log may be missing, and then no
// change log is attached.
TfrmAbsenceSettings::TfrmAbsenceSettings(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmAbsenceSettings"));
    setWindowTitle(QStringLiteral("Absence Default Settings"));
    DataSource *ds = &dmGlobal->dsAbsSet;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    const auto pick = [this](const char *name, const QString &list, const QString &title) {
        auto *button = NewPickListButton(tbsEdit, name, list, title, QString(), PickListsLocked);
        SetTag(button, 12);
        return button;
    };
    // The boxes stand for the texts True and False in the field, and cmdAddClick writes the same
    // False into a new record.
    const auto check = [&](const char *name, const char *field, const QString &text) {
        auto *box = makeDataControl<DBCheckBox>(tbsEdit, name, ds, field, 12);
        box->setText(text);
        box->setValueChecked(QStringLiteral("True"));
        box->setValueUnchecked(QStringLiteral("False"));
        grid->addWidget(box, row++, 1, 1, 2);
        return box;
    };
    edtCategory = makeDataControl<DBEdit>(tbsEdit, "edtCategory", ds, "ACategory", 12);
    popCategory = pick("popCategory", QStringLiteral("Absence Category"), QStringLiteral("Absence Category List"));
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblCategory", QStringLiteral("Category")), edtCategory, popCategory);
    chkAnnual = check("chkAnnual", "LAnnual", QStringLiteral("Deduct Days Lost from Leave Allowance"));
    edtDuration = makeDataControl<DBEdit>(tbsEdit, "edtDuration", ds, "NDuration", 12);
    lblDurationUnit = widgets::label(tbsEdit, "lblDurationUnit", QStringLiteral("Days"));
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblDuration", QStringLiteral("Duration")), edtDuration, lblDurationUnit);
    chkService = check("chkService", "LService", QStringLiteral("Deduct Days Lost from Service"));
    edtReason = makeDataControl<DBEdit>(tbsEdit, "edtReason", ds, "AReason", 12);
    popReason = pick("popReason", QStringLiteral("Absence Reason"), QStringLiteral("Absence Reason List"));
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblReason", QStringLiteral("Reason")), edtReason, popReason);
    edtOnCost = makeDataControl<DBEdit>(tbsEdit, "edtOnCost", ds, "NPerOnCost", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblOnCost", QStringLiteral("% On Cost")), edtOnCost);
    edtAddCost = makeDataControl<DBEdit>(tbsEdit, "edtAddCost", ds, "NAddCost", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblAddCost", QStringLiteral("Additional Cost")), edtAddCost);
    chkCertRequired = check("chkCertRequired", "LCertRequired", QStringLiteral("Is a Certificate Required"));
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    DBNavigator->setDataSource(ds);
    // Every save of the screen leaves its change-log lines.
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryAbsSet, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryAbsSet;
    createForm();
    // Asked only after createForm, because the captions and columns are set up on an open query;
    // with a closed one they are left out.
    if (dmGlobal->qryAbsSet.active()) {
        ShowGridColumns(dmGlobal->qryAbsSet, {{QStringLiteral("ACategory"), QStringLiteral("Category")},
                                              {QStringLiteral("LAnnual"), QStringLiteral("Deduct from Allowance")},
                                              {QStringLiteral("NDuration"), QStringLiteral("Duration")},
                                              {QStringLiteral("LService"), QStringLiteral("Deduct from Service")},
                                              {QStringLiteral("AReason"), QStringLiteral("Reason")},
                                              {QStringLiteral("NPerOnCost"), QStringLiteral("% On Cost")},
                                              {QStringLiteral("NAddCost"), QStringLiteral("Additional Cost")},
                                              {QStringLiteral("LCertRequired"), QStringLiteral("Certificate Required")}});
        KeepGridColumnOrder(grdBrowse, {QStringLiteral("ACategory")});
        ShowCheckBoxColumns(grdBrowse, {QStringLiteral("LAnnual"), QStringLiteral("LService"), QStringLiteral("LCertRequired")});
    }
}

// The defaults are written only if the base class has really begun a new record. In any other
// state they would change a record that already exists.
void TfrmAbsenceSettings::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    Query &q = dmGlobal->qryAbsSet;
    if (q.state() != dsInsert)
        return;
    q.fieldByName(QStringLiteral("LAnnual")).setAsString(QStringLiteral("False"));
    q.fieldByName(QStringLiteral("LService")).setAsString(QStringLiteral("False"));
}

// A category that is empty, only spaces or already present stops the save before the base class is
// called, and the focus returns to its box.
void TfrmAbsenceSettings::cmdSaveClick()
{
    Query &q = dmGlobal->qryAbsSet;
    // The typed texts reach their fields first.
    for (DBEdit *edit : {edtCategory, edtDuration, edtReason, edtOnCost, edtAddCost})
        edit->updateRecord();
    const Field &category = q.fieldByName(QStringLiteral("ACategory"));
    const auto box = [](int number) {
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), MessageText(number), DialogService::Information,
                                             DialogService::Ok);
    };
    if (category.asString().trimmed().isEmpty()) {
        box(181);
        edtCategory->setFocus();
        return;
    }
    const bool adding = q.state() == dsInsert;
    // The decision gets the old and the new category, so that the lookup can be left out where it
    // isn't needed; DuplicateQueries counts the lookups made.
    if (AbsenceCategoryNeedsCheck(adding, category.oldValue().toString(), category.asString())) {
        ++DuplicateQueries;
        if (AbsenceCategoryExists(*q.database(), category.asString())) {
            box(843);
            edtCategory->setFocus();
            return;
        }
    }
    // Set only after the checks have passed. The guard clears it on each way out, exceptions
    // included, so that an applyUpdates outside this save finds it empty and lists nothing.
    m_savedCategory = category.asString();
    const auto done = qScopeGuard([this] { m_savedCategory.clear(); });
    TfrmBaseCompany::cmdSaveClick();
}

// The step is added before the base class applies its updates. It holds its own copy of the
// category, because m_savedCategory is cleared as soon as cmdSaveClick ends.
void TfrmAbsenceSettings::applyUpdates()
{
    Database *vezoza = dmGlobal->qryAbsSet.database();
    if (!m_savedCategory.isEmpty() && vezoza)
        session().addStep([vezoza, category = m_savedCategory] { ListAbsenceCategory(*vezoza, category); });
    TfrmBaseCompany::applyUpdates();
}
