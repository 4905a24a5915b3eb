/*
 * Shows the CSO report dialog and moves data between its widgets and the cso functions that do the
 * calculating, storing and exporting. FormCreate() fills the set-up grids and options;
 * CurrentSetup() later reads them back as one cso::Setup for the handlers that compute. Run CSO
 * Report validates that set-up, saves it, fills the Export page and shows the figures in three
 * stages in ResultGrids. The figures stay editable, and the export reads the widgets, so hand
 * corrections reach the workbook. PayrollCondition and DefineKind carry state from one click to a
 * later one.
 */
#include "fCSO.h"

#include "Aliases.h"
#include "DBDateEdit.h"
#include "Database.h"
#include "DialogService.h"
#include "UnityId.h"
#include "uShared.h"
#include "forms/fBaseBlk.h"
#include "forms/fMainForm.h"
#include "uConnections.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// The "Setting" column of a set-up grid: a drop-down of fixed items; the empty items clear it.
class FixedListDelegate : public QStyledItemDelegate
{
public:
    // The view does not take ownership of a column delegate, so the parent passed here, the grid,
    // is what deletes it.
    FixedListDelegate(QStringList items, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_items(std::move(items))
    {
    }
    // A fresh drop-down is made for each edit; the view deletes it when the edit ends.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItems(m_items);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // Text that is not in the list gives index -1, which is raised to 0, so the first item is
        // preselected. With the items Y and N, a cell holding "X" opens on "Y", and committing the
        // editor stores "Y".
        box->setCurrentIndex(std::max(0, int(m_items.indexOf(index.data().toString()))));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Stores the visible text, not the index; CurrentSetup() and setEditorData() both work
        // from that text.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    QStringList m_items;
};

// Makes a cell for the caller to put in a grid, which then owns it. A cell that is not editable
// can still be selected, and its missing edit flag is also what showFigures() uses to recognise
// header cells.
QTableWidgetItem *item(const QString &text, bool editable)
{
    auto *cell = new QTableWidgetItem(text);
    if (!editable)
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

// Makes an empty grid whose second column gets a drop-down of `settings`. Pass an empty list when
// the drop-down belongs in another column, as the payroll and pay-element grids do, and set the
// delegate afterwards.
QTableWidget *setupGrid(QWidget *parent, const QString &name, const QStringList &captions, const QStringList &settings)
{
    auto *grid = new QTableWidget(0, captions.size(), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(captions);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Any edit trigger opens the editor, so a single click on a Setting cell is enough to bring up
    // its drop-down.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    if (!settings.isEmpty())
        grid->setItemDelegateForColumn(1, new FixedListDelegate(settings, grid));
    return grid;
}

// A result grid: its header rows and row captions are fixed cells of the grid itself, as the
// figures refer to rows by number; the figures are editable.
QTableWidget *resultGrid(QWidget *parent, const QString &name)
{
    // The layout supplies the captions and the row count. The loop below reads four cells from
    // each row with at(), so a layout row must have at least four.
    const cso::Grid layout = cso::NewResultGrid(name);
    auto *grid = new QTableWidget(int(layout.size()), 4, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setWordWrap(true);
    // The bars can stay off because the grid is fixed below to the full height of its rows, and
    // the page around it scrolls instead.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Captions in a wide first column, the three groups sharing the rest.
    constexpr int captionWidth = 300;
    constexpr int groupWidth = 200; // the narrowest a group column gets at the screen's size
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // This must follow the call that stretches the whole header, which would otherwise set the
    // caption column back to stretching.
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    grid->setColumnWidth(0, captionWidth);
    // 300 for the captions and three times 200 for the groups make a minimum of 900 pixels.
    grid->setMinimumWidth(captionWidth + 3 * groupWidth);
    // The five grids named here have a second header row; the others have one. A wrong count would
    // make a header row editable, and showFigures() would then overwrite it.
    const int headerRows = name == QLatin1String("grdFullTime") || name == QLatin1String("grdFullWages")
            || name == QLatin1String("grdPaidConHrs") || name == QLatin1String("grdFtHolHrs") || name == QLatin1String("grdSocial")
        ? 2
        : 1;
    QFont bold = grid->font();
    bold.setBold(true);
    // The total starts with the frame at top and bottom, and each row height is added as it is
    // set.
    int height = 2 * grid->frameWidth();
    for (int r = 0; r < layout.size(); ++r) {
        int textHeight = grid->fontMetrics().lineSpacing();
        for (int c = 0; c < 4; ++c) {
            const bool header = r < headerRows;
            // Only the figure cells, right of the caption and below the header rows, can be
            // edited.
            QTableWidgetItem *cell = item(layout.at(r).at(c), !header && c > 0);
            if (header) {
                cell->setFont(bold);
                cell->setBackground(grid->palette().button());
            }
            if (c > 0 && !header)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, cell);
            // Text is measured at the narrowest width it can get, less 12 pixels of margin: 288
            // for a caption and 188 for a group column. A group column that is stretched wider
            // needs no more lines, so the row height still fits.
            const int room = (c == 0 ? captionWidth : groupWidth) - 12;
            const QRect wrapped = QFontMetrics(header ? bold : grid->font())
                                      .boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, layout.at(r).at(c));
            textHeight = std::max(textHeight, wrapped.height());
        }
        // The tallest cell decides the row height, with 10 pixels added so that the text does not
        // touch the grid lines.
        grid->setRowHeight(r, textHeight + 10);
        height += grid->rowHeight(r);
    }
    grid->setFixedHeight(height);
    return grid;
}

// Replaces the content of a listing. The first row of `rows` holds the captions, so five rows give
// a header and four lines. With no rows at all the lines are cleared and the present captions
// stay. The cells are read-only, and callers hide their helper columns again after each fill.
void fillListing(QTableWidget *grid, const cso::Grid &rows)
{
    grid->clearContents();
    grid->setRowCount(0);
    if (rows.isEmpty())
        return;
    grid->setColumnCount(int(rows.first().size()));
    grid->setHorizontalHeaderLabels(rows.first());
    grid->setRowCount(int(rows.size()) - 1);
    // Starts at 1 to skip the captions; source row 1 lands in grid row 0.
    for (int r = 1; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            grid->setItem(r - 1, c, item(rows.at(r).at(c), false));
    }
    grid->resizeColumnsToContents();
}

// A read-only listing that has captions but no lines until fillListing() supplies them.
QTableWidget *listingGrid(QWidget *parent, const QString &name, const QStringList &captions)
{
    auto *grid = new QTableWidget(0, captions.size(), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(captions);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->resizeColumnsToContents();
    return grid;
}

// The scroll area takes ownership of `content` and is itself adopted by the layout the caller adds
// it to. Resizing is on so that the content follows the page width and scrolls only when it cannot
// shrink further.
QWidget *scrolled(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// A cell that was never set has no item, and reads as empty text here instead of being
// dereferenced.
QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *cell = grid->item(row, column);
    return cell ? cell->text() : QString();
}

// The caption of the employee field the return reads as the contract type, as Employee Details
// shows it (the data dictionary's), else its column name.
QString contractFieldCaption(const cso::Setup &setup)
{
    try {
        // A caption of blanks counts as none and falls through to the names below, just like a
        // dictionary that cannot be read.
        if (const QString caption = FieldCaption(setup.columns.contract, QStringLiteral("Master")).trimmed(); !caption.isEmpty())
            return caption;
    } catch (const DbError &) {
        // A dictionary that cannot be read: the column's own name.
    }
    // The FPTime column, in any letter case, gets a fixed readable caption, with a single
    // backslash once the escape is resolved; another column is shown under its own name.
    return setup.columns.contract.compare(QLatin1String("FPTime"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Full \\ Part Time")
                                                                                           : setup.columns.contract;
}

} } // namespace KESTRUM_UNITY_ID

TfrmCSO::TfrmCSO(QWidget *parent)
    : QDialog(parent)
{
    using namespace KESTRUM_UNITY_ID;
    setObjectName(QStringLiteral("frmCSO"));
    setWindowTitle(QStringLiteral("CSO Report"));
    setModal(true);
    resize(1000, 700);
    auto *layout = new QVBoxLayout(this);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    // Nine pages: tabs a little tighter than the default, so that all show at the screen's size.
    pgcMain->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 7px; }"));
    layout->addWidget(pgcMain);
    // Adds the next tab, so the order of the calls below is the order of the tabs. "Quarter Dates"
    // has to stay first, as FormCreate() opens index 0, and the object name "tbs2" is looked up
    // when a report is run.
    auto page = [this](const QString &name, const QString &caption) {
        auto *w = new QWidget;
        w->setObjectName(name);
        pgcMain->addTab(w, caption);
        return w;
    };
    QWidget *tbs1 = page(QStringLiteral("tbs1"), QStringLiteral("Quarter Dates"));
    QWidget *tbs2 = page(QStringLiteral("tbs2"), QStringLiteral("Number of Persons Employed"));
    QWidget *sheet3 = page(QStringLiteral("xpTabSheet3"), QStringLiteral("Total Wages and Salaries"));
    QWidget *sheet4 = page(QStringLiteral("xpTabSheet4"), QStringLiteral("Total Hours Not Worked"));
    QWidget *contribs = page(QStringLiteral("tbsErContribs"), QStringLiteral("Employer Contribs"));
    QWidget *sheet1 = page(QStringLiteral("xpTabSheet1"), QStringLiteral("Export"));
    QWidget *data = page(QStringLiteral("Data"), QStringLiteral("Data"));
    QWidget *hours = page(QStringLiteral("tbsHours"), QStringLiteral("Hours"));
    QWidget *jobs = page(QStringLiteral("xpTabSheet2"), QStringLiteral("Job Titles"));

    // Creates the three run buttons as well, so it must come before the connections at the end of
    // this constructor.
    buildQuarterPage(tbs1);

    // The grids are created once under the dialog and filed by name; adding them to a page layout
    // below moves them to that page. The names used below must be among ResultGridNames(), since a
    // lookup of another name yields null.
    for (const QString &name : cso::ResultGridNames())
        ResultGrids.insert(name, resultGrid(this, name));
    auto gridPage = [this](QWidget *pageWidget, const QStringList &names, QWidget *extra = nullptr) {
        auto *content = new QWidget;
        auto *v = new QVBoxLayout(content);
        for (const QString &name : names) {
            // A name with a leading # is not a grid but a heading: "#Total Hours Paid" becomes a
            // bold label without the #.
            if (name.startsWith(QLatin1Char('#'))) {
                auto *heading = new QLabel(name.mid(1), content);
                QFont f = heading->font();
                f.setBold(true);
                heading->setFont(f);
                v->addWidget(heading);
                continue;
            }
            v->addWidget(ResultGrids.value(name));
        }
        if (extra)
            v->addWidget(extra);
        // The stretch keeps the fixed-height grids together at the top when the page is taller
        // than they are.
        v->addStretch(1);
        auto *outer = new QVBoxLayout(pageWidget);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scrolled(content));
    };
    gridPage(tbs2, {QStringLiteral("grdFullTime"), QStringLiteral("grdPartTime"), QStringLiteral("grdAvgApprentices"),
                    QStringLiteral("grdAvgOtherEmployees"), QStringLiteral("grdMinWage")});
    gridPage(sheet3, {QStringLiteral("grdFullWages"), QStringLiteral("grdPartWages"), QStringLiteral("grdAppWages"),
                      QStringLiteral("#Total Hours Paid"), QStringLiteral("grdPaidConHrs"), QStringLiteral("grdPaidOTHrs")});

    // The check box and its note share one container, because gridPage() takes a single extra
    // widget to place under the grids.
    auto *amalgamate = new QWidget;
    auto *am = new QVBoxLayout(amalgamate);
    am->setContentsMargins(0, 0, 0, 0);
    chkAmalgamate = new QCheckBox(QStringLiteral("Amalgamate Paid Hours not Worked with Paid Hours Worked (previous screen)"), amalgamate);
    chkAmalgamate->setObjectName(QStringLiteral("chkAmalgamate"));
    auto *note = new QLabel(QStringLiteral("- This applies to \"Part 3\" of the output excel sheet"), amalgamate);
    am->addWidget(chkAmalgamate);
    am->addWidget(note);
    gridPage(sheet4, {QStringLiteral("grdFtHolHrs"), QStringLiteral("grdPtHolHrs"), QStringLiteral("grdAppHolHrs")}, amalgamate);

    // Employer contributions: the social-cost grid with its three "Define >" buttons beside
    // it, and the pay-element tick list they open.
    {
        auto *content = new QWidget;
        auto *grid = new QGridLayout(content);
        grid->addWidget(ResultGrids.value(QStringLiteral("grdPension")), 0, 0);
        grid->addWidget(ResultGrids.value(QStringLiteral("grdSocial")), 1, 0);
        // The "Define >" buttons sit in a column of their own beside their rows.
        QTableWidget *social = ResultGrids.value(QStringLiteral("grdSocial"));
        // A fifth column is added to the four that resultGrid() made. Figures go to columns 1 to
        // 3, so they leave the buttons alone. A button is a cell widget and not an item, so
        // GridTexts() returns an empty fifth text for these rows.
        social->setColumnCount(5);
        social->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Fixed);
        social->setColumnWidth(4, 90);
        auto defineButton = [&](const QString &name, int row) {
            auto *b = new QPushButton(QStringLiteral("Define >"), social);
            b->setObjectName(name);
            social->setCellWidget(row, 4, b);
            return b;
        };
        // Rows 3, 4 and 5 count from zero and include the two header rows. They are tied to the
        // layout of grdSocial, so a row inserted there means changing these numbers too.
        btnDefineIncCont = defineButton(QStringLiteral("btnDefineIncCont"), 3);
        btnDefineRedundancy = defineButton(QStringLiteral("btnDefineRedundancy"), 4);
        btnDefineOtherPayments = defineButton(QStringLiteral("btnDefineOtherPayments"), 5);
        grdPayElements = setupGrid(content, QStringLiteral("grdPayElements"), {QStringLiteral("Tick"), QStringLiteral("Pay Element")}, {});
        // Here the drop-down belongs in the first column, which is why setupGrid() was given no
        // settings.
        grdPayElements->setItemDelegateForColumn(0, new FixedListDelegate({QStringLiteral("Y"), QStringLiteral("N")}, grdPayElements));
        grdPayElements->setMinimumHeight(160);
        // The list and its save button stay hidden until a "Define >" button is clicked.
        grdPayElements->hide();
        grid->addWidget(grdPayElements, 2, 0);
        btnSaveSettings = new QPushButton(QStringLiteral("Save Settings"), content);
        btnSaveSettings->setObjectName(QStringLiteral("btnSaveSettings"));
        btnSaveSettings->hide();
        grid->addWidget(btnSaveSettings, 3, 0, Qt::AlignLeft);
        grid->setRowStretch(4, 1);
        auto *outer = new QVBoxLayout(contribs);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scrolled(content));
    }

    // Creates cmdFile and cmdExcel, which are connected further down.
    buildExportPage(sheet1);

    {
        auto *v = new QVBoxLayout(data);
        v->addWidget(new QLabel(QStringLiteral("People on Minimum wage"), data));
        grdMin = listingGrid(data, QStringLiteral("grdMin"),
                             {QStringLiteral("Emp No"), QStringLiteral("Forenames"), QStringLiteral("Surname"), QStringLiteral("DOJ"),
                              QStringLiteral("DOL"), QStringLiteral("Min"), QStringLiteral("Pay")});
        // The "Pay" column is filled but not shown; xpButton1Click() hides it again after each
        // refill.
        grdMin->setColumnHidden(6, true);
        v->addWidget(grdMin);
    }
    {
        auto *v = new QVBoxLayout(hours);
        grdEmp = listingGrid(hours, QStringLiteral("grdEmp"),
                             {QStringLiteral("Emp No"), QStringLiteral("Forenames"), QStringLiteral("Surname"), QStringLiteral("Jobtitle"),
                              QStringLiteral("Contact Type"), QStringLiteral("Hours"), QStringLiteral("PayPeriod"),
                              QStringLiteral("Payments#"), QStringLiteral("Total"), QStringLiteral("Worked"), QStringLiteral("Expected"),
                              QStringLiteral("col"), QStringLiteral("Row")});
        // Worked, Expected, col and Row are kept in the listing but hidden. The same four numbers
        // are repeated wherever grdEmp is refilled, so a change of columns must be made there too.
        for (int c : {9, 10, 11, 12})
            grdEmp->setColumnHidden(c, true);
        v->addWidget(grdEmp);
    }
    {
        auto *v = new QVBoxLayout(jobs);
        grdJobs = listingGrid(jobs, QStringLiteral("grdJobs"),
                              {QStringLiteral("Emp No"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                               QStringLiteral("Jobtitle"), QStringLiteral("Contact Type"), QStringLiteral("DOJ"), QStringLiteral("DOL"),
                               QStringLiteral("Type"), QStringLiteral("Basis"), QStringLiteral("Start"), QStringLiteral("End"),
                               QStringLiteral("Hired"), QStringLiteral("Both")});
        v->addWidget(grdJobs);
        cmdJobTitle = new QPushButton(QStringLiteral("Get Job Title Report"), jobs);
        cmdJobTitle->setObjectName(QStringLiteral("cmdJobTitle"));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(cmdJobTitle);
        v->addLayout(row);
    }

    // Wraps a member function so that the click runs it through runCommand(). Both lambdas copy
    // `handler`, as the connection outlives this constructor and its local variables.
    auto run = [this](void (TfrmCSO::*handler)()) {
        return [this, handler] { TfrmBaseBlank::runCommand([this, handler] { (this->*handler)(); }); };
    };
    connect(xpButton1, &QPushButton::clicked, this, run(&TfrmCSO::xpButton1Click));
    connect(xpButton2, &QPushButton::clicked, this, run(&TfrmCSO::xpButton2Click));
    connect(cmdHours, &QPushButton::clicked, this, run(&TfrmCSO::cmdHoursClick));
    connect(cmdJobTitle, &QPushButton::clicked, this, run(&TfrmCSO::cmdJobTitleClick));
    connect(btnDefineIncCont, &QPushButton::clicked, this, run(&TfrmCSO::btnDefineIncContClick));
    connect(btnDefineRedundancy, &QPushButton::clicked, this, run(&TfrmCSO::btnDefineRedundancyClick));
    connect(btnDefineOtherPayments, &QPushButton::clicked, this, run(&TfrmCSO::btnDefineOtherPaymentsClick));
    connect(btnSaveSettings, &QPushButton::clicked, this, run(&TfrmCSO::btnSaveSettingsClick));
    // clicked is used because setChecked() does not emit it: loading the stored option in
    // FormCreate() therefore does not write it straight back.
    connect(chkAmalgamate, &QCheckBox::clicked, this, run(&TfrmCSO::chkAmalgamateClick));
    connect(cmdFile, &QPushButton::clicked, this, run(&TfrmCSO::cmdFileClick));
    connect(cmdExcel, &QPushButton::clicked, this, run(&TfrmCSO::cmdExcelClick));
}

