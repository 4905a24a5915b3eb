/*
 * Provides the dialogs and toolbar helpers around the absence chart: employee filter, category
 * choice, colours, period row and printing. The filter and category dialogs work on their own
 * copies, and their openers write back only when the run function, which shows the dialog, returns
 * Accepted. The colour dialog likewise keeps its changes to itself until cmdApplyClick() writes
 * them to the chart. Commands that may fail go through TfrmBaseBlank::runCommand().
 */
#include "fSchDialogs.h"
#include "UnityId.h"

#include "Common.h"
#include "Database.h"
#include "GanttChart.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "uMessages.h"
#include "uSettings.h"

#include "DBDateEdit.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// First entry of each filter list. On OK this text itself is stored in the field, so a filter
// opened empty and confirmed comes back as "<All>", not as an empty string.
const QString kAll = QStringLiteral("<All>");

// Makes the row shared by the dialogs here, with OK left for the caller to connect. Cancel gives 2
// while Escape gives QDialog's 0, so callers must test for Accepted (1) and not for Rejected. The
// row has no parent until the caller adds it to a layout.
QHBoxLayout *okCancel(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel)
{
    auto *row = new QHBoxLayout;
    ok = widgets::pushButton(dialog, "cmdOK", QStringLiteral("OK"));
    ok->setDefault(true);
    cancel = widgets::pushButton(dialog, "cmdCancel", QStringLiteral("Cancel"));
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
    return row;
}

// Called at the end of each constructor, when the controls whose texts are to be translated exist.
void translate(QWidget *form)
{
    if (GetLanguageOn())
        TranslateFormOrReport(form, LanguageCode);
}

// A label does not fill its background by default, so without autoFillBackground the palette
// colour would not show.
void paintSwatch(QLabel *swatch, const QColor &colour)
{
    swatch->setAutoFillBackground(true);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, colour);
    swatch->setPalette(p);
}

} } // namespace KESTRUM_UNITY_ID

// --- Employee filter --------------------------------------------------------------------------

TfrmSchFlt::TfrmSchFlt(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSchFlt"));
    setWindowTitle(QStringLiteral("Employee Filter"));
    auto *layout = new QVBoxLayout(this);
    auto [box, grid] = widgets::groupBox<QGridLayout>(this, "grpFilter", QStringLiteral("Only show Employees in..."));
    int row = 0;
    auto combo = [&](const char *name, const QString &caption) {
        auto *c = widgets::make<QComboBox>(box, name);
        c->setEditable(false);
        c->setMinimumWidth(200);
        widgets::addGridRow(grid, row, widgets::label(box, "lbl", caption), c);
        return c;
    };
    cboDivision = combo("cboDivision", QStringLiteral("Division"));
    cboDepartment = combo("cboDepartment", QStringLiteral("Department"));
    cboJobTitle = combo("cboJobTitle", QStringLiteral("Job Title"));
    cboGroup = combo("cboGroup", QStringLiteral("Group"));
    layout->addWidget(box);
    layout->addLayout(KESTRUM_UNITY_ID::okCancel(this, cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdOKClick(); }); });
    KESTRUM_UNITY_ID::translate(this);
}

void TfrmSchFlt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TfrmBaseBlank::runCommand([this] { FormShow(); });
}

