/*
 * Builds four independent dialogs in code and handles their buttons. Each constructor creates and
 * connects the widgets, and the caller fills or reads the public members. The date and scheme
 * dialogs check their input on OK and stay open after a message if it fails. The tick list closes
 * at once and leaves the ticked keys to be read, while the absence grid only shows and exports the
 * rows it was given.
 */
#include "fAbsDialogs.h"

#include "DialogService.h"
#include "UnityId.h"
#include "DBDateEdit.h"
#include "forms/fHelp.h"
#include "forms/uSharedForms.h"
#include "uAbsDialogs.h"
#include "uMessages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// The returned row has no parent: the caller must add it to a layout, which then owns it.
QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Auto default is off because a QDialog would otherwise let Enter press one of its buttons while
// the user is typing.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} } // namespace KESTRUM_UNITY_ID

// --- Select dates -------------------------------------------------------------------------------------

TfrmSelectdates::TfrmSelectdates(QWidget *parent, const QDate &today)
    : QDialog(parent)
    , m_today(today)
{
    setObjectName(QStringLiteral("frmSelectdates"));
    setWindowTitle(QStringLiteral("Select Dates"));
    auto *layout = new QVBoxLayout(this);
    lblintro = new QLabel(QStringLiteral("Please select the period you wish to view"), this);
    lblintro->setObjectName(QStringLiteral("lblintro"));
    layout->addWidget(lblintro);
    auto *grid = new QGridLayout;
    const auto picker = [this](const char *name) {
        auto *edit = new DBDateEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return edit;
    };
    dtpStartdate = picker("dtpStartdate");
    dtpEnddate = picker("dtpEnddate");
    grid->addWidget(new QLabel(QStringLiteral("Start Date"), this), 0, 0);
    grid->addWidget(dtpStartdate, 0, 1);
    lblEnd = new QLabel(QStringLiteral("End Date"), this);
    lblEnd->setObjectName(QStringLiteral("lblEnd"));
    grid->addWidget(lblEnd, 1, 0);
    grid->addWidget(dtpEnddate, 1, 1);
    layout->addLayout(grid);
    cmdOK = KESTRUM_UNITY_ID::button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = KESTRUM_UNITY_ID::button(this, "cmdCancel", QStringLiteral("Cancel"));
    layout->addLayout(KESTRUM_UNITY_ID::buttonRow(cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, &TfrmSelectdates::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(dtpStartdate, &QDateEdit::dateChanged, this, &TfrmSelectdates::dtpStartdateChange);
    adjustSize();
    try {
        AssignFormHelpContext(this);
    } catch (const std::exception &) {
        // Without the help table the dialog works, with no help context.
    }
}

void TfrmSelectdates::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs at each show, so KeepDates must be set before the dialog appears; otherwise the default
// period, worked out from m_today, replaces the dates the caller has put in.
void TfrmSelectdates::FormShow()
{
    if (KeepDates)
        return;
    const absdialogs::Period period = absdialogs::DefaultPeriod(m_today);
    dtpStartdate->setDate(period.start);
    dtpEnddate->setDate(period.end);
}

// With KeepDates the end follows each change of the start, so a caller with two different dates
// must set the start first. Setting the end to 31/03/2024 and then changing the start to
// 01/03/2024 leaves 01/03/2024 in both.
void TfrmSelectdates::dtpStartdateChange()
{
    if (KeepDates)
        dtpEnddate->setDate(dtpStartdate->date());
}

// Equal dates pass, so a period of one day is valid. isHidden is true only for a picker that was
// itself hidden, whereas isVisible would also be false while the dialog is off screen.
void TfrmSelectdates::cmdOKClick()
{
    if (dtpEnddate->isHidden() || dtpEnddate->date() >= dtpStartdate->date()) {
        accept();
        return;
    }
    dialogs::showMessage(MessageHeading(209) + MessageText(209));
    dtpStartdate->setFocus();
}

// --- List of ticks --------------------------------------------------------------------------------------

TfrmSelList::TfrmSelList(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelList"));
    setWindowTitle(QStringLiteral("List"));
    gbTemplates = new QGroupBox(QStringLiteral("Templates"), this);
    gbTemplates->setObjectName(QStringLiteral("gbTemplates"));
    gbTemplates->move(8, 8);
    gbTemplates->resize(200, 60);
    cmdok = KESTRUM_UNITY_ID::button(this, "cmdok", QStringLiteral("OK"));
    cmdCancel = KESTRUM_UNITY_ID::button(this, "cmdCancel", QStringLiteral("Cancel"));
    // The two buttons fit the 190 pixels left of the dialog's right edge.
    cmdok->setFixedWidth(85);
    cmdCancel->setFixedWidth(85);
    connect(cmdok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // This empty fill sets the dialog's fixed size and places the buttons before there are items.
    FillSchemeList({}, {});
}

// Replaces the current boxes, which are deleted at once so that Boxes can't find them beside the
// new ones. The captions set the count: a missing key gives an empty tool tip, and surplus keys
// are ignored.
void TfrmSelList::FillSchemeList(const QStringList &captions, const QStringList &keys)
{
    qDeleteAll(Boxes());
    const absdialogs::TickLayout layout = absdialogs::LayoutTicks(int(captions.size()));
    for (int i = 0; i < captions.size(); ++i) {
        auto *box = new QCheckBox(captions.at(i), gbTemplates);
        box->setObjectName(QStringLiteral("chkItem%1").arg(i));
        box->setLayoutDirection(Qt::RightToLeft); // caption on the left
        box->setToolTip(keys.value(i));
        box->setGeometry(QRect(layout.positions.at(i) + QPoint(8, 0), QSize(150, 20)));
    }
    // The group only grows, so a short list after a long one keeps the larger size. If the layout
    // needs no more than the initial 200 by 60, the dialog is 232 wide and 60 + 8 + 80 = 148 high,
    // with OK at x = 42 and Cancel at 42 + 85 + 8 = 135.
    const QSize group(std::max(gbTemplates->width(), layout.groupSize.width()), std::max(gbTemplates->height(), layout.groupSize.height()));
    gbTemplates->resize(group);
    const int height = group.height() + gbTemplates->y() + 80;
    const int width = group.width() + 32;
    setFixedSize(width, height);
    cmdok->move(width - 190, height - 60);
    cmdCancel->move(cmdok->x() + cmdok->width() + 8, height - 60);
}

// Takes direct children only, in the order of their creation, so the list follows the order of the
// captions.
QList<QCheckBox *> TfrmSelList::Boxes() const
{
    return gbTemplates->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly);
}

// A box keeps its key only in its tool tip, so rewording the tip would change what the caller
// gets.
QStringList TfrmSelList::TickedKeys() const
{
    QStringList keys;
    for (const QCheckBox *box : Boxes()) {
        if (box->isChecked())
            keys << box->toolTip();
    }
    return keys;
}

void FillSelectionList(TfrmSelList *dialog, const QStringList &captions, const QStringList &keys)
{
    dialog->FillSchemeList(captions, keys);
}

// --- Show absences -------------------------------------------------------------------------------------

TfrmShowAbs::TfrmShowAbs(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowAbs"));
    setWindowTitle(QStringLiteral("Show Absences"));
    auto *layout = new QVBoxLayout(this);
    grdAbs = new QTableWidget(0, 7, this);
    grdAbs->setObjectName(QStringLiteral("grdAbs"));
    grdAbs->setHorizontalHeaderLabels({QStringLiteral("Start Date"), QStringLiteral("End Date"), QStringLiteral("Type"),
                                       QStringLiteral("Category"), QStringLiteral("Reason"), QStringLiteral("Amount"),
                                       QStringLiteral("Used")});
    grdAbs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAbs->setSortingEnabled(true);
    grdAbs->verticalHeader()->hide();
    grdAbs->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(grdAbs);
    cmdSave = KESTRUM_UNITY_ID::button(this, "cmdSave", QStringLiteral("Save"));
    cmdExit = KESTRUM_UNITY_ID::button(this, "cmdExit", QStringLiteral("Exit"));
    layout->addLayout(KESTRUM_UNITY_ID::buttonRow(cmdSave, cmdExit));
    connect(cmdSave, &QPushButton::clicked, this, &TfrmShowAbs::cmdSaveClick);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
    resize(720, 420);
}

// Sorting is off while the row is filled: otherwise setting the cell of the sorted column could
// move the row, and the remaining cells would land in another one. A short list leaves blank
// cells, and values after the seventh are dropped.
void TfrmShowAbs::AddAbsence(const QStringList &values)
{
    const bool sorting = grdAbs->isSortingEnabled();
    grdAbs->setSortingEnabled(false);
    const int row = grdAbs->rowCount();
    grdAbs->insertRow(row);
    for (int c = 0; c < 7; ++c)
        grdAbs->setItem(row, c, new QTableWidgetItem(values.value(c)));
    grdAbs->setSortingEnabled(sorting);
}

void TfrmShowAbs::cmdSaveClick()
{
    ExportGridToExcel(grdAbs);
}

// --- Scheme values -------------------------------------------------------------------------------------

TfrmedtAbsSch::TfrmedtAbsSch(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmedtAbsSch"));
    setWindowTitle(QStringLiteral("Edit Absence Scheme"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    edtExtra = new QLineEdit(this);
    edtExtra->setObjectName(QStringLiteral("edtExtra"));
    edtCF = new QLineEdit(this);
    edtCF->setObjectName(QStringLiteral("edtCF"));
    grid->addWidget(new QLabel(QStringLiteral("Extra Days"), this), 0, 0);
    grid->addWidget(edtExtra, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Carry Forward"), this), 1, 0);
    grid->addWidget(edtCF, 1, 1);
    layout->addLayout(grid);
    cmdOK = KESTRUM_UNITY_ID::button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = KESTRUM_UNITY_ID::button(this, "cmdCancel", QStringLiteral("Cancel"));
    layout->addLayout(KESTRUM_UNITY_ID::buttonRow(cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, &TfrmedtAbsSch::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
}

// Extra Days is parsed again to place the focus: if it is a number, the problem is taken to be in
// Carry Forward. With "2" and "abc" the focus goes to edtCF; with an empty Extra Days it goes to
// edtExtra.
void TfrmedtAbsSch::cmdOKClick()
{
    const QString problem = absdialogs::CheckSchemeValues(edtExtra->text(), edtCF->text());
    if (problem.isEmpty()) {
        accept();
        return;
    }
    dialogs::showMessage(problem);
    bool ok = false;
    edtExtra->text().trimmed().toDouble(&ok);
    (ok ? edtCF : edtExtra)->setFocus();
}
