/*
 * Shows the plan rows of one training course as a table of employees by subject and completes the
 * ticked ones with a single set of values. The grid object holds the ticks and plan row keys; the
 * model keeps only a reference to it and turns table columns into subjects and cells. Choosing a
 * course rebuilds the grid, and choosing a subject sets the bold heading and the target of the two
 * select buttons. OK checks the common values, copies them, then walks the grid and completes each
 * ticked plan row. After a bulk change to the grid the model has to be reset, since the view
 * learns of it no other way.
 */
#include "fEmpTrnMulti.h"

#include "Clock.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "DialogService.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "forms/Progress.h"
#include "forms/Superlab.h"
#include "uSettings.h"
#include "uTraining.h"
#include "uTrnPages.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

// --- The grid model ---------------------------------------------------------------------------

TrainingCompletionModel::TrainingCompletionModel(TrainingCompletionGrid &grid, QObject *parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
{
}

// A valid parent is a cell, and cells of a flat table have no children, so the count is 0 there.
// The same holds for columnCount().
int TrainingCompletionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_grid.rows().size());
}

int TrainingCompletionModel::columnCount(const QModelIndex &parent) const
{
    // Three employee columns plus a pair per subject: with 2 subjects this gives 7 columns, ticks
    // in 3 and 5, keys in 4 and 6.
    return parent.isValid() ? 0 : 3 + 2 * int(m_grid.subjects().size());
}

QVariant TrainingCompletionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Rows are read straight from the grid by position, so an index obtained before a rebuild must
    // not be used after it.
    const TrainingCompletionGrid::Row &row = m_grid.rows().at(index.row());
    const int column = index.column();
    if (column < 3) {
        if (role != Qt::DisplayRole)
            return {};
        return column == 0 ? row.staffNo : column == 1 ? row.forenames : row.surname;
    }
    // Both columns of a pair lead to the same cell: columns 5 and 6 give (5-3)/2 and (6-3)/2,
    // which are both 1, the second subject.
    const int subject = subjectOf(column);
    const TrainingCompletionGrid::Cell &cell = row.cells.at(subject);
    // The key column answers only the display role, and stays blank where the employee has no plan
    // row.
    if (isKeyColumn(column))
        return role == Qt::DisplayRole && cell.exists() ? QVariant(cell.iKey) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The text and the check state below are both derived from the same tick, so they cannot
        // disagree. A cell without a plan row has neither, which also keeps a check box from being
        // drawn in it.
        return cell.exists() ? QString(cell.ticked ? QStringLiteral("Y") : QStringLiteral("N")) : QString();
    case Qt::CheckStateRole:
        return cell.exists() ? QVariant(cell.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::BackgroundRole:
        return QColor(cell.exists() ? Qt::white : Qt::red);
    case Qt::ToolTipRole:
        // Only a missing plan row has a tooltip; it explains the red background and names the
        // subject it was asked for.
        return cell.exists() ? QVariant() : QVariant(TrainingCompletionGrid::missingComment(m_grid.subjects().at(subject)));
    default:
        return {};
    }
}

// Ticking is the only edit the table accepts. Other roles, the employee columns and the key
// columns are turned down before the grid is touched.
bool TrainingCompletionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() < 3 || isKeyColumn(index.column()))
        return false;
    // The grid has the last word: if it refuses the tick, the view gets false and no change signal
    // is sent.
    if (!m_grid.setTicked(index.row(), subjectOf(index.column()), value.toInt() == Qt::Checked))
        return false;
    // No roles are listed in the signal, so the view reads the Y/N text again together with the
    // check box.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TrainingCompletionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() < 3 || isKeyColumn(index.column()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The check box flag depends on the plan row's existence, which matches what data() returns
    // for the check state.
    const bool exists = m_grid.rows().at(index.row()).cells.at(subjectOf(index.column())).exists();
    // A red cell cannot be edited.
    return exists ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::ItemIsSelectable;
}

QVariant TrainingCompletionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings are left to the base class; the dialog hides them anyway.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The text stays empty for a key column. It is worked out before the role is looked at because
    // the font role needs it too.
    QString text;
    if (section < 3)
        text = section == 0 ? QStringLiteral("Emp. Num.") : section == 1 ? QStringLiteral("Forenames") : QStringLiteral("Surname");
    else if (!isKeyColumn(section))
        text = m_grid.subjects().value(subjectOf(section));
    if (role == Qt::DisplayRole)
        return text;
    if (role == Qt::FontRole) {
        QFont font;
        // The bold column is found by comparing heading text. The column tests are needed because
        // a key column's empty text would equal an empty bold subject, and a subject could share
        // its name with an employee caption.
        font.setBold(section >= 3 && !isKeyColumn(section) && text == m_bold);
        return font;
    }
    return {};
}

