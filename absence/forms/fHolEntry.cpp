/*
 * Shows a planner with one row per employee and one column per day, in which absences appear as
 * coloured cells, together with its popup and its colour dialog. BuildGrid loads the employees and
 * the period into the model and PaintAbsences then books the stored absences into its cells; the
 * view, the printout and the HTML page all read that one model. Dropping a category on a day or
 * double-clicking a day sends a request to a registered absence dialog, and result 1 reloads that
 * employee's row from the database. Settings and colours live outside the window, so a changed
 * colour is written first and the model's colour cache is then emptied.
 */
#include "fHolEntry.h"
#include "Clock.h"
#include "UnityId.h"

#include "Common.h"
#include "DBDateEdit.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "fSchDialogs.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "forms/uGridPrint.h"
#include "forms/uSharedForms.h"
#include "uLeave.h"
#include "uPaidLeave.h"
#include "uSettings.h"
#include "uShared.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <QSaveFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextStream>
#include <QToolTip>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// The drag started in eventFilter and the model's drop methods recognise each other by this one
// format name, so a drag of any other kind is refused.
const QString kCategoryMime = QStringLiteral("application/x-kestrum-absence-category");
constexpr int kDayWidth = 25;

// A category's colour in the planner. Until colours are chosen (Set Colours, Weekend Colour),
// weekends are grey and the blank category is white, the colour of an unbooked day, so that a
// booked day (green) stands out from both.
QColor plannerColour(const QString &category)
{
    // The stored text is read only to learn whether a colour was chosen; the colour itself comes
    // from CategoryColour. The blank category has no name to look up, so its entry is found under
    // %BLANK%. The ini file is opened at each call, which is why the model keeps its own cache.
    const bool blank = category.trimmed().isEmpty();
    const QString stored = IniFile(GetGlobalSystemDirectory() + QStringLiteral("holcolor.ini"))
                               .readString(QStringLiteral("Category"), blank ? QStringLiteral("%BLANK%") : category, QString());
    if (stored.isEmpty() && blank)
        return QColor(Qt::white);
    if (stored.isEmpty() && category.compare(holentry::WeekendKey, Qt::CaseInsensitive) == 0)
        return QColor(192, 192, 192);
    return CategoryColour(category);
}

QString dayText(const QDate &d)
{
    // The fixed English locale keeps the day name in the language of the captions, whatever the
    // system's regional settings are.
    return QLocale(QLocale::English).toString(d, QStringLiteral("ddd, dd/MM/yyyy"));
}

// Runs a planner statement and turns its rows into absences. The column positions are looked up
// once by name, so the statement may list its columns in any order. Date values lose their time of
// day, because the grid counts in whole days.
QList<THolEntryModel::Absence> readAbsences(Database &db, const holentry::Statement &s)
{
    QList<THolEntryModel::Absence> out;
    const ResultSet rs = db.select(s.sql, s.values);
    const int staff = rs.columnIndex(QStringLiteral("StaffNo"));
    const int key = rs.columnIndex(QStringLiteral("IKey"));
    const int type = rs.columnIndex(QStringLiteral("AAbsType"));
    const int category = rs.columnIndex(QStringLiteral("ACategory"));
    const int start = rs.columnIndex(QStringLiteral("StartDate"));
    const int end = rs.columnIndex(QStringLiteral("EndDate"));
    for (const QVariantList &r : rs.rows)
        out.append({r.value(staff).toString(), r.value(key).toInt(), r.value(type).toString(), r.value(category).toString(),
                    r.value(start).toDateTime().date(), r.value(end).toDateTime().date()});
    return out;
}

Database *employeeDb()
{
    // Null while the employee data module does not exist; the callers then show an empty grid or
    // empty tables instead of querying.
    return dmEmpCom ? dmEmpCom->dbsEmp : nullptr;
}

} } // namespace KESTRUM_UNITY_ID

// --- The grid's model -------------------------------------------------------------------------------

THolEntryModel::THolEntryModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    reloadColours();
}

void THolEntryModel::reloadColours()
{
    // Emptying the cache makes colourOf look each category up again at the next repaint. The
    // weekend colour is read here once because it is needed for cells that have no category.
    m_colours.clear();
    m_weekend = KESTRUM_UNITY_ID::plannerColour(holentry::WeekendKey);
    // Without columns there is no last cell to name in the signal. The row test alone would not
    // do, since the footer row is there even with no employees.
    if (rowCount() && columnCount())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QColor THolEntryModel::colourOf(const QString &category) const
{
    // Views ask for a background at each repaint of each cell, and plannerColour reads a file, so
    // every category is looked up once and then kept until the cache is emptied. Filling it from a
    // const method relies on the member being mutable.
    auto it = m_colours.constFind(category);
    if (it == m_colours.constEnd())
        it = m_colours.insert(category, KESTRUM_UNITY_ID::plannerColour(category));
    return it.value();
}

// Sets the days of the grid and drops all bookings, so the absences must be painted again
// afterwards. Day numbers and names are worked out here once, as the headers and the footer ask
// for them constantly.
void THolEntryModel::setPeriod(const QDate &start, const QDate &end)
{
    beginResetModel();
    m_start = start;
    // An end before the start shrinks the period to its first day, so the grid has at least one
    // column.
    m_end = end < start ? start : end;
    // Both ends count: 1 March to 31 March is 30 days apart and gives 31 columns.
    m_days = int(m_start.daysTo(m_end)) + 1;
    m_dayNumbers.clear();
    m_dayNames.clear();
    const QLocale english(QLocale::English);
    for (int k = 0; k < m_days; ++k) {
        m_dayNumbers << m_start.addDays(k).toString(QStringLiteral("dd"));
        m_dayNames << english.toString(m_start.addDays(k), QStringLiteral("ddd"));
    }
    // The extra row belongs to the footer, which keeps the cells in step with rowCount: 10
    // employees over 31 days need 11 * 31 = 341 cells.
    m_cells = QVector<Cell>((m_employees.size() + 1) * m_days);
    endResetModel();
}

// Replaces the rows and, like setPeriod, clears every booking. Both methods size the cells from
// employees and days together, so they may be called in either order, but painting has to come
// after both.
void THolEntryModel::setEmployees(const QList<Employee> &employees)
{
    beginResetModel();
    m_employees = employees;
    m_rowOf.clear();
    for (int i = 0; i < m_employees.size(); ++i)
        m_rowOf.insert(m_employees[i].staffNo, i);
    m_cells = QVector<Cell>((m_employees.size() + 1) * m_days);
    endResetModel();
}

bool THolEntryModel::isDayCell(const QModelIndex &index) const
{
    // The last row holds the day names and no employee. Drops, edits and the drag hint test this
    // before they look an employee up by row.
    return index.isValid() && index.row() < footerRow() && index.column() < m_days;
}

void THolEntryModel::book(int row, const Absence &a)
{
    // Painted by date: every day from the start to the end that lies in the grid.
    const int first = std::max(0, int(m_start.daysTo(a.start)));
    // Clips the absence to the grid. With a grid from 10 March to 9 April, an absence from 8 to 12
    // March gives first = max(0, -2) = 0 and last = min(30, 2) = 2, so three cells are booked. One
    // that ended on 5 March gives last = -5, and the loop does not run.
    const int last = std::min(m_days - 1, int(m_start.daysTo(a.end)));
    for (int c = first; c <= last; ++c)
        cell(row, c) = {a.key, a.type, a.category};
}

// Rebuilds all bookings from the given list. Absences of employees who are not in the grid, for
// instance because of the filter, are skipped. Where two absences share a day, the later one in
// the list overwrites the earlier, so the order of the query decides what is seen.
void THolEntryModel::paint(const QList<Absence> &absences)
{
    m_cells.fill(Cell());
    for (const Absence &a : absences) {
        const int row = rowOf(a.staffNo);
        if (row >= 0)
            book(row, a);
    }
    m_colours.clear();
    if (rowCount() && columnCount())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Does for one employee what paint does for all, and leaves the other rows as they are. An
// employee who is not in the grid changes nothing.
void THolEntryModel::paintRow(const QString &staffNo, const QList<Absence> &absences)
{
    const int row = rowOf(staffNo);
    if (row < 0)
        return;
    // The row is cleared first, so days of a booking that was deleted or shortened lose their
    // colour.
    for (int c = 0; c < m_days; ++c)
        cell(row, c) = Cell();
    // Absences of anyone else in the list are passed over, so a wider query cannot book them into
    // this row.
    for (const Absence &a : absences)
        if (a.staffNo == staffNo)
            book(row, a);
    m_colours.clear();
    emit dataChanged(index(row, 0), index(row, m_days - 1));
}

int THolEntryModel::rowCount(const QModelIndex &parent) const
{
    // The footer adds one row, so the last row index equals the number of employees. A table has
    // no child rows, hence 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_employees.size()) + 1;
}

int THolEntryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_days;
}

QVariant THolEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row();
    const int c = index.column();
    const QDate day = m_start.addDays(c);
    // Qt numbers the days from 1 for Monday to 7 for Sunday, so 6 and above is the weekend.
    const bool weekend = day.dayOfWeek() >= 6;
    // The footer has to be answered before anything else: its row number lies one past the last
    // employee, so the StaffRole lookup further down would run off the list.
    if (r == footerRow()) {
        switch (role) {
        case Qt::DisplayRole:
            return m_dayNames.value(c);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::BackgroundRole:
            return weekend ? QVariant(m_weekend) : QVariant();
        case Qt::FontRole: {
            // The day names fit the narrow day columns.
            QFont small;
            small.setPointSizeF(small.pointSizeF() * 0.7);
            return small;
        }
        case DateRole:
            return day;
        default:
            return {};
        }
    }
    const Cell &x = cell(r, c);
    switch (role) {
    case Qt::BackgroundRole:
        // The key, not the category, tells whether a day is booked. A booked Saturday therefore
        // shows its category's colour instead of the weekend's, and a booking without a category
        // takes the colour of the blank category.
        if (x.key)
            return colourOf(x.category);
        return weekend ? QVariant(m_weekend) : QVariant();
    case Qt::ToolTipRole:
        return x.key ? x.type + QStringLiteral("\n") + x.category : KESTRUM_UNITY_ID::dayText(day);
    case HintRole:
        return x.key ? x.type + QStringLiteral("\n\r") + x.category : QString();
    case KeyRole:
        // An unbooked day gives key 0, which EditCell passes on to the absence dialog as it is.
        return x.key;
    case CategoryRole:
        return x.key ? x.category : QString();
    case DateRole:
        return day;
    case StaffRole:
        return m_employees[r].staffNo;
    // Employee cells have no display text; colour and tooltip carry everything. Text in the
    // printout and the HTML page therefore comes from the headings and the footer alone.
    default:
        return {};
    }
}

