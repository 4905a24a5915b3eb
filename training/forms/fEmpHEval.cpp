/*
 * Builds the page for an employee's Hay evaluation and binds its dates, ratings and comments to
 * dmEmpTrk->qryEmpHEval through one data source. Each rating is a box with a pick button beside
 * it; the button writes the chosen value to the field, and the box shows it through the binding.
 * Two further buttons open the download and upload dialogs. dmEmpTrk must exist before the page is
 * constructed, because the constructor uses it at once.
 */
#include "fEmpHEval.h"

#include "Common.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpTrk.h"
#include "uMessages.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "fHEDown.h"
#include "uTrnPages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Makes the pick button that belongs to one rating box. The handler holds the bare box pointer, so
// the box has to live as long as the button; here both are children of the same group box. The
// field name is copied, since the caller passes a temporary.
TKOPopUpList *HayPickButton(QWidget *parent, const char *name, const QString &list, DBEdit *box,
                            const QString &field)
{
    // Whether the list may be changed is settled here, with the value PickListsLocked has when the
    // page is built.
    auto *button = NewPickListButton(parent, name, list, QString(), QString(), PickListsLocked);
    TfrmBaseBasic::SetTag(button, 12);
    button->OnClick = [box, field](TKOPopUpList *sender) {
        // The data module is tested at each click, as the button may outlive it. An empty pick
        // leaves the rating alone.
        if (sender->ValueOut.isEmpty() || !dmEmpTrk)
            return;
        dmEmpTrk->qryEmpHEval.fieldByName(field).setAsString(sender->ValueOut);
        box->setFocus();
    };
    return button;
}