// Reads the lists afresh at each show and selects the current field values. Null and empty names
// are left out, as "<All>" stands for no choice. With Sales and Admin in the table the list is
// "<All>", Admin, Sales, and a Division of Sales selects index 2; a value no longer in the table
// gives -1 from findText(), which max() turns into 0, "<All>".
void TfrmSchFlt::FormShow()
{
    struct Fill
    {
        QComboBox *combo;
        const char *sql;
        const QString &value;
    } fills[] = {
        {cboDivision, "SELECT DISTINCT DIVISION FROM MASTER", Division},
        {cboDepartment, "SELECT DISTINCT DEPARTMENT FROM MASTER", Department},
        {cboJobTitle, "SELECT DISTINCT JOBTITLE FROM MASTER", JobTitle},
        {cboGroup, "SELECT DISTINCT GroupName FROM GROUPS", Group},
    };
    for (const Fill &f : fills) {
        QStringList values;
        if (dmEmpCom && dmEmpCom->dbsEmp)
            for (const QVariantList &r : dmEmpCom->dbsEmp->select(QLatin1String(f.sql)).rows)
                if (!r.value(0).isNull() && !r.value(0).toString().isEmpty())
                    values << r.value(0).toString();
        values.sort();
        f.combo->clear();
        f.combo->addItem(KESTRUM_UNITY_ID::kAll);
        f.combo->addItems(values);
        f.combo->setCurrentIndex(std::max(0, f.combo->findText(f.value)));
    }
}

void TfrmSchFlt::cmdOKClick()
{
    Division = cboDivision->currentText();
    Department = cboDepartment->currentText();
    JobTitle = cboJobTitle->currentText();
    Group = cboGroup->currentText();
    done(1);
}

// --- Categories ---------------------------------------------------------------------------------

TfrmSchCflt::TfrmSchCflt(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSchCflt"));
    setWindowTitle(QStringLiteral("Select Categories"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(widgets::label(this, "lblSelect", QStringLiteral("Select the Categories to Display.")));
    cklCategories = widgets::make<QListWidget>(this, "cklCategories");
    cklCategories->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cklCategories, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("&Select All"), this, [this] { SelectAll(true); });
        menu.addAction(QStringLiteral("&Deselect All"), this, [this] { SelectAll(false); });
        // The position comes in viewport coordinates, not in those of the list widget, so the
        // viewport has to map it.
        menu.exec(cklCategories->viewport()->mapToGlobal(at));
    });
    layout->addWidget(cklCategories);
    layout->addLayout(KESTRUM_UNITY_ID::okCancel(this, cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, [this] { done(1); });
    resize(300, 360);
    KESTRUM_UNITY_ID::translate(this);
}

void TfrmSchCflt::SelectAll(bool ticked)
{
    for (int i = 0; i < cklCategories->count(); ++i)
        cklCategories->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Ticked names that are not in all get no row and so are lost: with A, B, C and ticked B, X, only
// B is ticked, and tickedCategories() later returns just B.
void TfrmSchCflt::setCategories(const QStringList &all, const QStringList &ticked)
{
    cklCategories->clear();
    for (const QString &c : all) {
        auto *item = new QListWidgetItem(c, cklCategories);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(c) ? Qt::Checked : Qt::Unchecked);
    }
}

// Gives the names in list order, not in the order of ticking; with nothing ticked the result is
// empty.
QStringList TfrmSchCflt::tickedCategories() const
{
    QStringList out;
    for (int i = 0; i < cklCategories->count(); ++i)
        if (cklCategories->item(i)->checkState() == Qt::Checked)
            out << cklCategories->item(i)->text();
    return out;
}

// --- Colours -------------------------------------------------------------------------------------

std::function<QColor(const QColor &, QWidget *)> &TfrmSchClrs::ChooseColour()
{
    // One chooser is shared by all colour dialogs and returned by reference, so assigning to it
    // replaces the picker for each of them. An invalid colour, as QColorDialog gives on Cancel,
    // means no change to the callers.
    static std::function<QColor(const QColor &, QWidget *)> chooser = [](const QColor &initial, QWidget *parent) {
        return QColorDialog::getColor(initial, parent);
    };
    return chooser;
}