QVariant THolEntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal)
            return m_dayNumbers.value(section);
        // The footer row lies past the employees and gets an empty heading.
        if (section < m_employees.size()) {
            const Employee &e = m_employees[section];
            return e.staffNo + QStringLiteral("  ") + e.forenames.trimmed() + QLatin1Char(' ') + e.surname.trimmed();
        }
        return QString();
    }
    if (role == Qt::BackgroundRole && orientation == Qt::Horizontal && m_start.addDays(section).dayOfWeek() >= 6)
        return m_weekend;
    if (role == Qt::TextAlignmentRole)
        // Day numbers sit below the month headings.
        return orientation == Qt::Vertical ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignHCenter | Qt::AlignBottom);
    return {};
}

Qt::ItemFlags THolEntryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The view offers a drop only on items with this flag, so the footer refuses a dragged
    // category while the mouse is still moving.
    if (isDayCell(index))
        f |= Qt::ItemIsDropEnabled;
    return f;
}

QStringList THolEntryModel::mimeTypes() const
{
    return {KESTRUM_UNITY_ID::kCategoryMime};
}

bool THolEntryModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent) const
{
    // For a drop right on a cell, Qt passes that cell as the parent and -1 for row and column, so
    // the parent is the index to test.
    return data && data->hasFormat(KESTRUM_UNITY_ID::kCategoryMime) && isDayCell(parent);
}

bool THolEntryModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent)
{
    // A drop outside a day cell of an employee does nothing.
    if (!canDropMimeData(data, action, row, column, parent) || !onDrop)
        return false;
    // The category travels as UTF-8, as eventFilter wrote it. The handler runs to its end here,
    // absence dialog included, before the drop returns.
    onDrop(parent, QString::fromUtf8(data->data(KESTRUM_UNITY_ID::kCategoryMime)));
    return false; // nothing of the dragged list moves
}

// --- The column header ----------------------------------------------------------------------------

THolEntryHeader::THolEntryHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // All sections keep one fixed width. The month headings depend on it, as their width is the
    // number of days times the width of the first section.
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultSectionSize(KESTRUM_UNITY_ID::kDayWidth);
    setSectionsClickable(true);
}

QSize THolEntryHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // Room for two lines of text, months above and day numbers below, plus 10 pixels: a font 16
    // pixels high gives 42.
    s.setHeight(fontMetrics().height() * 2 + 10);
    return s;
}

void THolEntryHeader::paintEvent(QPaintEvent *event)
{
    // The base class draws the ordinary sections first and the month bands then cover their top
    // half. The day numbers stay readable because the model aligns them to the bottom.
    QHeaderView::paintEvent(event);
    auto *m = qobject_cast<THolEntryModel *>(model());
    if (!m || m->columnCount() == 0)
        return;
    // The month headings over the top half, each spanning its days.
    QPainter p(viewport());
    const int half = height() / 2;
    for (const holentry::MonthHeading &h : holentry::MonthHeadings(m->start(), m->end())) {
        // The position takes the scrolling into account and goes negative once the month's first
        // day has moved out on the left. At 25 pixels a day, a month of 31 days is 775 pixels
        // wide.
        const int x = sectionViewportPosition(h.column);
        const QRect r(x, 0, h.span * sectionSize(0), half);
        if (r.right() < 0 || r.left() > width())
            continue;
        p.fillRect(r, palette().button());
        p.setPen(palette().mid().color());
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().buttonText().color());
        // The title stays in sight while its month is.
        const QRect visible = r.intersected(QRect(0, 0, width(), half));
        // Centred in the visible part only: a 775-pixel month scrolled 300 pixels to the left is
        // centred between 0 and 475.
        p.drawText(visible, Qt::AlignCenter, h.title);
    }
}

// --- The planner ---------------------------------------------------------------------------------

std::function<int(HolEntryAbsenceRequest &)> &TfrmHolEntry::AbsenceDialog()
{
    // Empty until some other part of the program assigns a dialog; runAbsenceDialog tests for
    // that. As a static inside the function it exists from the first call on, so it can be
    // assigned during start-up in any order, and all planners share it.
    static std::function<int(HolEntryAbsenceRequest &)> dialog;
    return dialog;
}

std::function<int(holentry::Settings &)> &TfrmHolEntry::FilterDialog()
{
    // A registered dialog edits the settings it is given and returns 1 to apply them. While none
    // is assigned, cmdFilterClick uses runOwnFilterDialog.
    static std::function<int(holentry::Settings &)> dialog;
    return dialog;
}

std::function<int(QDialog &)> &TfrmHolEntry::RunDialog()
{
    // The modal dialogs this code creates itself are run through this function, those of the popup
    // included, so one replacement covers them. A replacement must return the dialog's own result
    // codes, as the callers compare them.
    static std::function<int(QDialog &)> run = [](QDialog &d) { return d.exec(); };
    return run;
}

