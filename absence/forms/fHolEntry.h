#pragma once

#include "uHolEntry.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QVector>
#include <functional>

class QLabel;
class QLineEdit;
class QDateEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;
class QGroupBox;
class QPrinter;

// The planner grid: one row per employee and a footer of day names, one column per day of
// the period. A booked cell carries its absence's key, type and category (roles below) and
// shows the category's colour; weekend days show the weekend colour.
class THolEntryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { HintRole = Qt::UserRole + 1, KeyRole, CategoryRole, DateRole, StaffRole };
    struct Employee
    {
        QString staffNo;
        QString forenames;
        QString surname;
    };

    explicit THolEntryModel(QObject *parent = nullptr);

    void setPeriod(const QDate &start, const QDate &end);
    void setEmployees(const QList<Employee> &employees);
    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    int employeeCount() const { return int(m_employees.size()); }
    const Employee &employee(int row) const { return m_employees.at(row); }
    int rowOf(const QString &staffNo) const { return m_rowOf.value(staffNo, -1); }
    int footerRow() const { return int(m_employees.size()); }
    QDate dateOf(int column) const { return m_start.addDays(column); }
    bool isDayCell(const QModelIndex &index) const;

    // Clears every booked cell and books the absences given (staff, key, type, category,
    // start, end), each on every day of its period that lies in the grid.
    struct Absence
    {
        QString staffNo;
        int key;
        QString type;
        QString category;
        QDate start;
        QDate end;
    };
    void paint(const QList<Absence> &absences);
    // Books the absences of one employee again (after a booking, an edit or a deletion).
    void paintRow(const QString &staffNo, const QList<Absence> &absences);
    // The colours are read again (holcolor.ini).
    void reloadColours();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

    // A category dropped on a day cell of an employee (set by the planner).
    std::function<void(const QModelIndex &cell, const QString &category)> onDrop;

    QColor colourOf(const QString &category) const;
    QColor weekendColour() const { return m_weekend; }

private:
    struct Cell
    {
        int key = 0;
        QString type;
        QString category;
    };
    Cell &cell(int row, int column) { return m_cells[row * m_days + column]; }
    const Cell &cell(int row, int column) const { return m_cells[row * m_days + column]; }
    void book(int row, const Absence &a);

    QDate m_start;
    QDate m_end;
    int m_days = 0;
    QList<Employee> m_employees;
    QHash<QString, int> m_rowOf;
    QVector<Cell> m_cells;
    mutable QHash<QString, QColor> m_colours;
    QColor m_weekend;
    QStringList m_dayNumbers;
    QStringList m_dayNames;
};

// The grid's column header: the month headings above, spanning their days, the day numbers
// below.
class THolEntryHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit THolEntryHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// What the absence detail dialog is handed for a booking (drop) or an edit (double-click),
// and what it hands back.
struct HolEntryAbsenceRequest
{
    QString staffNo;
    QString caption; // staff number, forenames and surname
    QDate start;
    QDate end;
    QString category;  // preset on a drop
    int absenceKey = 0; // the absence to edit; 0 books a new one
    QString rights;
    bool allowDelete = true;
    bool deleted = false; // set by the dialog
};

// "Holiday Entry": the holiday planner grid.
class TfrmHolEntry : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHolEntry(QWidget *parent = nullptr);
    ~TfrmHolEntry() override;

    // The absence detail dialog (set by its screen's registration); answers 1 when saved or
    // deleted. Unset, booking and editing are not available.
    static std::function<int(HolEntryAbsenceRequest &)> &AbsenceDialog();
    // The employee filter dialog: field, value, caption and partial flag in and out; 1 on OK.
    static std::function<int(holentry::Settings &)> &FilterDialog();
    // Modal dialogs the planner opens (a test replaces it).
    static std::function<int(QDialog &)> &RunDialog();

    QString UserRights;
    holentry::Settings Filter;

    QLabel *lblTitle;
    QDateEdit *dtpStart;
    QDateEdit *dtpEnd;
    QPushButton *cmdView;
    QPushButton *cmdFilter;
    QPushButton *cmdColours;
    QPushButton *cmdWeekend;
    QPushButton *cmdSettings;
    QPushButton *cmdPrint;
    QPushButton *cmdPreview;
    QPushButton *cmdHtml;
    QPushButton *cmdExit;
    QLineEdit *edtViewing;
    QTableWidget *grdCategory;
    QTableView *grdEmp;
    THolEntryModel *model;

    void BuildGrid();
    void PaintAbsences();
    void cmdViewClick();
    void cmdFilterClick();
    void cmdColoursClick();
    void cmdWeekendClick();
    // Print settings (orientation, margins) kept in the shared printset.ini.
    void cmdSettingsClick();
    static const QString &PrintSection();
    void cmdPrintClick();
    void cmdPreviewClick();
    // Writes the grid and, beside it, the legend; opens both. False when nothing was written.
    bool SaveToHtml(const QString &fileName);
    void cmdHtmlClick();
    void DropCategory(const QModelIndex &cell, const QString &category);
    void EditCell(const QModelIndex &cell);
    void NameClicked(int row);
    void DayClicked(int column);
    void PrintTo(QPrinter &printer);
    void setUpPrinter(QPrinter &printer) const;
    void FillCategories();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repaintEmployee(const QString &staffNo);
    int runOwnFilterDialog(holentry::Settings &settings);
    int runAbsenceDialog(HolEntryAbsenceRequest &request);
};

// The allowance and day popup of the planner.
class TfrmHolAllow : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHolAllow(QWidget *parent = nullptr);

    QString StaffNo;
    QDate PeriodStart;
    QDate PeriodEnd;
    QString Mode = QStringLiteral("Employee");
    QList<QPair<QString, int>> DayCategories;
    QDate Day;

    QLabel *lblTitle;
    QGroupBox *grpAllowance;
    QLabel *lblAllowance;
    QLabel *lblTaken;
    QLabel *lblCarried;
    QLabel *lblRemaining;
    QLabel *lblDetails;
    QTabWidget *pgcPages;
    QTableWidget *grdCategory;
    QTableWidget *grdBreakdown;
    QTableWidget *grdDayAnalysis;
    QPushButton *cmdSetDates;
    QPushButton *cmdExit;

    // The period dialog of "Set Dates" (dates in and out; true on OK).
    static std::function<bool(QDate &start, QDate &end, QWidget *parent)> &SelectDates();

    void Prepare(const QString &units, double allowance, double taken, double carried, double remaining);
    void LoadPopup();
    void cmdSetDatesClick();
};

// "Assign Colours": a list of items, each in its colour; the chosen colours are read back.
class TfrmAssignColours : public QDialog
{
    Q_OBJECT
public:
    TfrmAssignColours(const QString &header, const QList<QPair<QString, QColor>> &items, QWidget *parent = nullptr);

    QTableWidget *grdItems;
    QPushButton *cmdSelect;
    QLabel *shpColour;
    QPushButton *cmdExit;
    QPushButton *cmdCancel;

    QList<QPair<QString, QColor>> Items;
    void chooseColour(const QColor &colour);
    void showSelected();
};
