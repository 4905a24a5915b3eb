#pragma once

#include "uScheduler.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStyle>
#include <functional>

class GanttChart;
class QAction;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolBar;
class QToolButton;

// The dialogs of the planner charts (absences and training): the employee filter, the
// category choice and the chart's colours.

// "Employee Filter": division, department, job title and group, each "<All>" or a value of
// the employee database.
class TfrmSchFlt : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSchFlt(QWidget *parent = nullptr);

    QString Group = QStringLiteral("<All>");
    QString Division = QStringLiteral("<All>");
    QString Department = QStringLiteral("<All>");
    QString JobTitle = QStringLiteral("<All>");
    QString Extra; // handed in and back unchanged

    QComboBox *cboDivision;
    QComboBox *cboDepartment;
    QComboBox *cboJobTitle;
    QComboBox *cboGroup;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void FormShow();
    void cmdOKClick();

protected:
    void showEvent(QShowEvent *event) override;
};

// "Select Categories": the opener fills and reads cklCategories (checkable lines).
class TfrmSchCflt : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSchCflt(QWidget *parent = nullptr);

    QListWidget *cklCategories;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void SelectAll(bool ticked);
    void setCategories(const QStringList &all, const QStringList &ticked);
    QStringList tickedCategories() const;
};

// One line of the bar list: the bar type's key, text and fill colours.
struct TBarDef
{
    QString key;
    QColor text;
    QColor fill;
};

// "Absence Schedule - Format Colours": edits the chart's colours and each bar type's fill
// and text colour; only "Apply" changes the chart.
class TfrmSchClrs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSchClrs(GanttChart *chart, QWidget *parent = nullptr);

    // The colour chooser (a test replaces it); an invalid colour means cancelled.
    static std::function<QColor(const QColor &initial, QWidget *parent)> &ChooseColour();

    enum Swatch { ChartBackground, AxisBackground, AxisText, LegendColor, MonthNumber, SwatchCount };

    GanttChart *Chart;
    QLabel *swatches[SwatchCount];
    QToolButton *swatchButtons[SwatchCount];
    QGroupBox *grpBars;
    QListWidget *lbxBars;
    QLabel *shpBar;
    QLabel *lblBarColour;
    QPushButton *cmdBarColour;
    QPushButton *cmdFontColour;
    QPushButton *cmdApply;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QList<TBarDef> Bars;

    QColor swatchColour(int swatch) const { return m_colours[swatch]; }
    void setSwatchColour(int swatch, const QColor &colour);
    void setBarFill(const QColor &colour);
    void setBarText(const QColor &colour);
    void cmdApplyClick();

private:
    void showSelectedBar();
    QColor m_colours[SwatchCount];
};

// What the two scheduler charts (absences, training plan) share on their tool bars.
// The view button: one bar a line, or the rows with their bars; its tooltip says which.
void ToggleChartView(GanttChart &chart, QAction &view);
// The group button as the chart's mode says (the current employee, or every employee the
// filters let through); the view suits the first, the employee filter the second.
void ShowGroupButton(QAction &group, QAction &view, QAction &filterEmployees, bool allEmployees);
// Runs the employee filter dialog over `filters` through `run`; false when not confirmed.
bool EditEmployeeFilters(QWidget *parent, scheduler::EmployeeFilters &filters, const std::function<int(QDialog &)> &run);
// A tool bar button of the chart that runs `command` as a command of the screen (a failure
// shown in a box).
QAction *AddChartCommand(QToolBar &bar, const QString &caption, QStyle::StandardPixmap icon, const std::function<void()> &command);
// Adds the chart's period row to `layout`: the first and the last date (dd/MM/yyyy, with a
// calendar), each after its caption (label name and text), and Apply, which runs `apply` as a
// command; `start`, `end` and `applyButton` receive the controls.
struct ChartPeriodCaptions
{
    const char *startLabel;
    QString start;
    const char *endLabel;
    QString end;
};
void AddChartPeriodRow(QBoxLayout &layout, QWidget *dialog, const ChartPeriodCaptions &captions, QDateEdit *&start, QDateEdit *&end,
                       QPushButton *&applyButton, const std::function<void()> &apply);
// Runs the category choice over `all` through `run`; a confirmed choice replaces `selected`.
void EditChartCategories(QWidget *parent, const QStringList &all, QStringList &selected, const std::function<int(QDialog &)> &run);
// Prints the chart in landscape on the printer the print dialog (run through `run`) chose.
void PrintChart(GanttChart &chart, QWidget *parent, const std::function<int(QDialog &)> &run);