// Builds the controls, restores the saved period and filter, and ends by loading the grid, so the
// planner is already filled when it is first shown.
TfrmHolEntry::TfrmHolEntry(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHolEntry"));
    setWindowTitle(QStringLiteral("Holiday Entry"));
    auto *layout = new QVBoxLayout(this);
    lblTitle = widgets::label(this, "lblTitle", QStringLiteral("Holiday Entry"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblTitle->setFont(bold);
    layout->addWidget(lblTitle);

    auto *top = new QHBoxLayout;
    // Dates are typed as a whole ("dd/mm/yyyy"), as in every date field of the program.
    dtpStart = widgets::make<DBDateEdit>(this, "dtpStart");
    dtpEnd = widgets::make<DBDateEdit>(this, "dtpEnd");
    for (QDateEdit *d : {dtpStart, dtpEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cmdView = widgets::pushButton(this, "cmdView", QStringLiteral("View"));
    cmdFilter = widgets::pushButton(this, "cmdFilter", QStringLiteral("Filter"));
    cmdColours = widgets::pushButton(this, "cmdColours", QStringLiteral("Set Colours"));
    cmdWeekend = widgets::pushButton(this, "cmdWeekend", QStringLiteral("Weekend Colour"));
    cmdSettings = widgets::pushButton(this, "cmdSettings", QStringLiteral("Settings"));
    cmdPrint = widgets::pushButton(this, "cmdPrint", QStringLiteral("Print"));
    cmdPreview = widgets::pushButton(this, "cmdPreview", QStringLiteral("Preview"));
    cmdHtml = widgets::pushButton(this, "cmdHtml", QStringLiteral("Save to HTML"));
    cmdExit = widgets::pushButton(this, "cmdExit", QStringLiteral("Exit"));
    top->addWidget(widgets::label(this, "lblStart", QStringLiteral("From")));
    top->addWidget(dtpStart);
    top->addWidget(widgets::label(this, "lblEnd", QStringLiteral("To")));
    top->addWidget(dtpEnd);
    // The row fits a 1024-pixel screen: each button may narrow to its caption and a margin.
    for (QPushButton *b : {cmdView, cmdFilter, cmdColours, cmdWeekend, cmdSettings, cmdPrint, cmdPreview, cmdHtml, cmdExit})
        b->setMinimumWidth(std::min(b->sizeHint().width(), b->fontMetrics().horizontalAdvance(b->text()) + 20));
    for (QPushButton *b : {cmdView, cmdFilter, cmdColours, cmdWeekend, cmdSettings, cmdPrint, cmdPreview, cmdHtml})
        top->addWidget(b);
    top->addStretch(1);
    top->addWidget(cmdExit);
    layout->addLayout(top);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    grdCategory = widgets::readOnlyTable(this, "grdCategory", {QStringLiteral("Category")});
    grdCategory->setToolTip(QStringLiteral("Drag an item on to the Employee grid to create an absence record"));
    grdCategory->setFixedWidth(170);
    grdCategory->horizontalHeader()->setStretchLastSection(true);
    grdCategory->verticalHeader()->hide();
    grdCategory->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse events of a table arrive at its viewport, so the filter that starts the drag has to
    // sit there and not on the table.
    grdCategory->viewport()->installEventFilter(this);
    left->addWidget(grdCategory, 1);
    edtViewing = widgets::readOnlyEdit(this, "edtViewing");
    edtViewing->hide();
    edtViewing->setFixedWidth(170);
    left->addWidget(edtViewing);
    body->addLayout(left);

    model = new THolEntryModel(this);
    // The model knows nothing of dialogs or the database; it reports the cell and the category,
    // and the planner does the booking.
    model->onDrop = [this](const QModelIndex &cell, const QString &category) {
        TfrmBaseBlank::runCommand([this, cell, category] { DropCategory(cell, category); });
    };
    grdEmp = widgets::make<QTableView>(this, "grdEmp");
    // The header finds the months through the model of its view, and setModel on the next line
    // hands it over. The view owns the header.
    grdEmp->setHorizontalHeader(new THolEntryHeader(grdEmp));
    grdEmp->setModel(model);
    grdEmp->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdEmp->verticalHeader()->setDefaultSectionSize(22);
    grdEmp->verticalHeader()->setMinimumWidth(200);
    grdEmp->verticalHeader()->setSectionsClickable(true);
    grdEmp->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEmp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEmp->setAcceptDrops(true);
    grdEmp->viewport()->setAcceptDrops(true);
    grdEmp->setDropIndicatorShown(true);
    grdEmp->setDragDropMode(QAbstractItemView::DropOnly);
    grdEmp->viewport()->installEventFilter(this);
    grdEmp->setMouseTracking(true);
    body->addWidget(grdEmp, 1);
    layout->addLayout(body, 1);

    connect(cmdView, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdViewClick(); }); });
    connect(cmdFilter, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdFilterClick(); }); });
    connect(cmdColours, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdColoursClick(); }); });
    connect(cmdWeekend, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdWeekendClick(); }); });
    connect(cmdSettings, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdSettingsClick(); }); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdPrintClick(); }); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdPreviewClick(); }); });
    connect(cmdHtml, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdHtmlClick(); }); });
    // Goes through close so that closeEvent writes the period.
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(grdEmp, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { TfrmBaseBlank::runCommand([this, i] { EditCell(i); }); });
    connect(grdEmp->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int row) { TfrmBaseBlank::runCommand([this, row] { NameClicked(row); }); });
    connect(grdEmp->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { TfrmBaseBlank::runCommand([this, column] { DayClicked(column); }); });
    // A changed date is kept at once; the grid follows on "View".
    connect(dtpStart, &QDateEdit::dateChanged, this, [this] { holentry::WritePeriod(dtpStart->date(), dtpEnd->date()); });
    connect(dtpEnd, &QDateEdit::dateChanged, this, [this] { holentry::WritePeriod(dtpStart->date(), dtpEnd->date()); });

    QDate leaveStart;
    // Without a leave year the start date stays null and ReadSettings has to manage with that and
    // today's date; the planner opens all the same.
    try {
        leaveStart = LeaveYearStartDate();
    } catch (const std::exception &) {
    }
    Filter = holentry::ReadSettings(leaveStart, wallclock::today());
    {
        // With signals on, setting the start would at once store the new start together with the
        // end field's old date. Blocking both fields keeps the saved period whole while it is
        // being restored.
        const QSignalBlocker a(dtpStart), b(dtpEnd);
        dtpStart->setDate(Filter.start);
        dtpEnd->setDate(Filter.end);
    }
    FillCategories();
    // Translation comes before BuildGrid, which writes the title with the filter's caption and
    // value into the label and the window.
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    resize(1000, 700);
    BuildGrid();
}

TfrmHolEntry::~TfrmHolEntry() = default;

// Fills the category list with the colours of the planner. The blank category comes last and is
// there even without a database connection, so an absence can be dragged in any case.
// cmdColoursClick relies on the row order.
void TfrmHolEntry::FillCategories()
{
    grdCategory->setRowCount(0);
    QStringList categories;
    if (dmGlobal) {
        Database *hr = &dmGlobal->dbsGlobalHR;
        if (hr->connected())
            categories = holentry::AbsenceCategories(*hr);
    }
    categories << QString(); // the blank category
    grdCategory->setRowCount(int(categories.size()));
    for (int i = 0; i < categories.size(); ++i) {
        auto *item = new QTableWidgetItem(categories[i]);
        item->setBackground(KESTRUM_UNITY_ID::plannerColour(categories[i]));
        // The item has no drag flag because the table's own dragging is not used; eventFilter
        // starts the drag with the planner's format.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The blank row has no name to show: its hint says what dragging it does.
        if (categories[i].isEmpty())
            item->setToolTip(QStringLiteral("No category: drag it on to the Employee grid to book an absence and choose its category in the "
                                            "absence dialog"));
        grdCategory->setItem(i, 0, item);
    }
}