void TfrmCSO::buildQuarterPage(QWidget *page)
{
    using namespace KESTRUM_UNITY_ID;
    auto *grid = new QGridLayout(page);
    grdJobtitle = setupGrid(page, QStringLiteral("grdJobtitle"), {QStringLiteral("Job Title"), QStringLiteral("Setting")},
                            cso::JobTitleItems());
    grdContractType = setupGrid(page, QStringLiteral("grdContractType"), {QStringLiteral("Contract Type"), QStringLiteral("Setting")},
                                cso::ContractItems());
    grdAbsenceType = setupGrid(page, QStringLiteral("grdAbsenceType"), {QStringLiteral("Absence Type"), QStringLiteral("Setting")},
                               cso::AbsenceItems());
    grdPay = setupGrid(page, QStringLiteral("grdPay"), {QStringLiteral("Pay Element"), QStringLiteral("Setting")},
                       cso::PayElementItems());
    grdPayroll = setupGrid(page, QStringLiteral("grdPayroll"),
                           {QStringLiteral("Payroll"), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Include")}, {});
    // The payroll grid has its drop-down in the Include column, not in column 1, which holds the
    // From date.
    grdPayroll->setItemDelegateForColumn(3, new FixedListDelegate({QStringLiteral("Y"), QStringLiteral("N")}, grdPayroll));
    grid->addWidget(grdJobtitle, 0, 0);
    grid->addWidget(grdContractType, 0, 1);
    grid->addWidget(grdAbsenceType, 0, 2);
    grid->addWidget(grdPay, 1, 0);
    grid->addWidget(grdPayroll, 1, 1);

    auto *options = new QGroupBox(page);
    auto *form = new QFormLayout(options);
    // FormCreate() replaces this 7.5 with the stored hours. The minimum wage below is not reloaded
    // there, so a newly opened screen starts at 8.65.
    edtHours = new QLineEdit(QStringLiteral("7.5"), options);
    edtHours->setObjectName(QStringLiteral("edtHours"));
    edMinWage = new QLineEdit(QStringLiteral("8.65"), options);
    edMinWage->setObjectName(QStringLiteral("edMinWage"));
    cbTaxYear = new QComboBox(options);
    cbTaxYear->setObjectName(QStringLiteral("cbTaxYear"));
    // The year can be typed as well as picked. With NoInsert a typed year stays in the edit text,
    // which CurrentSetup() reads, and is not added to the list.
    cbTaxYear->setEditable(true);
    cbTaxYear->setInsertPolicy(QComboBox::NoInsert);
    // Dates are typed as a whole ("dd/mm/yyyy"), as in every date field of the program.
    dtpStart = new DBDateEdit(options);
    dtpStart->setObjectName(QStringLiteral("dtpStart"));
    dtpEnd = new DBDateEdit(options);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit *d : {dtpStart, dtpEnd}) {
        d->setCalendarPopup(true);
        // Capital MM is the month; in Qt's formats a small mm means minutes.
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cbxUseWTE = new QCheckBox(QStringLiteral("Use WTE"), options);
    cbxUseWTE->setObjectName(QStringLiteral("cbxUseWTE"));
    form->addRow(QStringLiteral("Hours Per Day"), edtHours);
    form->addRow(QStringLiteral("Minimum Wage"), edMinWage);
    form->addRow(QStringLiteral("Tax Year"), cbTaxYear);
    form->addRow(QStringLiteral("Start Date"), dtpStart);
    form->addRow(QStringLiteral("End Date"), dtpEnd);
    form->addRow(QString(), cbxUseWTE);
    xpButton1 = new QPushButton(QStringLiteral("Run CSO Report"), options);
    xpButton1->setObjectName(QStringLiteral("xpButton1"));
    cmdHours = new QPushButton(QStringLiteral("Hours"), options);
    cmdHours->setObjectName(QStringLiteral("cmdHours"));
    xpButton2 = new QPushButton(QStringLiteral("Exit"), options);
    xpButton2->setObjectName(QStringLiteral("xpButton2"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(xpButton1);
    buttons->addWidget(cmdHours);
    buttons->addWidget(xpButton2);
    form->addRow(buttons);
    grid->addWidget(options, 1, 2);
}

// Creates the company, declaration and file fields. They start empty: a report run fills all but
// the file name, and the user may then correct them before exporting.
void TfrmCSO::buildExportPage(QWidget *page)
{
    auto edit = [page](const QString &name) {
        auto *e = new QLineEdit(page);
        e->setObjectName(name);
        return e;
    };
    auto *v = new QVBoxLayout(page);
    auto *company = new QGroupBox(QStringLiteral("Company"), page);
    auto *cf = new QFormLayout(company);
    // Lets the edits take the full width of the box instead of their preferred size, whatever the
    // platform style does by default.
    cf->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edtYear = edit(QStringLiteral("edtYear"));
    edtQuarter = edit(QStringLiteral("edtQuarter"));
    edtName = edit(QStringLiteral("edtName"));
    auto *period = new QHBoxLayout;
    period->addWidget(edtYear);
    period->addWidget(new QLabel(QStringLiteral("Quarter"), page));
    period->addWidget(edtQuarter);
    cf->addRow(QStringLiteral("Year"), period);
    cf->addRow(QStringLiteral("Name"), edtName);
    auto *address = new QGroupBox(QStringLiteral("Address"), page);
    auto *av = new QVBoxLayout(address);
    // Appended in order, so edtAddress1 is at index 0 and edtAddress5 at index 4. xpButton1Click()
    // fills the five by index, and the count must match there.
    for (int i = 1; i <= 5; ++i) {
        QLineEdit *e = edit(QStringLiteral("edtAddress%1").arg(i));
        edtAddress << e;
        av->addWidget(e);
    }
    cf->addRow(address);
    edtDlcDiffer = edit(QStringLiteral("edtDlcDiffer"));
    edtDlcEnterpriseNo = edit(QStringLiteral("edtDlcEnterpriseNo"));
    cf->addRow(QStringLiteral("If Different Name/Address than CSO Records"), edtDlcDiffer);
    cf->addRow(QStringLiteral("Enterprise Number"), edtDlcEnterpriseNo);
    auto *declaration = new QGroupBox(QStringLiteral("DECLARATION"), page);
    auto *df = new QFormLayout(declaration);
    df->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edtDlcName = edit(QStringLiteral("edtDlcName"));
    edtDlcPhone = edit(QStringLiteral("edtDlcPhone"));
    edtDlcEmail = edit(QStringLiteral("edtDlcEmail"));
    edtDlcDate = edit(QStringLiteral("edtDlcDate"));
    edtDlcPosition = edit(QStringLiteral("edtDlcPosition"));
    df->addRow(QStringLiteral("Name"), edtDlcName);
    df->addRow(QStringLiteral("Phone"), edtDlcPhone);
    df->addRow(QStringLiteral("E-Mail"), edtDlcEmail);
    df->addRow(QStringLiteral("Date"), edtDlcDate);
    df->addRow(QStringLiteral("Position in Organisation"), edtDlcPosition);
    auto *top = new QHBoxLayout;
    top->addWidget(company, 1);
    top->addWidget(declaration, 1);
    v->addLayout(top);
    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Filename"), page));
    edtFilename = edit(QStringLiteral("edtFilename"));
    file->addWidget(edtFilename, 1);
    cmdFile = new QPushButton(QStringLiteral("..."), page);
    cmdFile->setObjectName(QStringLiteral("cmdFile"));
    file->addWidget(cmdFile);
    cmdExcel = new QPushButton(QStringLiteral("Export to Excel"), page);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    file->addWidget(cmdExcel);
    v->addLayout(file);
    v->addStretch(1);
}

// Replaces the rows of a set-up grid with values and their settings. CurrentSetup() reads both
// columns back in this order, so the two must stay in step.
void TfrmCSO::fillSettingGrid(QTableWidget *grid, const cso::SettingRows &rows)
{
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // The value itself can be changed only in the absence grid; in the others it is fixed and
        // just the setting is open.
        grid->setItem(r, 0, KESTRUM_UNITY_ID::item(rows.at(r).value, grid == grdAbsenceType));
        grid->setItem(r, 1, KESTRUM_UNITY_ID::item(rows.at(r).setting, true));
    }
    grid->resizeColumnsToContents();
    grid->horizontalHeader()->setStretchLastSection(true);
}

// Fills the screen after construction and before it is shown. Everything is derived from `today`,
// the stored options and the employee database, so a caller can pass a date to get the period
// proposed for that day.
void TfrmCSO::FormCreate(const QDate &today)
{
    // 1. The template.
    if (!QFileInfo::exists(cso::TemplateFileName())) {
        dialogs::showMessage(QStringLiteral("Unable to locate CSO Excel spreadsheet, please contact Pelmora for a copy of this file"));
        // Without the template only the export is blocked; the report can still be run and read on
        // screen.
        cmdExcel->setEnabled(false);
    }
    // 2-5. The page, the proposed quarter and tax year, the stored options.
    pgcMain->setCurrentIndex(0);
    const cso::ProposedPeriod proposed = cso::ProposePeriod(today);
    dtpStart->setDate(proposed.start);
    dtpEnd->setDate(proposed.end);
    cbTaxYear->clear();
    cbTaxYear->addItems(cso::TaxYearItems(today));
    const cso::StoredOptions options = cso::ReadStoredOptions(QString::number(proposed.taxYear));
    cbxUseWTE->setChecked(options.useWte);
    // Comes after the list is filled, because clearing and filling a combo box also changes its
    // edit text. Setting the text directly works for a stored year that is not in the list.
    cbTaxYear->setEditText(options.taxYear);
    chkAmalgamate->setChecked(options.amalgamate);
    edtHours->setText(options.hoursPerDay);
    // 6-7. The index and the set-up lists.
    Database &db = RequireSystemDatabase(aliases::Employee());
    cso::EnsureStaffNoIndex(db);
    const cso::SetupLists lists = cso::LoadSetupLists(db, cso::ReadColumns());
    // One message for each failure: a count of 2 shows the same text twice.
    for (int i = 0; i < lists.payrollFailures; ++i)
        dialogs::showInformation(QStringLiteral("Unable to locate payroll information"), QString());
    fillSettingGrid(grdJobtitle, lists.jobTitles);
    fillSettingGrid(grdContractType, lists.contracts);
    fillSettingGrid(grdAbsenceType, lists.absences);
    fillSettingGrid(grdPay, lists.payElements);
    grdPayroll->setRowCount(int(lists.payrolls.size()));
    for (int r = 0; r < lists.payrolls.size(); ++r) {
        const cso::PayrollRow &p = lists.payrolls.at(r);
        grdPayroll->setItem(r, 0, KESTRUM_UNITY_ID::item(p.code, false));
        grdPayroll->setItem(r, 1, KESTRUM_UNITY_ID::item(p.from, true));
        grdPayroll->setItem(r, 2, KESTRUM_UNITY_ID::item(p.to, true));
        // "Y" is the exact text CurrentSetup() tests for when it reads the tick back.
        grdPayroll->setItem(r, 3, KESTRUM_UNITY_ID::item(p.ticked ? QStringLiteral("Y") : QStringLiteral("N"), true));
    }
    grdPayroll->resizeColumnsToContents();
    grdPayroll->horizontalHeader()->setStretchLastSection(true);
    // 8. The "Define >" buttons.
    m_showDefineButtons = options.showDefineButtons;
    // The option is also kept in m_showDefineButtons so that CurrentSetup() can pass it on. The
    // export looks at the buttons themselves.
    for (QPushButton *b : {btnDefineIncCont, btnDefineRedundancy, btnDefineOtherPayments})
        b->setVisible(m_showDefineButtons);
    btnSaveSettings->hide();
}

// Copies the whole grid, header rows and captions included, so a row number means the same in the
// result as on the screen. Cells without an item become empty texts, which keeps the rows equal in
// length.
cso::Grid TfrmCSO::GridTexts(const QTableWidget *grid)
{
    cso::Grid rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row << KESTRUM_UNITY_ID::cellText(grid, r, c);
        rows << row;
    }
    return rows;
}

// Reads the grids as they stand, with corrections typed by the user, under the same names as in
// ResultGrids.
QMap<QString, cso::Grid> TfrmCSO::ResultGridTexts() const
{
    QMap<QString, cso::Grid> grids;
    for (auto it = ResultGrids.constBegin(); it != ResultGrids.constEnd(); ++it)
        grids.insert(it.key(), GridTexts(it.value()));
    return grids;
}

// Takes a snapshot of the widgets. Hours, minimum wage and tax year are plain text at this point,
// so a caller that calculates with them runs ValidateSetup() first. The column names are not on
// the screen and are read afresh.
cso::Setup TfrmCSO::CurrentSetup() const
{
    auto settings = [](const QTableWidget *grid) {
        cso::SettingRows rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            rows.append({KESTRUM_UNITY_ID::cellText(grid, r, 0), KESTRUM_UNITY_ID::cellText(grid, r, 1)});
        return rows;
    };
    cso::Setup s;
    s.jobTitles = settings(grdJobtitle);
    s.contracts = settings(grdContractType);
    s.absences = settings(grdAbsenceType);
    s.payElements = settings(grdPay);
    // The members are given in the order code, from, to, ticked. An empty or other text in the
    // last column counts as not ticked.
    for (int r = 0; r < grdPayroll->rowCount(); ++r)
        s.payrolls.append({KESTRUM_UNITY_ID::cellText(grdPayroll, r, 0), KESTRUM_UNITY_ID::cellText(grdPayroll, r, 1),
                           KESTRUM_UNITY_ID::cellText(grdPayroll, r, 2),
                           KESTRUM_UNITY_ID::cellText(grdPayroll, r, 3) == QLatin1String("Y")});
    s.taxYear = cbTaxYear->currentText();
    s.start = dtpStart->date();
    s.end = dtpEnd->date();
    s.hoursPerDay = edtHours->text();
    s.minimumWage = edMinWage->text();
    s.useWte = cbxUseWTE->isChecked();
    s.showDefineButtons = m_showDefineButtons;
    s.columns = cso::ReadColumns();
    return s;
}

// Writes computed figures into the result grids. Grids that `figures` does not mention keep their
// text, so a handler can refresh one part alone. Names with no grid are skipped, and rows beyond
// the shorter of the two are ignored.
void TfrmCSO::showFigures(const cso::Figures &figures)
{
    for (auto it = figures.grids.constBegin(); it != figures.grids.constEnd(); ++it) {
        QTableWidget *grid = ResultGrids.value(it.key());
        if (!grid)
            continue;
        const cso::Grid &rows = it.value();
        for (int r = 0; r < rows.size() && r < grid->rowCount(); ++r) {
            // Starts at 1 to keep the captions, and the edit flag keeps the header cells. value()
            // gives an empty text past the end of a row: for the row "Total", "5" column 1 shows 5
            // while columns 2 and 3 are blanked.
            for (int c = 1; c < 4; ++c) {
                if (QTableWidgetItem *cell = grid->item(r, c); cell && (cell->flags() & Qt::ItemIsEditable))
                    cell->setText(rows.at(r).value(c));
            }
        }
    }
}

// Runs the whole report. The checks come first and return before anything is changed, then
// settings are saved, and the slow calculations come last.
void TfrmCSO::xpButton1Click()
{
    const cso::Setup setup = CurrentSetup();
    // 1. Payrolls.
    const bool anyTicked = std::any_of(setup.payrolls.begin(), setup.payrolls.end(), [](const cso::PayrollRow &p) { return p.ticked; });
    // Refused only when payrolls are listed and none is ticked. With no payrolls listed the run
    // goes on, and the condition below is built from an empty list.
    if (!setup.payrolls.isEmpty() && !anyTicked) {
        dialogs::showMessage(QStringLiteral("Unable to process CSO report, Payroll details must be included"));
        return;
    }
    // Numbers the figures need are checked before anything is written or computed.
    try {
        cso::ValidateSetup(setup);
    } catch (const cso::CsoError &e) {
        dialogs::showMessage(e.message());
        return;
    }
    // 2. Quarter and year.
    edtQuarter->setText(QString::number(cso::QuarterOf(setup.start)));
    edtYear->setText(QString::number(setup.start.year()));
    // The page pointer is local to the constructor, so the page is found again by its object name.
    pgcMain->setCurrentWidget(findChild<QWidget *>(QStringLiteral("tbs2")));
    // 3. The company.
    const cso::Company company = cso::ReadCompany(RequireSystemDatabase(aliases::VezozaVU()));
    edtName->setText(company.name);
    // A company with fewer than five address lines gets empty texts for the rest, which also
    // clears lines left by an earlier run.
    for (int i = 0; i < 5; ++i)
        edtAddress.at(i)->setText(company.address.value(i));
    // 4. Settings and the declaration.
    cso::SaveRunSettings(setup);
    const cso::Contact contact = cso::ReadContact();
    edtDlcName->setText(contact.name);
    edtDlcPhone->setText(contact.phone);
    edtDlcEmail->setText(contact.email);
    edtDlcDate->setText(contact.date);
    edtDlcPosition->setText(contact.position);
    edtDlcDiffer->setText(contact.differ);
    edtDlcEnterpriseNo->setText(contact.enterpriseNo);
    // 5. The payroll condition.
    const QList<cso::IncludedPayroll> payrolls = cso::IncludedPayrolls(setup);
    // The condition is kept in a member because the Hours button uses it later. With no payrolls
    // included, 0 is passed and the tax year is not worked out.
    PayrollCondition = cso::BuildPayrollCondition(payrolls, payrolls.isEmpty() ? 0 : cso::TaxYearOf(setup));
    // 6-7. The figures, each part shown as it is done.
    Database &db = RequireSystemDatabase(aliases::Employee());
    QString leftOut;
    WaitCursor wait;
    {
        cso::Figures figures;
        // One Figures object goes through the three calculations, and showFigures() after each
        // displays what it holds so far.
        cso::ComputeHeadCounts(db, setup, PayrollCondition, figures);
        KESTRUM_UNITY_ID::fillListing(grdJobs, figures.heads.jobs);
        KESTRUM_UNITY_ID::fillListing(grdMin, figures.minimumListing);
        // The listing has just been refilled, so the helper column is hidden again.
        grdMin->setColumnHidden(6, true);
        showFigures(figures);
        // Control does not return to the event loop until the handler ends, so pending paints are
        // processed here; otherwise the finished part would stay invisible during the next
        // calculation.
        QCoreApplication::processEvents();
        cso::ComputeHours(db, setup, payrolls, PayrollCondition, figures);
        KESTRUM_UNITY_ID::fillListing(grdEmp, figures.hoursListing);
        for (int c : {9, 10, 11, 12})
            grdEmp->setColumnHidden(c, true);
        showFigures(figures);
        // Closes a pay-element list that was left open. Ticks not saved stay unsaved, and the list
        // is loaded anew when a "Define >" button is next clicked.
        grdPayElements->hide();
        btnSaveSettings->hide();
        QCoreApplication::processEvents();
        cso::ComputePayTotals(db, setup, payrolls, figures);
        showFigures(figures);
        QCoreApplication::processEvents();
        // Worked out inside the block, while the job listing still exists, and kept for the
        // message after it.
        leftOut = cso::LeftOutOfCounts(figures.heads.jobs, KESTRUM_UNITY_ID::contractFieldCaption(setup));
    }
    // The normal cursor returns before the message box opens, so the user does not face a wait
    // cursor while having to click OK.
    wait.restore();
    // Staff whose job title or contract type has no setting count nowhere: say who and why.
    if (!leftOut.isEmpty())
        dialogs::showMessage(leftOut);
}

// Closes the dialog. The result code has no effect, as the menu command does not look at what
// exec() returns.
void TfrmCSO::xpButton2Click()
{
    done(QDialog::Accepted);
}

// Refreshes the hours listing and the grdPaidConHrs figures without a full run. The set-up is read
// afresh, but PayrollCondition is the one left by the last full run and is empty before the first.
void TfrmCSO::cmdHoursClick()
{
    const cso::Setup setup = CurrentSetup();
    try {
        cso::ValidateSetup(setup);
    } catch (const cso::CsoError &e) {
        dialogs::showMessage(e.message());
        return;
    }
    const cso::HoursListing hours = cso::HoursReport(RequireSystemDatabase(aliases::Employee()), setup, PayrollCondition);
    KESTRUM_UNITY_ID::fillListing(grdEmp, hours.listing);
    for (int c : {9, 10, 11, 12})
        grdEmp->setColumnHidden(c, true);
    // Holding just this one grid, the object makes showFigures() leave the other results as they
    // are.
    cso::Figures figures;
    figures.grids.insert(QStringLiteral("grdPaidConHrs"), hours.paidConHrs);
    showFigures(figures);
}

// Refreshes the job listing and the full-time and part-time head counts; the other grids keep
// their figures. ValidateSetup() is not called here, and a CsoError from the report itself ends
// the click with its message.
void TfrmCSO::cmdJobTitleClick()
{
    const cso::Setup setup = CurrentSetup();
    cso::HeadCounts heads;
    try {
        heads = cso::JobTitleReport(RequireSystemDatabase(aliases::Employee()), setup);
    } catch (const cso::CsoError &e) {
        dialogs::showMessage(e.message());
        return;
    }
    KESTRUM_UNITY_ID::fillListing(grdJobs, heads.jobs);
    cso::Figures figures;
    figures.grids.insert(QStringLiteral("grdFullTime"), heads.fullTime);
    figures.grids.insert(QStringLiteral("grdPartTime"), heads.partTime);
    showFigures(figures);
}

// Opens the tick list for one kind of payment. DefineKind must be set before the load, which reads
// it, and it stays set for the later save. Clicking another "Define >" button reloads the list, so
// unsaved ticks of the previous kind are dropped.
void TfrmCSO::defineClicked(const QString &kind)
{
    DefineKind = kind;
    grdPayElements->show();
    btnSaveSettings->show();
    LoadDefinedElements();
}

void TfrmCSO::btnDefineIncContClick()
{
    defineClicked(QStringLiteral("IncCont"));
}

void TfrmCSO::btnDefineRedundancyClick()
{
    defineClicked(QStringLiteral("Redundancy"));
}

void TfrmCSO::btnDefineOtherPaymentsClick()
{
    defineClicked(QStringLiteral("OtherPayments"));
}

// Shows the pay elements of the present set-up with the ticks stored for DefineKind. The pairs
// hold name then tick, while the grid shows tick then name: ("Bonus", true) becomes the cells "Y"
// and "Bonus".
void TfrmCSO::LoadDefinedElements()
{
    const auto ticks = cso::LoadDefinedElements(DefineKind, CurrentSetup().payElements);
    grdPayElements->setRowCount(int(ticks.size()));
    for (int r = 0; r < ticks.size(); ++r) {
        grdPayElements->setItem(r, 0, KESTRUM_UNITY_ID::item(ticks.at(r).second ? QStringLiteral("Y") : QStringLiteral("N"), true));
        grdPayElements->setItem(r, 1, KESTRUM_UNITY_ID::item(ticks.at(r).first, false));
    }
    DefinedElementList = cso::DefinedElementList(ticks);
}

// Turns the grid back into name and tick pairs, swapping the columns again, and stores them under
// the kind chosen by the last "Define >" click.
void TfrmCSO::btnSaveSettingsClick()
{
    btnSaveSettings->hide();
    QList<QPair<QString, bool>> ticks;
    for (int r = 0; r < grdPayElements->rowCount(); ++r)
        ticks.append({KESTRUM_UNITY_ID::cellText(grdPayElements, r, 1),
                      KESTRUM_UNITY_ID::cellText(grdPayElements, r, 0) == QLatin1String("Y")});
    cso::SaveDefinedElements(DefineKind, ticks);
    grdPayElements->hide();
}

// Stored at once on each click, independently of the settings saved by a report run; the export
// reads the box itself.
void TfrmCSO::chkAmalgamateClick()
{
    cso::WriteAmalgamate(chkAmalgamate->isChecked());
}

// Only picks the name; nothing is written until the export. Cancelling returns an empty name and
// leaves the earlier one in place.
void TfrmCSO::cmdFileClick()
{
    QString name = DialogService::instance().getSaveFileName(
        QStringLiteral("Save As"), edtFilename->text(),
        QStringLiteral("Excel files (*.xlsx *.xls);;All files (*)"));
    if (name.isEmpty())
        return;
    // "returns" becomes "returns.xlsx", while "returns.xls" is kept. A name such as "q1.final"
    // already has a suffix and is not extended.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xlsx");
    edtFilename->setText(name);
}

// Exports what the screen holds at this moment without computing anything again, so edits to
// figures and fields are included.
void TfrmCSO::cmdExcelClick()
{
    cso::ExportFields fields;
    fields.year = edtYear->text();
    fields.quarter = edtQuarter->text();
    fields.name = edtName->text();
    for (QLineEdit *e : std::as_const(edtAddress))
        fields.address << e->text();
    // The values are matched to the members of cso::Contact by position. All come from text boxes,
    // so the compiler would not notice two of them swapped.
    fields.contact = {edtDlcName->text(), edtDlcPhone->text(), edtDlcEmail->text(), edtDlcDate->text(),
                      edtDlcPosition->text(), edtDlcDiffer->text(), edtDlcEnterpriseNo->text()};
    // isHidden() tells whether a button was hidden explicitly. isVisible() would not do, because
    // it is also false while the button's tab is not the current one, as when the user clicks
    // Export.
    const std::array<bool, 3> shown{!btnDefineIncCont->isHidden(), !btnDefineRedundancy->isHidden(),
                                    !btnDefineOtherPayments->isHidden()};
    QString message;
    try {
        message = cso::ExportWorkbook(edtFilename->text(), fields, ResultGridTexts(), chkAmalgamate->isChecked(), shown);
    } catch (const cso::CsoError &e) {
        message = e.message();
    }
    // Brings the dialog back to the front before the message. Success and failure texts take the
    // same way, and an empty one shows nothing.
    raise();
    activateWindow();
    if (!message.isEmpty())
        dialogs::showMessage(message);
}

void RegisterCSOScreen()
{
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuCSO"), [](TfrmMainForm &form) {
        // A new dialog is made for each use of the command and destroyed when it closes, so only
        // stored settings carry over to the next opening. It is shown only if runCommand() reports
        // that FormCreate() succeeded.
        TfrmCSO screen(&form);
        if (TfrmBaseBlank::runCommand([&screen] { screen.FormCreate(); }))
            screen.exec();
    });
}