void TrainingCompletionModel::setBoldSubject(const QString &subject)
{
    m_bold = subject;
    // The whole header is announced as changed, because the heading that loses the bold font must
    // be repainted as well as the one that gains it.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// The grid has already been changed by its caller. The begin and end pair makes the attached view
// drop its old indexes and ask again for counts, headings and cells.
void TrainingCompletionModel::reset()
{
    beginResetModel();
    endResetModel();
}

// --- The dialog -------------------------------------------------------------------------------

TfrmEmpTrnMulti::TfrmEmpTrnMulti(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmEmpTrnMulti"));
    setWindowTitle(QStringLiteral("Complete Multiple Training Records"));
    BorderIcons = biSystemMenu | biMaximize;
    auto *layout = new QVBoxLayout(ClientArea);
    auto *choose = new QGridLayout;
    cboCourse = widgets::make<QComboBox>(ClientArea, "cboCourse");
    choose->addWidget(widgets::label(ClientArea, "lblCourse", QStringLiteral("Please Select a Course")), 0, 0);
    choose->addWidget(cboCourse, 1, 0);
    cboSubject = widgets::make<QComboBox>(ClientArea, "cboSubject");
    choose->addWidget(widgets::label(ClientArea, "lblSubject", QStringLiteral("Please Select a Subject")), 0, 1);
    choose->addWidget(cboSubject, 1, 1);
    choose->addWidget(widgets::label(ClientArea, "lblBold", QStringLiteral("Refers to Column which is \"Bold\"")), 1, 2);
    cmdSelect = widgets::pushButton(ClientArea, "cmdSelect", QStringLiteral("Select All"));
    cmdDeselect = widgets::pushButton(ClientArea, "cmdDeselect", QStringLiteral("Deselect All"));
    choose->addWidget(cmdSelect, 1, 3);
    choose->addWidget(cmdDeselect, 1, 4);
    choose->setColumnStretch(0, 2);
    choose->setColumnStretch(1, 2);
    layout->addLayout(choose);

    // The model works on the dialog's own Grid rather than a copy, so cmdokClick() finds the
    // user's ticks there without reading the table back.
    Model = new TrainingCompletionModel(Grid, this);
    grdCourse = widgets::make<QTableView>(ClientArea, "grdCourse");
    grdCourse->setModel(Model);
    grdCourse->verticalHeader()->hide();
    grdCourse->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grdCourse, 1);

    auto [info, infoLayout] = widgets::groupBox<QGridLayout>(ClientArea, "grpInfo", QStringLiteral("Additional Information"));
    dtpDate = widgets::make<DBDateEdit>(info, "dtpDate");
    // The completion date starts as today but can be changed; an invalid date is stopped in
    // cmdokClick().
    dtpDate->setValue(wallclock::today());
    infoLayout->addWidget(NewFieldCaption(info, "lblDate", QStringLiteral("Date"), QStringLiteral("1100")), 0, 0);
    infoLayout->addWidget(dtpDate, 0, 1);
    cboCompleted = widgets::make<QComboBox>(info, "cboCompleted");
    FillCompletedList(cboCompleted);
    infoLayout->addWidget(NewFieldCaption(info, "lblCompleted", QStringLiteral("Completed"), QStringLiteral("1104")), 1, 0);
    infoLayout->addWidget(cboCompleted, 1, 1);
    edtAssessment = widgets::lineEdit(info, "edtAssessment");
    popAssessment = NewPickListButton(info, "popAssessment", QStringLiteral("Assessment"), QString(), QString(), PickListsLocked);
    // An empty result from the pick list leaves the text already in the box as it is.
    popAssessment->OnClick = [this](TKOPopUpList *sender) {
        if (sender->ValueOut.isEmpty())
            return;
        edtAssessment->setText(sender->ValueOut);
        edtAssessment->setFocus();
    };
    infoLayout->addWidget(NewFieldCaption(info, "lblAssessment", QStringLiteral("Assessment"), QStringLiteral("1106")), 2, 0);
    infoLayout->addLayout(widgets::editRow(edtAssessment, popAssessment), 2, 1);
    edtAddCost = widgets::lineEdit(info, "edtAddCost");
    infoLayout->addWidget(NewFieldCaption(info, "lblAddCost", QStringLiteral("Additional Cost"), QStringLiteral("1118")), 3, 0);
    infoLayout->addWidget(edtAddCost, 3, 1);
    memNotes = widgets::make<QPlainTextEdit>(info, "memNotes");
    memNotes->setMaximumHeight(80);
    infoLayout->addWidget(NewFieldCaption(info, "lblNotes", QStringLiteral("Notes"), QStringLiteral("1108")), 0, 2);
    infoLayout->addWidget(memNotes, 1, 2, 3, 1);
    infoLayout->setColumnStretch(1, 1);
    infoLayout->setColumnStretch(2, 2);
    layout->addWidget(info);
    // The label is never shown by this code. It only carries the unit text that cmdokClick()
    // passes on with the completion values.
    lblUnit = widgets::label(ClientArea, "lblUnit", QStringLiteral("days"));
    lblUnit->hide();

    // The activated signal comes from a user's choice only, so clearing or filling the boxes in
    // code does not start these handlers.
    connect(cboCourse, &QComboBox::activated, this, [this] { runCommand([this] { cboCourseChange(); }); });
    connect(cboSubject, &QComboBox::activated, this, [this] { cboSubjectChange(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelectClick(); });
    connect(cmdDeselect, &QPushButton::clicked, this, [this] { cmdDeselectClick(); });

    cboCourse->addItems(TrainingCourseNames(dmGlobal->dbsGlobalHR));
    // Adding items to an empty combo box selects the first one. Removing that selection keeps the
    // box from naming a course whose rows have not been loaded.
    cboCourse->setCurrentIndex(-1);
    resize(900, 600);
    createForm();
    LoadLabelCaptions();
}

void TfrmEmpTrnMulti::cboCourseChange()
{
    cboSubject->clear();
    // The grid must be built before the model reset and before the subject list is filled, as both
    // read the new content.
    Grid.build(*dmEmpCom->dbsEmp, cboCourse->currentText(), dmEmpDts->qryEmpDts);
    Model->reset();
    cboSubject->addItems(Grid.subjects());
    cboSubject->setCurrentIndex(-1);
    // The number of columns changes with the course, so hiding and widths are set again after each
    // build. The three employee columns are left alone.
    for (int column = 3; column < Model->columnCount(); ++column) {
        grdCourse->setColumnHidden(column, TrainingCompletionModel::isKeyColumn(column));
        if (!TrainingCompletionModel::isKeyColumn(column))
            grdCourse->setColumnWidth(column, 120);
    }
}

// Only the heading font changes here; the ticks stay as they are until one of the select buttons
// is pressed.
void TfrmEmpTrnMulti::cboSubjectChange()
{
    Model->setBoldSubject(cboSubject->currentText());
}

void TfrmEmpTrnMulti::cmdSelectClick()
{
    Grid.selectAll(cboSubject->currentText());
    // Many cells may have changed at once, so the model is reset instead of signalling them one by
    // one.
    Model->reset();
}

void TfrmEmpTrnMulti::cmdDeselectClick()
{
    Grid.deselectAll(cboSubject->currentText());
    Model->reset();
}

// Each failed check shows a message, moves the focus to its box and returns with nothing written,
// so the user can correct the value and press OK again.
void TfrmEmpTrnMulti::cmdokClick()
{
    if (!dtpDate->value().isValid()) {
        dialogs::showInformation(QStringLiteral("Date Completed must be input - please do so now"));
        dtpDate->setFocus();
        return;
    }
    if (cboCompleted->currentText().isEmpty()) {
        dialogs::showInformation(QStringLiteral("Completed (Yes/No) must be input - please do so now"));
        cboCompleted->setFocus();
        return;
    }
    // Checked before the run, as the single completion does: a value the column refuses
    // would otherwise stop the run half way.
    if (edtAddCost->text().trimmed().isEmpty())
        edtAddCost->setText(QStringLiteral("0"));
    // A blank cost has been replaced by "0" by now, so leaving the box empty passes as no
    // additional cost.
    if (!IsValidAdditionalCost(edtAddCost->text())) {
        dialogs::showInformation(QStringLiteral("Additional cost is not a valid float"));
        edtAddCost->setFocus();
        return;
    }
    // The loop below processes events, so a second OK could arrive during the run. Disabling the
    // button and testing it here keeps the rows from being completed twice.
    if (!cmdok->isEnabled())
        return;
    cmdok->setEnabled(false);
    // The values are copied once before the loop. Edits made in the boxes while events are
    // processed therefore cannot give later rows different values.
    m_values = {dtpDate->value(), cboCompleted->currentText(), edtAssessment->text(), edtAddCost->text(), memNotes->toPlainText(),
                QString(), lblUnit->text()};
    Query &history = dmEmpHst->qryEmpTrn;
    if (!history.active())
        history.open();
    {
        auto progress = std::make_unique<TfrmProgress>();
        progress->setWindowTitle(QStringLiteral("Updating Employees"));
        // The meter counts employees, not plan rows, so it also moves on for an employee with
        // nothing ticked.
        progress->Meter->setMaximum(int(Grid.rows().size()));
        progress->show();
        for (int r = 0; r < Grid.rows().size(); ++r) {
            const TrainingCompletionGrid::Row &row = Grid.rows().at(r);
            progress->lblCaption->setText(row.staffNo + QLatin1Char(' ') + row.forenames + QLatin1Char(' ') + row.surname);
            progress->Meter->setValue(r + 1);
            // Without this the caption and meter would not be repainted while the loop holds the
            // thread.
            QApplication::processEvents();
            for (const TrainingCompletionGrid::Cell &cell : row.cells) {
                if (cell.ticked && cell.exists())
                    CompletePlanRow(cell.iKey);
            }
        }
    }
    // The progress window is gone by this point, as its block has ended, and the base handling of
    // OK runs only after the last row.
    TfrmBasDialog::cmdokClick();
}

void TfrmEmpTrnMulti::CompletePlanRow(int iKey)
{
    // The cost setting and the payroll cost object are obtained anew for each plan row, while the
    // history query opened by cmdokClick() is shared by the whole run.
    CompletePlanRowByKey(iKey, dmEmpHst->qryEmpTrn, m_values, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, GetCalcTrainingCost(),
                         PayrollCost(*dmEmpCom->dbsEmp), objectName());
}