// Reloads everything: employees, period, colours, title and absences. Without an employee database
// the grid shows only the footer with its day names.
void TfrmHolEntry::BuildGrid()
{
    WaitCursor wait;
    QList<THolEntryModel::Employee> employees;
    bool accepted = true;
    bool filtered = false;
    if (Database *db = KESTRUM_UNITY_ID::employeeDb()) {
        // The employees of the employee list: its group and the user's restrictions apply.
        holentry::Statement list;
        if (dmEmpDts) {
            const EmployeeFilter filter = dmEmpDts->EmployeeListFilter(GetUserSecurityCode());
            if (filter.ok)
                list = {filter.sql, filter.values};
        }
        const holentry::Statement s = holentry::EmployeesStatement(*db, Filter.field, Filter.value, &accepted, list);
        // The title mentions the filter only if a field and a value are set and the field was
        // found among the employee fields.
        filtered = !Filter.field.isEmpty() && !Filter.value.isEmpty() && accepted;
        const ResultSet rs = db->select(s.sql, s.values);
        const int staff = rs.columnIndex(QStringLiteral("StaffNo"));
        const int fore = rs.columnIndex(QStringLiteral("Forenames"));
        const int sur = rs.columnIndex(QStringLiteral("Surname"));
        for (const QVariantList &r : rs.rows)
            employees.append({r.value(staff).toString(), r.value(fore).toString(), r.value(sur).toString()});
    }
    // These two calls reset the model and lose all bookings, so PaintAbsences has to follow them.
    // The period comes from the date fields here, and until the next BuildGrid the model keeps it
    // whatever is typed there.
    model->setEmployees(employees);
    model->setPeriod(dtpStart->date(), dtpEnd->date());
    model->reloadColours();
    lblTitle->setText(holentry::FilterTitle(Filter.caption, Filter.value, filtered));
    setWindowTitle(lblTitle->text());
    PaintAbsences();
    // The wait cursor goes before a message may open, or it would lie over the message box.
    wait.restore();
    if (!accepted)
        dialogs::showMessage(QStringLiteral("The filter field \"") + Filter.field + QStringLiteral("\" is not a field of the employee "
                                                                                                  "records; the filter is not used."));
}

// Asks for the absences of the model's own period instead of the date fields, which may already
// hold dates that are not yet in the grid.
void TfrmHolEntry::PaintAbsences()
{
    Database *db = KESTRUM_UNITY_ID::employeeDb();
    if (!db)
        return;
    model->paint(KESTRUM_UNITY_ID::readAbsences(*db, holentry::PaintStatement(model->start(), model->end())));
}

void TfrmHolEntry::repaintEmployee(const QString &staffNo)
{
    Database *db = KESTRUM_UNITY_ID::employeeDb();
    if (!db)
        return;
    holentry::Statement s = holentry::PaintStatement(model->start(), model->end());
    // Narrows the common statement to one employee by adding a condition before its sort clause.
    // This relies on the statement having a where clause and on " order by" in exactly this
    // lower-case spelling: "where X order by Y" becomes "where X and StaffNo = :StaffNo order by
    // Y".
    s.sql.replace(QStringLiteral(" order by"), QStringLiteral(" and StaffNo = :StaffNo order by"));
    s.values.insert(QStringLiteral("StaffNo"), staffNo);
    model->paintRow(staffNo, KESTRUM_UNITY_ID::readAbsences(*db, s));
}

void TfrmHolEntry::cmdViewClick()
{
    QDate start = dtpStart->date();
    QDate end = dtpEnd->date();
    // CorrectPeriod works on the local copies and tells whether it changed them. The corrected end
    // goes back into the field before BuildGrid reads the period from there, and the field's
    // change signal stores it as well.
    if (holentry::CorrectPeriod(start, end)) {
        dtpEnd->setDate(end);
        dialogs::showMessage(QStringLiteral("The period runs from its start for at most 365 days; it now ends on ")
                             + end.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.'));
    }
    BuildGrid();
}

// The planner's own filter dialog, used until the shared one is registered: a text field of
// the employee records (by its caption) and the value it must equal.
int TfrmHolEntry::runOwnFilterDialog(holentry::Settings &settings)
{
    const QList<QPair<QString, QString>> fields = dmGlobal && dmGlobal->dbsGlobalHR.connected()
        ? holentry::FilterFields(dmGlobal->dbsGlobalHR)
        : holentry::DefaultFilterFields(); // caption, field name
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmFilter"));
    dialog.setWindowTitle(QStringLiteral("Filter"));
    auto *grid = new QGridLayout(&dialog);
    auto *field = new QComboBox(&dialog);
    field->setObjectName(QStringLiteral("cboField"));
    for (const auto &[caption, name] : fields)
        field->addItem(caption, name);
    // A field that is not in the list gives -1, which becomes 0 and selects the first entry.
    field->setCurrentIndex(std::max(0, field->findData(settings.field)));
    auto *value = widgets::lineEdit(&dialog, "edtValue", settings.value);
    grid->addWidget(widgets::label(&dialog, "lblField", QStringLiteral("Field")), 0, 0);
    grid->addWidget(field, 0, 1);
    grid->addWidget(widgets::label(&dialog, "lblValue", QStringLiteral("Value")), 1, 0);
    grid->addWidget(value, 1, 1);
    auto *buttons = new QHBoxLayout;
    QPushButton *ok = widgets::pushButton(&dialog, "cmdOK", QStringLiteral("OK"));
    QPushButton *cancel = widgets::pushButton(&dialog, "cmdCancel", QStringLiteral("Cancel"));
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(1); });
    connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(2); });
    dialog.setMinimumWidth(360);
    // Anything but OK, and also OK with an empty value, counts as cancelled. The settings are
    // changed only below this point, so a cancelled dialog leaves them as they came in.
    if (RunDialog()(dialog) != 1 || value->text().trimmed().isEmpty())
        return 2;
    settings.field = field->currentData().toString();
    settings.caption = field->currentText();
    settings.value = value->text().trimmed();
    return 1;
}

void TfrmHolEntry::cmdFilterClick()
{
    // The dialog works on a copy and only the four filter values are taken from it, so a period it
    // may have changed is ignored.
    holentry::Settings chosen = Filter;
    const int result = FilterDialog() ? FilterDialog()(chosen) : runOwnFilterDialog(chosen);
    if (result == 1) {
        Filter.field = chosen.field;
        Filter.value = chosen.value;
        Filter.caption = chosen.caption;
        Filter.partial = chosen.partial;
    } else {
        // Cancelled: the filter goes (the partial flag stays).
        Filter.field.clear();
        Filter.value.clear();
        Filter.caption.clear();
    }
    BuildGrid();
    // The period is taken from the date fields, so filter and dates are stored together as they
    // now stand.
    Filter.start = dtpStart->date();
    Filter.end = dtpEnd->date();
    holentry::WriteSettings(Filter);
}

// Offers every category with its present colour. Rows of the dialog and of the list correspond by
// position, so the list must not be refilled in between.
void TfrmHolEntry::cmdColoursClick()
{
    QList<QPair<QString, QColor>> items;
    for (int i = 0; i < grdCategory->rowCount(); ++i)
        items.append({grdCategory->item(i, 0)->text(), KESTRUM_UNITY_ID::plannerColour(grdCategory->item(i, 0)->text())});
    TfrmAssignColours dialog(QStringLiteral("Category"), items, this);
    if (RunDialog()(dialog) != 1)
        return;
    for (int i = 0; i < dialog.Items.size() && i < grdCategory->rowCount(); ++i) {
        // Each entry is written, changed or not, so after OK a category left alone has its present
        // colour passed for storing too.
        holentry::WriteCategoryColour(dialog.Items[i].first, dialog.Items[i].second);
        grdCategory->item(i, 0)->setBackground(dialog.Items[i].second);
    }
    // The colours must be written before this call, because the model reads them again from where
    // they are stored.
    model->reloadColours();
    PaintAbsences();
}