// Takes copies of the chart's colours and edits those. The chart is kept as a plain pointer and
// not owned, so it must outlive the dialog. Only axis 0 is read, though cmdApplyClick() writes
// both axes.
TfrmSchClrs::TfrmSchClrs(GanttChart *chart, QWidget *parent)
    : QDialog(parent)
    , Chart(chart)
{
    setObjectName(QStringLiteral("frmSchClrs"));
    setWindowTitle(QStringLiteral("Absence Schedule - Format Colours"));
    auto *layout = new QVBoxLayout(this);
    auto *boxes = new QHBoxLayout;
    auto [chartBox, grid] = widgets::groupBox<QGridLayout>(this, "grpChart", QStringLiteral(" Chart Colours "));
    // The captions follow the order of the swatch indexes used for m_colours below, since one loop
    // index serves both.
    const char *captions[SwatchCount] = {"Chart Background", "Axis Background", "Axis Text", "Legend Color", "Month Number"};
    m_colours[ChartBackground] = chart->chartBackColor();
    m_colours[AxisBackground] = chart->axisBackColor(0);
    m_colours[AxisText] = chart->axisTextColor(0);
    m_colours[LegendColor] = chart->legendBackColor();
    m_colours[MonthNumber] = chart->monthNumColor();
    for (int i = 0; i < SwatchCount; ++i) {
        swatches[i] = widgets::label(chartBox, "shpSwatch", QString());
        swatches[i]->setFixedSize(24, 18);
        swatches[i]->setFrameShape(QFrame::Box);
        KESTRUM_UNITY_ID::paintSwatch(swatches[i], m_colours[i]);
        swatchButtons[i] = widgets::toolButton(chartBox, "cmdSwatch", QStringLiteral("..."));
        grid->addWidget(widgets::label(chartBox, "lblSwatch", QLatin1String(captions[i])), i, 0);
        grid->addWidget(swatches[i], i, 1);
        grid->addWidget(swatchButtons[i], i, 2);
        connect(swatchButtons[i], &QToolButton::clicked, this, [this, i] {
            const QColor c = ChooseColour()(m_colours[i], this);
            if (c.isValid())
                setSwatchColour(i, c);
        });
    }
    boxes->addWidget(chartBox);

    auto [barBox, barLayout] = widgets::groupBox<QVBoxLayout>(this, "grpBars", QStringLiteral("Bar Colours"));
    grpBars = barBox;
    lbxBars = widgets::make<QListWidget>(barBox, "lbxBars");
    barLayout->addWidget(lbxBars);
    auto *barRow = new QHBoxLayout;
    shpBar = widgets::label(barBox, "shpBar", QString());
    shpBar->setFixedSize(40, 18);
    shpBar->setFrameShape(QFrame::Box);
    lblBarColour = widgets::label(barBox, "lblBarColour", QStringLiteral("Bar Colour"));
    barRow->addWidget(shpBar);
    barRow->addWidget(lblBarColour, 1);
    barLayout->addLayout(barRow);
    auto *barButtons = new QHBoxLayout;
    cmdBarColour = widgets::pushButton(barBox, "cmdBarColour", QStringLiteral("Bar Colour"));
    cmdFontColour = widgets::pushButton(barBox, "cmdFontColour", QStringLiteral("Font Colour"));
    barButtons->addWidget(cmdBarColour);
    barButtons->addWidget(cmdFontColour);
    barLayout->addLayout(barButtons);
    boxes->addWidget(barBox, 1);
    layout->addLayout(boxes);

    cmdApply = widgets::pushButton(this, "cmdApply", QStringLiteral("Apply"));
    QHBoxLayout *ok = KESTRUM_UNITY_ID::okCancel(this, cmdOK, cmdCancel);
    // Position 0 of the row is the stretch, so inserting at 1 gives Apply, OK, Cancel from left to
    // right.
    ok->insertWidget(1, cmdApply);
    layout->addLayout(ok);
    connect(cmdOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApplyClick(); });
    connect(cmdBarColour, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no bar is selected, and Bars must not be indexed with it.
        if (lbxBars->currentRow() < 0)
            return;
        const QColor c = ChooseColour()(Bars[lbxBars->currentRow()].fill, this);
        if (c.isValid())
            setBarFill(c);
    });
    connect(cmdFontColour, &QPushButton::clicked, this, [this] {
        if (lbxBars->currentRow() < 0)
            return;
        const QColor c = ChooseColour()(Bars[lbxBars->currentRow()].text, this);
        if (c.isValid())
            setBarText(c);
    });
    // Connected before the list is filled, so that setCurrentRow(0) below already paints the first
    // bar's sample.
    connect(lbxBars, &QListWidget::currentRowChanged, this, [this] { showSelectedBar(); });

    // Bars, the list rows and the chart's bar types share one order; a row number is used as the
    // index into all three.
    for (int i = 0; i < chart->barTypeCount(); ++i) {
        const GanttChart::BarType &t = chart->barType(i);
        Bars.append({t.key, t.text, t.fill});
        lbxBars->addItem(t.caption);
    }
    if (Bars.isEmpty()) {
        grpBars->hide();
        setFixedWidth(240);
    } else {
        lbxBars->setCurrentRow(0);
        resize(560, 300);
    }
    // Nothing differs from the chart yet; the colour setters enable the button at the first
    // change.
    cmdApply->setEnabled(false);
    KESTRUM_UNITY_ID::translate(this);
}