TfrmEmpHEval::TfrmEmpHEval(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpHEval"));
    setWindowTitle(QStringLiteral("Hay Employee Evaluation"));
    Label2->setText(QStringLiteral("Hay Employee Evaluation"));
    // The long heading takes a second line rather than widening the page past the main
    // window at its first size.
    Label2->setWordWrap(true);
    SetTag(this, 8102);
    Query &evaluations = dmEmpTrk->qryEmpHEval;
    // The page owns the data source, while the query belongs to dmEmpTrk and is only referred to.
    dsEmpHEval = new DataSource(&evaluations, this);
    dsEmpHEval->setObjectName(QStringLiteral("dsEmpHEval"));
    DataSource *ds = dsEmpHEval;

    auto *page = new QVBoxLayout(tbsEdit);
    auto *dates = new QHBoxLayout;
    dtpFrom = makeDataControl<DBDateEdit>(tbsEdit, "dtpFrom", ds, "DFROM", 12);
    dtpTo = makeDataControl<DBDateEdit>(tbsEdit, "dtpTo", ds, "DTO", 12);
    for (DBDateEdit *d : {dtpFrom, dtpTo})
        d->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    dates->addWidget(NewFieldCaption(tbsEdit, "lblFrom", QStringLiteral("Date From"), QStringLiteral("62201")));
    dates->addWidget(dtpFrom);
    dates->addSpacing(16);
    dates->addWidget(NewFieldCaption(tbsEdit, "lblTo", QStringLiteral("Date To"), QStringLiteral("62202")));
    dates->addWidget(dtpTo);
    dates->addStretch();
    cmdDownload = widgets::pushButton(tbsEdit, "cmdDownload", QStringLiteral("Download"));
    cmdUpload = widgets::pushButton(tbsEdit, "cmdUpload", QStringLiteral("Upload"));
    for (QPushButton *b : {cmdDownload, cmdUpload}) {
        SetTag(b, 51);
        dates->addWidget(b);
    }
    // Both buttons go through the same OpenHayDialog(); the variant passed decides which way the
    // data goes.
    connect(cmdDownload, &QPushButton::clicked, this, [this] { runCommand([this] { OpenHayDialog(HayVariant::EvaluationDownload, this); }); });
    connect(cmdUpload, &QPushButton::clicked, this, [this] { runCommand([this] { OpenHayDialog(HayVariant::EvaluationUpload, this); }); });
    page->addLayout(dates);

    // One rating row. The name must begin with a three-letter prefix, because group cuts off
    // exactly three characters to name the button and the label.
    struct Rating
    {
        const char *name, *field, *caption, *list, *fieldNo;
    };
    // Builds a titled box with one grid row per rating: caption, edit box, pick button. The
    // captures are by reference, which is fine as group is called only inside this constructor.
    const auto group = [&](const char *name, const QString &title, std::initializer_list<Rating> ratings) {
        auto [box, grid] = widgets::groupBox<QGridLayout>(tbsEdit, name, title);
        int row = 0;
        for (const Rating &r : ratings) {
            // Made before its button, which needs the pointer to return the focus to it.
            DBEdit *edit = makeDataControl<DBEdit>(box, r.name, ds, r.field, 12);
            // "edtDrive" without its first three characters is "Drive", which gives "popDrive"
            // here and "lblDrive" for the caption. The joined name is a temporary that lasts until
            // the call ends.
            TKOPopUpList *button = HayPickButton(box, (QByteArray("pop") + (r.name + 3)).constData(), QString::fromLatin1(r.list),
                                                 edit, QString::fromLatin1(r.field));
            grid->addWidget(NewFieldCaption(box, (QByteArray("lbl") + (r.name + 3)).constData(), QString::fromLatin1(r.caption),
                                            QString::fromLatin1(r.fieldNo)),
                            row, 0);
            grid->addWidget(edit, row, 1);
            grid->addWidget(button, row, 2);
            // Collects the boxes in the order the groups are built: five results, five
            // capabilities, then individual and potential, twelve in all.
            Ratings << edit;
            ++row;
        }
        grid->setColumnStretch(1, 1);
        return box;
    };
    auto *columns = new QHBoxLayout;
    columns->addWidget(group("grpResults", QStringLiteral("SLF Results"),
                             {{"edtRating", "ARATING", "Total Results Rating", "HAYTRR", "62203"},
                              {"edtFinancial", "AFINANCIAL", "Financials", "hayFin", "62204"},
                              {"edtEmployer", "AEMPLOYER", "Employer", "hayEmp", "62205"},
                              {"edtCustomers", "ACUSTOMERS", "Customers", "hayCust", "62206"},
                              {"edtProcesses", "APROCESSES", "Processes", "hayProc", "62207"}}));
    columns->addWidget(group("grpCapabilities", QStringLiteral("SLF Capabilities"),
                             {{"edtCapabilities", "ACAPABILITIES", "Total Capabilities Rating", "haytcr", "62208"},
                              {"edtDrive", "ADRIVE", "Drive with energy", "HAYDWE", "62209"},
                              {"edtFocus", "AFOCUS", "Focus && Execute", "hayFE", "62210"},
                              {"edtImpact", "AIMPACT", "Impact && Energise", "hayIE", "62211"},
                              {"edtGuide", "AGUIDE", "Guide with Passion", "hayGP", "62212"}}));
    page->addLayout(columns);
    auto *overall = new QHBoxLayout;
    overall->addWidget(group("grpIndividual", QStringLiteral("Total Individual Rating"),
                             {{"edtIndividual", "AINDIVIDUAL", "Total Individual Rating", "haytir", "62213"}}));
    overall->addWidget(group("grpPotential", QStringLiteral("Potential"), {{"edtPotential", "APOTENTIAL", "Potential", "Potential", "62214"}}));
    page->addLayout(overall);
    memComments = makeDataControl<DBMemo>(tbsEdit, "memComments", ds, "MCOMMENTS", 12);
    page->addWidget(NewFieldCaption(tbsEdit, "lblComments", QStringLiteral("Comments"), QStringLiteral("62240")));
    // The stretch gives the comments whatever height the rows above leave over.
    page->addWidget(memComments, 1);

    DBNavigator->setDataSource(ds);
    // Entered before createForm(), so the base page already has the query in its list when it sets
    // itself up.
    DataSets << &evaluations;
    createForm();
    LabelHayBandColumns(evaluations);
}

// Gives the two Hay band columns translated headings, with the English text as the key. Each field
// is looked up by itself, so a missing one is skipped and the other still gets its label. The
// label sits on the Field object: if the query ever builds its fields anew, this has to be called
// again.
void LabelHayBandColumns(Query &evaluations)
{
    for (const auto &[name, caption] : {std::pair{"bHayMin", "Hay Band Min"}, std::pair{"bHayMax", "Hay Band Max"}}) {
        if (Field *f = evaluations.findField(QLatin1String(name)))
            f->setDisplayLabel(TranslateMessage(QLatin1String(caption)));
    }
}