void TfrmHolEntry::cmdWeekendClick()
{
    TfrmAssignColours dialog(holentry::WeekendKey, {{holentry::WeekendKey, model->weekendColour()}}, this);
    dialog.move(dialog.x(), dialog.y() + 300);
    if (RunDialog()(dialog) != 1)
        return;
    // The dialog was given exactly one entry and has no way to add or remove any, so index 0
    // exists.
    holentry::WriteCategoryColour(holentry::WeekendKey, dialog.Items[0].second);
    model->reloadColours();
    PaintAbsences();
}

int TfrmHolEntry::runAbsenceDialog(HolEntryAbsenceRequest &request)
{
    if (!AbsenceDialog()) {
        // The answer 0 differs from the 1 that callers wait for, so after this message nothing is
        // repainted.
        dialogs::showMessage(QStringLiteral("\"Absence Details\" is not available in this version of Kestrum."));
        return 0;
    }
    return AbsenceDialog()(request);
}

// Books a new absence of one day; a longer period is up to the absence dialog. The request carries
// no key, unlike the one from EditCell. The employee list is moved to this employee first and
// stays there.
void TfrmHolEntry::DropCategory(const QModelIndex &cell, const QString &category)
{
    if (!model->isDayCell(cell))
        return;
    const THolEntryModel::Employee &e = model->employee(cell.row());
    edtViewing->hide();
    edtViewing->clear();
    if (dmEmpDts)
        dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), e.staffNo);
    HolEntryAbsenceRequest request;
    request.staffNo = e.staffNo;
    request.caption = e.staffNo + QLatin1Char(' ') + e.forenames.trimmed() + QLatin1Char(' ') + e.surname.trimmed();
    request.start = request.end = model->dateOf(cell.column());
    request.category = category;
    request.rights = UserRights;
    if (runAbsenceDialog(request) == 1)
        repaintEmployee(e.staffNo); // from what is stored: every day of the booking
}

// Opens the absence of the clicked day. Start and end are the clicked day, not the ends of the
// booking, so the dialog has to find an existing absence by its key; key 0 says that the day is
// free.
void TfrmHolEntry::EditCell(const QModelIndex &cell)
{
    if (!model->isDayCell(cell))
        return;
    const THolEntryModel::Employee &e = model->employee(cell.row());
    if (dmEmpDts)
        dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), e.staffNo);
    HolEntryAbsenceRequest request;
    request.staffNo = e.staffNo;
    request.caption = e.staffNo + QLatin1Char(' ') + e.forenames.trimmed() + QLatin1Char(' ') + e.surname.trimmed();
    request.start = request.end = model->dateOf(cell.column());
    request.absenceKey = model->data(cell, THolEntryModel::KeyRole).toInt();
    request.rights = UserRights;
    // Deleting is offered to users without a rights text and to those with FULL in any case of
    // letters; any other text withholds it.
    request.allowDelete = UserRights.isEmpty() || UserRights.compare(QStringLiteral("FULL"), Qt::CaseInsensitive) == 0;
    if (runAbsenceDialog(request) == 1)
        repaintEmployee(e.staffNo);
}