void TfrmSchClrs::showSelectedBar()
{
    const int i = lbxBars->currentRow();
    if (i < 0 || i >= Bars.size())
        return;
    KESTRUM_UNITY_ID::paintSwatch(shpBar, Bars[i].fill);
    QPalette p = lblBarColour->palette();
    p.setColor(QPalette::WindowText, Bars[i].text);
    lblBarColour->setPalette(p);
}

void TfrmSchClrs::setSwatchColour(int swatch, const QColor &colour)
{
    m_colours[swatch] = colour;
    KESTRUM_UNITY_ID::paintSwatch(swatches[swatch], colour);
    cmdApply->setEnabled(true);
}

// Needs a selected row and does not check for one; the button handler does so before calling.
void TfrmSchClrs::setBarFill(const QColor &colour)
{
    Bars[lbxBars->currentRow()].fill = colour;
    showSelectedBar();
    cmdApply->setEnabled(true);
}

void TfrmSchClrs::setBarText(const QColor &colour)
{
    Bars[lbxBars->currentRow()].text = colour;
    showSelectedBar();
    cmdApply->setEnabled(true);
}

// Redrawing is off while the colours are set, so the chart is not repainted for each one, and must
// be turned on again at the end. The loop stops at the shorter of the two lists, in case the
// chart's bar types have changed since the dialog was built. One swatch serves both axes, and
// another both month number colours, so colours that differed before become equal.
void TfrmSchClrs::cmdApplyClick()
{
    Chart->setRedraw(false);
    Chart->setChartBackColor(m_colours[ChartBackground]);
    for (int i = 0; i < Bars.size() && i < Chart->barTypeCount(); ++i) {
        Chart->setBarTypeFill(i, Bars[i].fill);
        Chart->setBarTypeText(i, Bars[i].text);
    }
    Chart->setAxisBackColor(0, m_colours[AxisBackground]);
    Chart->setAxisBackColor(1, m_colours[AxisBackground]);
    Chart->setAxisTextColor(0, m_colours[AxisText]);
    Chart->setAxisTextColor(1, m_colours[AxisText]);
    Chart->setAxisText2Color(0, m_colours[AxisText]);
    Chart->setAxisText2Color(1, m_colours[AxisText]);
    Chart->setLegendBackColor(m_colours[LegendColor]);
    Chart->setMonthNumColor(m_colours[MonthNumber]);
    Chart->setMonthNonNumColor(m_colours[MonthNumber]);
    Chart->setRedraw(true);
    cmdApply->setEnabled(false);
}

// Any mode other than BarPerLine switches to BarPerLine. Mode and tooltip change together, so a
// mode set elsewhere would leave the tooltip behind.
void ToggleChartView(GanttChart &chart, QAction &view)
{
    if (chart.displayMode() == GanttChart::BarPerLine) {
        chart.setDisplayMode(GanttChart::RowsWithBars);
        view.setToolTip(MessageText(567));
    } else {
        chart.setDisplayMode(GanttChart::BarPerLine);
        view.setToolTip(MessageText(566));
    }
}