void TfrmHolEntry::NameClicked(int row)
{
    // The footer's heading can be clicked too, but there is no employee behind it.
    if (row < 0 || row >= model->employeeCount())
        return;
    const THolEntryModel::Employee &e = model->employee(row);
    Query *list = dmEmpDts ? &dmEmpDts->qryEmpDts : nullptr;
    if (list)
        list->locate(QStringLiteral("StaffNo"), e.staffNo);
    TfrmHolAllow popup(this);
    popup.StaffNo = e.staffNo;
    popup.PeriodStart = model->start();
    popup.PeriodEnd = model->end();
    popup.Mode = QStringLiteral("Employee");
    popup.lblTitle->setText(e.staffNo + QStringLiteral(" - ") + e.forenames.trimmed() + QLatin1Char(' ') + e.surname.trimmed());
    // Reads a figure only if the list really stands on this employee. If the locate found nobody,
    // because the list is filtered differently for instance, 0 is shown instead of another
    // person's figure. An empty field counts as 0 too.
    auto figure = [list, &e](const char *field) {
        if (!list || !list->active() || list->fieldByName(QStringLiteral("StaffNo")).asString() != e.staffNo)
            return 0.0;
        const Field *f = list->findField(QLatin1String(field));
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    QString units = QStringLiteral("Days");
    if (list && list->active() && list->findField(QStringLiteral("ISchemeID")))
        units = UnitCaptionOfSchemeType(SchemeType(list->fieldByName(QStringLiteral("ISchemeID")).asInteger()));
    // Mode, period and employee must be set before this: Prepare reads the mode and the dates for
    // its layout and texts, and LoadPopup uses them for its queries.
    popup.Prepare(units, figure("LeaveAllowance"), figure("LeaveTaken"), figure("LeaveCF"), figure("LeaveRemaining"));
    popup.LoadPopup();
    RunDialog()(popup);
}

void TfrmHolEntry::DayClicked(int column)
{
    if (column < 0 || column >= model->columnCount())
        return;
    QStringList categories;
    // Collects one text per employee and leaves the footer out. Unbooked days add an empty text,
    // and DayBreakdown decides what is counted; if nothing is, no popup opens.
    for (int r = 0; r < model->employeeCount(); ++r)
        categories << model->data(model->index(r, column), THolEntryModel::CategoryRole).toString();
    const QList<QPair<QString, int>> counts = holentry::DayBreakdown(categories);
    if (counts.isEmpty())
        return;
    TfrmHolAllow popup(this);
    popup.Mode = QStringLiteral("Day");
    popup.Day = model->dateOf(column);
    popup.DayCategories = counts;
    popup.PeriodStart = model->start();
    popup.PeriodEnd = model->end();
    popup.lblTitle->setText(QStringLiteral("Holiday Entry"));
    // In day mode the allowance box is hidden and Prepare does not look at the figures, so zeros
    // will do.
    popup.Prepare(QString(), 0, 0, 0, 0);
    popup.LoadPopup();
    RunDialog()(popup);
}

// Draws the whole planner from the model, for print and preview alike. It measures in its own
// units, 200 for the name, 20 per day and 18 per row, and shrinks everything if the page is
// narrower than that.
void TfrmHolEntry::PrintTo(QPrinter &printer)
{
    QPainter p(&printer);
    const int nameWidth = 200;
    const int rowHeight = 18;
    const int days = model->columnCount();
    const int width = nameWidth + days * 20;
    const QRect page = p.viewport();
    // The factor does not exceed 1, so a narrow grid is not enlarged. A month of 31 days is 200 +
    // 31 * 20 = 820 wide; on a page 410 wide the factor is 0.5.
    const double scale = std::min(1.0, double(page.width()) / width);
    p.scale(scale, scale);
    // Three rows of each page go to the title, the months and the day numbers. A page 720 high at
    // factor 1 has 40 rows, so 37 remain for the grid. At least 1 is needed, as the loop below
    // moves on by this number and would not end with 0.
    const int pageRows = std::max(1, int((page.height() / scale) / rowHeight) - 3);
    QFont small = p.font();
    small.setPointSizeF(7);
    p.setFont(small);
    const QList<holentry::MonthHeading> months = holentry::MonthHeadings(model->start(), model->end());
    for (int first = 0; first < model->rowCount(); first += pageRows) {
        // The printer starts on its first page by itself, so a new one is asked for only from the
        // second block of rows on.
        if (first > 0)
            printer.newPage();
        p.drawText(QRect(0, 0, width, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, lblTitle->text());
        for (const holentry::MonthHeading &h : months) {
            const QRect r(nameWidth + h.column * 20, rowHeight, h.span * 20, rowHeight);
            p.drawRect(r);
            p.drawText(r, Qt::AlignCenter, h.title);
        }
        for (int c = 0; c < days; ++c) {
            const QRect r(nameWidth + c * 20, 2 * rowHeight, 20, rowHeight);
            p.drawRect(r);
            p.drawText(r, Qt::AlignCenter, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        for (int r = first; r < std::min(model->rowCount(), first + pageRows); ++r) {
            // Rows are counted from the top of their own page, below the three heading rows: the
            // first one on any page starts at 3 * 18 = 54.
            const int y = (3 + r - first) * rowHeight;
            p.drawText(QRect(0, y, nameWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       model->headerData(r, Qt::Vertical, Qt::DisplayRole).toString());
            for (int c = 0; c < days; ++c) {
                const QModelIndex i = model->index(r, c);
                const QRect cellRect(nameWidth + c * 20, y, 20, rowHeight);
                const QVariant bg = model->data(i, Qt::BackgroundRole);
                // A free weekday has no background in the model and stays the colour of the paper.
                if (bg.isValid())
                    p.fillRect(cellRect, bg.value<QColor>());
                p.drawRect(cellRect);
                p.drawText(cellRect, Qt::AlignCenter, model->data(i, Qt::DisplayRole).toString());
            }
        }
    }
}

// The planner's print settings: section "frmHolEntry" of the shared printset.ini.
const QString &TfrmHolEntry::PrintSection()
{
    static const QString section = QStringLiteral("frmHolEntry");
    return section;
}

void TfrmHolEntry::cmdSettingsClick()
{
    // Uses the same section name as setUpPrinter, which is how the settings made here reach the
    // next print or preview.
    EditGridPrintSettings(grdEmp, PrintSection());
}

void TfrmHolEntry::setUpPrinter(QPrinter &printer) const
{
    GridPrintSettings settings = GridPrintSettings::Load(PrintSection());
    // The test is for the settings file itself. Once it exists, the loaded orientation holds,
    // whichever section was written to it.
    if (!QFileInfo::exists(GridPrintSettings::FileName()))
        settings.landscape = true; // the planner's days run across the page
    printer.setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(settings.marginMm, settings.marginMm, settings.marginMm, settings.marginMm),
                           QPageLayout::Millimeter);
}

void TfrmHolEntry::cmdPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    if (!GridPrintFile().isEmpty()) {
        // Prints set to go to a file (tests) need no dialog.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(GridPrintFile());
        PrintTo(printer);
        return;
    }
    QPrintDialog dialog(&printer, this);
    // Whatever the user sets in the dialog is kept in the printer object that PrintTo then draws
    // on.
    if (RunDialog()(dialog) != QDialog::Accepted)
        return;
    PrintTo(printer);
}

void TfrmHolEntry::cmdPreviewClick()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for the pages again whenever its layout changes, so PrintTo has to be
    // repeatable and takes page size and orientation from the printer it is handed.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintTo(*p); });
    RunDialog()(preview);
}

// Builds the grid and its legend as two texts and writes the files only when both are complete. It
// returns false for an empty name or a failed write; if the second file fails, the first one
// remains.
bool TfrmHolEntry::SaveToHtml(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    auto esc = [](const QString &s) { return s.toHtmlEscaped(); };
    QString html;
    QTextStream out(&html);
    out << "<html><head><meta charset=\"utf-8\"><title>" << esc(lblTitle->text()) << "</title></head><body>\n";
    // The empty cell covers the three name columns, so the month headings start above the first
    // day.
    out << "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr><td colspan=\"3\"></td>";
    for (const holentry::MonthHeading &h : holentry::MonthHeadings(model->start(), model->end()))
        out << "<th colspan=\"" << h.span << "\">" << esc(h.title) << "</th>";
    out << "</tr>\n<tr><th>Staff No</th><th>First Name(s)</th><th>Surname</th>";
    for (int c = 0; c < model->columnCount(); ++c)
        out << "<th>" << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() << "</th>";
    out << "</tr>\n";
    for (int r = 0; r < model->rowCount(); ++r) {
        out << "<tr>";
        if (r < model->employeeCount()) {
            const THolEntryModel::Employee &e = model->employee(r);
            out << "<td>" << esc(e.staffNo) << "</td><td>" << esc(e.forenames) << "</td><td>" << esc(e.surname) << "</td>";
        } else {
            // The footer row has no employee, so one blank cell takes the place of the three name
            // cells and the day names stay under their columns.
            out << "<td colspan=\"3\"></td>";
        }
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            const QVariant bg = model->data(i, Qt::BackgroundRole);
            // The colour name has the form #rrggbb, which HTML accepts as it is. Cells without a
            // background get no attribute.
            out << "<td" << (bg.isValid() ? QStringLiteral(" bgcolor=\"%1\"").arg(bg.value<QColor>().name()) : QString()) << ">"
                << esc(model->data(i, Qt::DisplayRole).toString()) << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table></body></html>\n";

    // The legend lies beside the grid's file.
    const QFileInfo info(fileName);
    QString bare = info.fileName();
    // Cuts at the first dot, not the last: "plan.march.html" becomes "plan", and the legend is
    // called "plan_Legend.htm".
    if (const qsizetype dot = bare.indexOf(QLatin1Char('.')); dot >= 0)
        bare.truncate(dot);
    const QString legendName = info.absolutePath() + QLatin1Char('/') + bare + QStringLiteral("_Legend.htm");
    QString legend;
    QTextStream lo(&legend);
    lo << "<html><head><meta charset=\"utf-8\"><title>Legend</title></head><body>\n<table border=\"1\" cellspacing=\"0\" "
          "cellpadding=\"2\">\n<tr><th>Category</th></tr>\n";
    for (int i = 0; i < grdCategory->rowCount(); ++i) {
        const QString c = grdCategory->item(i, 0)->text();
        // The blank category would leave its cell empty, so it gets a non-breaking space to keep
        // its coloured field visible.
        lo << "<tr><td bgcolor=\"" << KESTRUM_UNITY_ID::plannerColour(c).name() << "\">" << (c.isEmpty() ? QStringLiteral("&nbsp;") : esc(c))
           << "</td></tr>\n";
    }
    lo << "</table></body></html>\n";

    for (const auto &[name, text] : {std::pair{fileName, html}, std::pair{legendName, legend}}) {
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
        // write leaves an existing file untouched.
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
            dialogs::showError(QStringLiteral("Cannot write \"") + name + QStringLiteral("\". ") + file.errorString());
            return false;
        }
    }
    // Both files are opened after both are written, so an error in the second does not leave a
    // half-finished result on the screen.
    OpenWithShell(fileName);
    OpenWithShell(legendName);
    return true;
}

void TfrmHolEntry::cmdHtmlClick()
{
    QString name = DialogService::instance().getSaveFileName(QStringLiteral("Save to HTML"), QString(),
                                                             QStringLiteral("Html Files (*.html);;All files (*.*)"));
    if (name.isEmpty())
        return;
    // Only a name without any suffix is extended: "plan" becomes "plan.html", while "plan.htm"
    // stays as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".html");
    SaveToHtml(name);
}

void TfrmHolEntry::closeEvent(QCloseEvent *event)
{
    holentry::WritePeriod(dtpStart->date(), dtpEnd->date());
    QDialog::closeEvent(event);
}

// Does two jobs the table classes do not do here: it starts the drag of a category and, while
// something is dragged over the grid, shows which day and employee lie under the mouse.
bool TfrmHolEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdCategory->viewport()) {
        // Remembers the press from one event to the next. Static storage is shared between
        // planners, which works because there is one mouse and each drag begins with a new press.
        static QPoint pressedAt;
        if (event->type() == QEvent::MouseButtonPress) {
            pressedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if ((at - pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                // The category under the press is meant, not the one the mouse has reached by the
                // time the drag distance is exceeded.
                const QModelIndex i = grdCategory->indexAt(pressedAt);
                if (i.isValid()) {
                    auto *data = new QMimeData;
                    data->setData(KESTRUM_UNITY_ID::kCategoryMime, grdCategory->item(i.row(), 0)->text().toUtf8());
                    auto *drag = new QDrag(grdCategory);
                    // From here on the drag object owns the data, and Qt deletes the drag object
                    // itself once it has ended.
                    drag->setMimeData(data);
                    // Returns only when the drag is over. A drop on the grid runs the model's
                    // handler, and with it the absence dialog, inside this call.
                    drag->exec(Qt::CopyAction);
                    edtViewing->hide();
                    // The move is used up here, so the table does not also treat it as a
                    // selection.
                    return true;
                }
            }
        }
    } else if (watched == grdEmp->viewport()) {
        if (event->type() == QEvent::DragMove || event->type() == QEvent::DragEnter) {
            // The enter and move events of a drag derive from QDropEvent in Qt, so one cast serves
            // both.
            const QPoint at = static_cast<QDropEvent *>(event)->position().toPoint();
            const QModelIndex i = grdEmp->indexAt(at);
            if (model->isDayCell(i)) {
                const THolEntryModel::Employee &e = model->employee(i.row());
                edtViewing->setText(QStringLiteral("Viewing ") + KESTRUM_UNITY_ID::dayText(model->dateOf(i.column())) + QStringLiteral(" for Emp ")
                                    + e.staffNo + QStringLiteral(", ") + e.forenames.trimmed() + QLatin1Char(' ') + e.surname.trimmed());
                edtViewing->show();
            } else {
                edtViewing->hide();
            }
        } else if (event->type() == QEvent::DragLeave || event->type() == QEvent::Leave) {
            edtViewing->hide();
            edtViewing->clear();
        }
    }
    // The events of the grid are only watched and go on to the view, which needs them to accept or
    // refuse the drop.
    return QDialog::eventFilter(watched, event);
}

// --- The popup ---------------------------------------------------------------------------------------

std::function<bool(QDate &, QDate &, QWidget *)> &TfrmHolAllow::SelectDates()
{
    // A registered function changes the two dates in place and returns true to accept them. While
    // it is empty, cmdSetDatesClick opens its own small dialog.
    static std::function<bool(QDate &, QDate &, QWidget *)> select;
    return select;
}

// Builds the controls for both uses, one employee or one day. The caller sets the public fields,
// then calls Prepare to hide what the mode does not need, then LoadPopup to fill the tables.
TfrmHolAllow::TfrmHolAllow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHolAllow"));
    setWindowTitle(QStringLiteral("Holiday Entry"));
    auto *layout = new QVBoxLayout(this);
    lblTitle = widgets::label(this, "lblTitle", QString());
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    layout->addWidget(lblTitle);
    auto [box, grid] = widgets::groupBox<QGridLayout>(this, "grpAllowance", QStringLiteral("Holiday Allowance for Current  Year "));
    grpAllowance = box;
    int row = 0;
    // Adds one line of caption and value and moves the shared row counter on, so the order of the
    // calls below is the order on the screen. The box and grid are captured by name because
    // structured bindings could not be captured by default before C++20.
    auto value = [&, grid = grid, box = box](const char *name, const QString &caption) {
        QLabel *v = widgets::label(box, name, QString());
        v->setFrameShape(QFrame::StyledPanel);
        v->setMinimumWidth(90);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(widgets::label(box, "lblCaption", caption), row, 0);
        grid->addWidget(v, row, 1);
        ++row;
        return v;
    };
    lblAllowance = value("lblAllowance", QStringLiteral("Holiday Allowance"));
    lblTaken = value("lblTaken", QStringLiteral("Holiday Taken"));
    lblCarried = value("lblCarried", QStringLiteral("Carried Over From Last Year"));
    lblRemaining = value("lblRemaining", QStringLiteral("Holiday Remaining"));
    grid->setColumnStretch(2, 1);
    layout->addWidget(box);
    lblDetails = widgets::label(this, "lblDetails", QString());
    layout->addWidget(lblDetails);
    pgcPages = widgets::make<QTabWidget>(this, "pgcPages");
    // The tables start without a parent because addTab gives them one, and with it an owner.
    grdCategory = widgets::readOnlyTable(nullptr, "grdCategory", {QStringLiteral("Category"), QStringLiteral("Count"), QStringLiteral("Duration")});
    grdBreakdown = widgets::readOnlyTable(nullptr, "grdBreakdown",
                                          {QStringLiteral("Category"), QStringLiteral("Reason"), QStringLiteral("Start Date"),
                                           QStringLiteral("End Date"), QStringLiteral("Duration")});
    grdDayAnalysis = widgets::readOnlyTable(nullptr, "grdDayAnalysis", {QStringLiteral("Category"), QStringLiteral("Count")});
    for (QTableWidget *t : {grdCategory, grdBreakdown, grdDayAnalysis}) {
        t->verticalHeader()->hide();
        t->horizontalHeader()->setStretchLastSection(true);
    }
    // Prepare addresses the pages by their positions 0, 1 and 2, so the order of these three calls
    // matters.
    pgcPages->addTab(grdCategory, QStringLiteral("Summary of Absence"));
    pgcPages->addTab(grdBreakdown, QStringLiteral("Breakdown of Absence"));
    pgcPages->addTab(grdDayAnalysis, QStringLiteral("Day Breakdown"));
    layout->addWidget(pgcPages, 1);
    auto *buttons = new QHBoxLayout;
    cmdSetDates = widgets::pushButton(this, "cmdSetDates", QStringLiteral("Set Dates"));
    cmdExit = widgets::pushButton(this, "cmdExit", QStringLiteral("Exit"));
    buttons->addWidget(cmdSetDates);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    connect(cmdExit, &QPushButton::clicked, this, [this] { done(1); });
    connect(cmdSetDates, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdSetDatesClick(); }); });
    resize(560, 480);
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
}

void TfrmHolAllow::Prepare(const QString &units, double allowance, double taken, double carried, double remaining)
{
    // Any mode other than "Employee" is treated as the day view, here and in LoadPopup.
    const bool employee = Mode == QLatin1String("Employee");
    pgcPages->setTabVisible(0, employee);
    pgcPages->setTabVisible(1, employee);
    pgcPages->setTabVisible(2, !employee);
    grpAllowance->setVisible(employee);
    cmdSetDates->setVisible(employee);
    if (employee) {
        // Two decimals and the unit: an allowance of 25 counted in days reads "25.00 Days".
        auto text = [&units](double v) { return QString::number(v, 'f', 2) + QLatin1Char(' ') + units; };
        lblAllowance->setText(text(allowance));
        lblTaken->setText(text(taken));
        lblCarried->setText(text(carried));
        lblRemaining->setText(text(remaining));
        lblDetails->setText(QStringLiteral("Details of Absences from ") + PeriodStart.toString(QStringLiteral("dd/MM/yyyy"))
                            + QStringLiteral(" to ") + PeriodEnd.toString(QStringLiteral("dd/MM/yyyy")));
        pgcPages->setCurrentIndex(0);
    } else {
        lblDetails->setText(QStringLiteral("Absence Breakdown for ") + Day.toString(QStringLiteral("dd/MM/yyyy")));
        pgcPages->setCurrentIndex(2);
        // Without the allowance box less height is needed: 480 becomes 386. Each call in day mode
        // takes off another 94, so Prepare is meant to run once per popup.
        resize(width(), height() - 94);
    }
}