// The two commands exclude each other: with all employees shown the employee filter is enabled and
// the view switch disabled, and for a group it is the other way round.
void ShowGroupButton(QAction &group, QAction &view, QAction &filterEmployees, bool allEmployees)
{
    const QStyle *style = QApplication::style();
    group.setIcon(style->standardIcon(allEmployees ? QStyle::SP_FileIcon : QStyle::SP_FileDialogDetailedView));
    group.setToolTip(MessageText(allEmployees ? 568 : 569));
    view.setEnabled(!allEmployees);
    filterEmployees.setEnabled(allEmployees);
}

// The filters change only on Accepted, so both Cancel (2) and Escape (0) leave them whole and
// return false. Extra has no control in the dialog's layout; it is carried in and out with the
// rest.
bool EditEmployeeFilters(QWidget *parent, scheduler::EmployeeFilters &filters, const std::function<int(QDialog &)> &run)
{
    TfrmSchFlt dialog(parent);
    dialog.Group = filters.group;
    dialog.Division = filters.division;
    dialog.Department = filters.department;
    dialog.JobTitle = filters.jobTitle;
    dialog.Extra = filters.extra;
    if (run(dialog) != QDialog::Accepted)
        return false;
    filters.group = dialog.Group;
    filters.division = dialog.Division;
    filters.department = dialog.Department;
    filters.jobTitle = dialog.JobTitle;
    filters.extra = dialog.Extra;
    return true;
}

// The command is copied into the connection, which lasts as long as the bar and its action;
// whatever the command refers to must live as long.
QAction *AddChartCommand(QToolBar &bar, const QString &caption, QStyle::StandardPixmap icon, const std::function<void()> &command)
{
    QAction *action = bar.addAction(bar.style()->standardIcon(icon), caption);
    QObject::connect(action, &QAction::triggered, &bar, [command] { TfrmBaseBlank::runCommand(command); });
    return action;
}

// Hands back the two pickers and the button through its reference parameters. The dates are not
// set here, so the caller has to set them. The lambda copies apply, because it runs long after
// this call has returned.
void AddChartPeriodRow(QBoxLayout &layout, QWidget *dialog, const ChartPeriodCaptions &captions, QDateEdit *&start, QDateEdit *&end,
                       QPushButton *&applyButton, const std::function<void()> &apply)
{
    auto *row = new QHBoxLayout;
    start = widgets::make<DBDateEdit>(dialog, "dtpStart");
    end = widgets::make<DBDateEdit>(dialog, "dtpEnd");
    for (QDateEdit *d : {start, end}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    applyButton = widgets::pushButton(dialog, "cmdApply", QStringLiteral("Apply"));
    QObject::connect(applyButton, &QPushButton::clicked, dialog, [apply] { TfrmBaseBlank::runCommand(apply); });
    row->addWidget(widgets::label(dialog, captions.startLabel, captions.start));
    row->addWidget(start);
    row->addWidget(widgets::label(dialog, captions.endLabel, captions.end));
    row->addWidget(end);
    row->addWidget(applyButton);
    row->addStretch(1);
    layout.addLayout(row);
}

// On Accepted the selection is replaced as a whole, so it may come back empty; otherwise it is
// untouched.
void EditChartCategories(QWidget *parent, const QStringList &all, QStringList &selected, const std::function<int(QDialog &)> &run)
{
    TfrmSchCflt dialog(parent);
    dialog.setCategories(all, selected);
    if (run(dialog) == QDialog::Accepted)
        selected = dialog.tickedCategories();
}

// The dialog writes the user's choices into the printer it was given, so the printer is made first
// and set to landscape as the starting choice. Only Accepted prints.
void PrintChart(GanttChart &chart, QWidget *parent, const std::function<int(QDialog &)> &run)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, parent);
    if (run(dialog) != QDialog::Accepted)
        return;
    chart.print(printer);
}