// Fills the tables for the current mode and may be called again, as after new dates. Setting the
// row count drops surplus rows and setItem replaces old items, so nothing of the earlier period
// stays. Without a database the employee tables are empty.
void TfrmHolAllow::LoadPopup()
{
    auto put = [](QTableWidget *t, int r, int c, const QString &text, const QColor &bg = QColor()) {
        auto *item = new QTableWidgetItem(text);
        if (bg.isValid())
            item->setBackground(bg);
        t->setItem(r, c, item);
    };
    if (Mode == QLatin1String("Employee")) {
        Database *db = KESTRUM_UNITY_ID::employeeDb();
        const QList<holentry::CategorySummary> summary =
            db ? holentry::SummaryForPeriod(*db, StaffNo, PeriodStart, PeriodEnd) : QList<holentry::CategorySummary>();
        grdCategory->setRowCount(int(summary.size()));
        for (int i = 0; i < summary.size(); ++i) {
            put(grdCategory, i, 0, summary[i].category);
            put(grdCategory, i, 1, QString::number(summary[i].count));
            put(grdCategory, i, 2, QString::number(summary[i].duration));
        }
        const QList<holentry::AbsenceLine> lines =
            db ? holentry::BreakdownForPeriod(*db, StaffNo, PeriodStart, PeriodEnd) : QList<holentry::AbsenceLine>();
        grdBreakdown->setRowCount(int(lines.size()));
        for (int i = 0; i < lines.size(); ++i) {
            put(grdBreakdown, i, 0, lines[i].category);
            put(grdBreakdown, i, 1, lines[i].reason);
            put(grdBreakdown, i, 2, lines[i].start.toString(QStringLiteral("dd/MM/yyyy")));
            put(grdBreakdown, i, 3, lines[i].end.toString(QStringLiteral("dd/MM/yyyy")));
            put(grdBreakdown, i, 4, QString::number(lines[i].duration));
        }
        // The text from Prepare would still name the old period after cmdSetDatesClick, so it is
        // written again here.
        lblDetails->setText(QStringLiteral("Details of Absences from ") + PeriodStart.toString(QStringLiteral("dd/MM/yyyy"))
                            + QStringLiteral(" to ") + PeriodEnd.toString(QStringLiteral("dd/MM/yyyy")));
    } else {
        grdDayAnalysis->setRowCount(int(DayCategories.size()));
        for (int i = 0; i < DayCategories.size(); ++i) {
            // The same colour as in the grid, so a row here can be matched with the cells of that
            // day.
            const QColor colour = KESTRUM_UNITY_ID::plannerColour(DayCategories[i].first);
            put(grdDayAnalysis, i, 0, DayCategories[i].first, colour);
            put(grdDayAnalysis, i, 1, QString::number(DayCategories[i].second), colour);
        }
    }
}

void TfrmHolAllow::cmdSetDatesClick()
{
    // The choice is made on copies; the popup's period changes only after both tests below, so a
    // cancelled or reversed choice leaves the tables as they were.
    QDate start = PeriodStart;
    QDate end = PeriodEnd;
    bool ok = false;
    if (SelectDates()) {
        ok = SelectDates()(start, end, this);
    } else {
        // A small period dialog of its own.
        QDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("Select Dates"));
        auto *l = new QGridLayout(&dialog);
        auto *from = new DBDateEdit(&dialog);
        from->setDate(start);
        auto *to = new DBDateEdit(&dialog);
        to->setDate(end);
        for (QDateEdit *d : {from, to}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        }
        l->addWidget(new QLabel(QStringLiteral("Start Date"), &dialog), 0, 0);
        l->addWidget(from, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("End Date"), &dialog), 1, 0);
        l->addWidget(to, 1, 1);
        auto *okButton = new QPushButton(QStringLiteral("OK"), &dialog);
        l->addWidget(okButton, 2, 1);
        connect(okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
        // The dialog has no Cancel button, but Escape or closing it gives another result than
        // accepted, and the dates are then dropped.
        ok = TfrmHolEntry::RunDialog()(dialog) == QDialog::Accepted;
        start = from->date();
        end = to->date();
    }
    if (!ok)
        return;
    // Both ways of choosing pass this test. Equal dates are allowed and mean a single day.
    if (end < start) {
        dialogs::showMessage(QStringLiteral("The end date must not lie before the start date."));
        return;
    }
    // Only the popup's own period changes; the planner behind it keeps its dates.
    PeriodStart = start;
    PeriodEnd = end;
    LoadPopup();
}

// --- Assign Colours -----------------------------------------------------------------------------

TfrmAssignColours::TfrmAssignColours(const QString &header, const QList<QPair<QString, QColor>> &items, QWidget *parent)
    : QDialog(parent)
    , Items(items)
{
    // Edits a copy of the given colours. Row r of the table and entry r of Items belong together
    // throughout, and the caller reads Items after the dialog has ended with 1.
    setObjectName(QStringLiteral("frmAssignColours"));
    setWindowTitle(QStringLiteral("Assign Colours"));
    auto *layout = new QVBoxLayout(this);
    grdItems = widgets::readOnlyTable(this, "grdItems", {header});
    grdItems->verticalHeader()->hide();
    grdItems->horizontalHeader()->setStretchLastSection(true);
    grdItems->setSelectionMode(QAbstractItemView::SingleSelection);
    grdItems->setRowCount(int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QTableWidgetItem(items[i].first);
        item->setBackground(items[i].second);
        grdItems->setItem(i, 0, item);
    }
    layout->addWidget(grdItems, 1);
    auto *buttons = new QHBoxLayout;
    cmdSelect = widgets::pushButton(this, "cmdSelect", QStringLiteral("Select Colour"));
    // The selected item's colour (the selection hides it in the list).
    shpColour = widgets::label(this, "shpColour", QString());
    shpColour->setFixedSize(32, 20);
    shpColour->setFrameShape(QFrame::Box);
    // A label does not paint its background by default; without this the palette colour set in
    // showSelected would not be seen.
    shpColour->setAutoFillBackground(true);
    buttons->addWidget(shpColour);
    cmdExit = widgets::pushButton(this, "cmdExit", QStringLiteral("Exit"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdSelect);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // Exit returns 1 and Cancel 2. Callers store the colours only for 1, so Cancel and Escape both
    // drop the changes.
    connect(cmdExit, &QPushButton::clicked, this, [this] { done(1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] {
        const int r = grdItems->currentRow();
        if (r < 0)
            return;
        const QColor c = TfrmSchClrs::ChooseColour()(Items[r].second, this);
        // An invalid colour stands for a choice that was not made and leaves the entry as it is.
        if (c.isValid())
            chooseColour(c);
    });
    connect(grdItems, &QTableWidget::currentCellChanged, this, [this] { showSelected(); });
    if (!items.isEmpty())
        grdItems->setCurrentCell(0, 0);
    // Needed for an empty list, where no cell becomes current and the signal above does not fire.
    showSelected();
    resize(300, 400);
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
}

// Changes the selected entry in Items and in the table only; storing it is left to the caller.
// Without a selected row nothing happens.
void TfrmAssignColours::chooseColour(const QColor &colour)
{
    const int r = grdItems->currentRow();
    if (r < 0)
        return;
    Items[r].second = colour;
    grdItems->item(r, 0)->setBackground(colour);
    showSelected();
}

void TfrmAssignColours::showSelected()
{
    const int r = grdItems->currentRow();
    QPalette p = shpColour->palette();
    // With no valid row the sample takes the window's own colour and so looks empty.
    p.setColor(QPalette::Window, r >= 0 && r < Items.size() ? Items[r].second : palette().color(QPalette::Window));
    shpColour->setPalette(p);
}
