// Opening employee record screens from the main window, against a bare Qt window with the same
// controls loading the same rows. Sites of 1,000 and 10,000 employees (100,000 too with
// KESTRUM_BENCH_LARGE=1), each made as the program's first start makes it (embedded database)
// and filled through the program's units: employees, bank accounts, emergency contacts and
// skills added through the change log as a bulk job adds them.
//
// For each size a child process ("--open-screens") runs the program's start as Kestrum's main
// does (the boxes recorded; any box fails the run) and, once the main window has completed its
// start, opens each screen through the main window's command as a user's menu choice does,
// timed until the screen has painted, and closes it again. Its lower bound, timed the same way:
// a bare QWidget holding as many controls of each kind as the screen (edits, memos, dates,
// drop-downs, check boxes, grids, buttons, labels, pages, and a menu bar with as many menus
// and menu items), which reads the screen's data sets
// (the statements and parameters the screen opened) with plain Qt Sql queries, fills its grid
// with the rows, its drop-downs with the lookup rows and its edits with the first row, and shows
// itself. Each is the median of several openings, in wall-clock time and in the processor time
// of the thread; each ratio is printed beside its lower bound.
// Each screen is then opened once more and moved to the next employee with its own Next button
// a number of times; the time of one move is printed beside its ratio.

#include "BenchEnv.h"
#include "ProgramStartChild.h"
#include "Database.h"
#include "Params.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "UnityId.h"
#include "forms/fBaseBas.h"
#include "forms/fBaseHR.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uBulkWrite.h"
#include "uFirstStart.h"
#include "uLeave.h"
#include "uProgramComponents.h"
#include "uStartup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace { namespace KESTRUM_UNITY_ID {

const char kOpenScreens[] = "--open-screens";
constexpr int kOpenings = 9;
constexpr int kMoves = 40;
constexpr int kTimeoutMs = 600000;

// The screens opened: the main window's command number and the screen's form name.
struct Screen
{
    int tag;
    const char *form;
};
const Screen kScreens[] = {{560, "frmEmpBnk"}, {580, "frmEmpEct"}, {650, "frmEmpSkl"}, {600, "frmEmpEmp"},
                           {690, "frmEmpBnf"}, {750, "frmEmpMed"}, {850, "frmEmpNot"}, {810, "frmEmpCer"}};

// Processor time of this thread in milliseconds: on a loaded machine it leaves out the time the
// thread waited for a processor, which the wall clock counts.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// --- The child: the program's start, then the openings -----------------------------------------

// Counts the paint events of one widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Lets the message loop run until the widget has painted.
void untilPainted(QWidget *widget)
{
    PaintWatch watch(widget);
    for (int i = 0; i < 1000 && !watch.painted; ++i)
        QApplication::processEvents();
}

// How many controls of each kind a window holds.
using Census = std::map<QString, int>;

Census census(const QWidget *window)
{
    Census counts;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // Parts of composite controls (a drop-down's edit, a date's edit, a grid's header) count
        // with their control.
        const QWidget *parent = w->parentWidget();
        if (parent && (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)
                       || qobject_cast<const QAbstractScrollArea *>(parent) || qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())))
            continue;
        if (const auto *bar = qobject_cast<const QMenuBar *>(w)) {
            for (const QAction *entry : bar->actions()) {
                ++counts[QStringLiteral("menu")];
                if (const QMenu *menu = entry->menu())
                    counts[QStringLiteral("menu item")] += int(menu->actions().size());
            }
        } else if (qobject_cast<const QDateTimeEdit *>(w))
            ++counts[QStringLiteral("date")];
        else if (qobject_cast<const QComboBox *>(w))
            ++counts[QStringLiteral("drop-down")];
        else if (qobject_cast<const QLineEdit *>(w))
            ++counts[QStringLiteral("edit")];
        else if (qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w))
            ++counts[QStringLiteral("memo")];
        else if (qobject_cast<const QCheckBox *>(w))
            ++counts[QStringLiteral("check")];
        else if (qobject_cast<const QAbstractItemView *>(w))
            ++counts[QStringLiteral("grid")];
        else if (qobject_cast<const QAbstractButton *>(w))
            ++counts[QStringLiteral("button")];
        else if (qobject_cast<const QLabel *>(w))
            ++counts[QStringLiteral("label")];
        else if (const auto *tabs = qobject_cast<const QTabWidget *>(w))
            counts[QStringLiteral("page")] += tabs->count();
    }
    return counts;
}

// A statement and its parameters as the screen opened it.
struct DataSetText
{
    QSqlDatabase connection;
    QString sql;
    QList<QPair<QString, QVariant>> params;
};

QList<DataSetText> dataSetsOf(const TfrmBaseBasic &screen)
{
    QList<DataSetText> sets;
    for (const QList<Query *> &list : {screen.DataSets, screen.LookupDataSets}) {
        for (const Query *q : list) {
            if (!q || !q->active() || !q->database())
                continue;
            DataSetText set{q->database()->connection(), q->sql(), {}};
            for (const Param &p : q->params())
                set.params.append({p.name(), p.value()});
            sets << set;
        }
    }
    return sets;
}

// The lower bound: the same controls in a bare window, filled from the same statements.
// `shownRows`: rows read of each statement (0: all), with the count of the first statement's
// rows, for a screen that shows one row of a long list and its count.
void openBare(const Census &counts, const QList<DataSetText> &sets, int shownRows = 0)
{
    QWidget window;
    auto *outer = new QVBoxLayout(&window);
    QWidget *body = &window;
    auto *tabs = new QTabWidget;
    const int pages = counts.count(QStringLiteral("page")) ? counts.at(QStringLiteral("page")) : 0;
    if (pages > 0) {
        outer->addWidget(tabs);
        body = new QWidget;
        tabs->addTab(body, QStringLiteral("Page 1"));
        for (int p = 1; p < pages; ++p)
            tabs->addTab(new QWidget, QStringLiteral("Page %1").arg(p + 1));
    } else {
        delete tabs;
    }
    auto *grid = new QGridLayout;
    if (body == &window)
        outer->addLayout(grid);
    else
        body->setLayout(grid);
    const auto countOf = [&counts](const char *kind) {
        const auto it = counts.find(QLatin1String(kind));
        return it == counts.end() ? 0 : it->second;
    };
    // The menu bar, its menus sharing the items out.
    const int menus = countOf("menu");
    if (menus > 0) {
        auto *bar = new QMenuBar(&window);
        bar->setNativeMenuBar(false);
        outer->setMenuBar(bar);
        for (int m = 0; m < menus; ++m) {
            QMenu *menu = bar->addMenu(QStringLiteral("Menu %1").arg(m + 1));
            for (int i = m; i < countOf("menu item"); i += menus)
                menu->addAction(QStringLiteral("Item %1").arg(i + 1));
        }
    }
    int cell = 0;
    const auto place = [&](QWidget *w) {
        grid->addWidget(w, cell / 4, cell % 4);
        ++cell;
    };
    QList<QLineEdit *> edits;
    QList<QComboBox *> combos;
    QList<QTableView *> views;
    for (int i = 0; i < countOf("label"); ++i)
        place(new QLabel(QStringLiteral("Caption %1").arg(i)));
    for (int i = 0; i < countOf("edit"); ++i) {
        edits << new QLineEdit;
        place(edits.last());
    }
    for (int i = 0; i < countOf("memo"); ++i)
        place(new QPlainTextEdit);
    for (int i = 0; i < countOf("date"); ++i)
        place(new QDateEdit);
    for (int i = 0; i < countOf("drop-down"); ++i) {
        combos << new QComboBox;
        place(combos.last());
    }
    for (int i = 0; i < countOf("check"); ++i)
        place(new QCheckBox(QStringLiteral("Check %1").arg(i)));
    for (int i = 0; i < countOf("button"); ++i)
        place(new QPushButton(QStringLiteral("Button %1").arg(i)));
    for (int i = 0; i < countOf("grid"); ++i) {
        views << new QTableView;
        place(views.last());
    }
    // The rows: the first statement fills the grid and the edits, the others the drop-downs.
    QList<QStandardItemModel *> models;
    for (int s = 0; s < sets.size(); ++s) {
        QSqlQuery q(sets.at(s).connection);
        q.setForwardOnly(true);
        q.prepare(sets.at(s).sql);
        for (const auto &[name, value] : sets.at(s).params)
            q.bindValue(QLatin1Char(':') + name, value);
        if (!q.exec()) {
            std::fprintf(stderr, "The bare window's statement failed: %s\n", qPrintable(sets.at(s).sql));
            std::exit(1);
        }
        auto *model = new QStandardItemModel(&window);
        const int columns = q.record().count();
        model->setColumnCount(columns);
        int row = 0;
        while ((shownRows == 0 || row < shownRows) && q.next()) {
            QList<QStandardItem *> items;
            for (int c = 0; c < columns; ++c)
                items << new QStandardItem(q.value(c).toString());
            model->appendRow(items);
            if (s == 0 && row == 0) {
                for (int e = 0; e < edits.size() && e < columns; ++e)
                    edits.at(e)->setText(q.value(e).toString());
            }
            ++row;
        }
        models << model;
        if (shownRows > 0 && s == 0) {
            QSqlQuery count(sets.at(s).connection);
            // Counted without the list's order, which a count does not need.
            static const QRegularExpression order(QStringLiteral("\\s+order\\s+by\\s+[^)]*$"), QRegularExpression::CaseInsensitiveOption);
            QString counted = sets.at(s).sql;
            counted.remove(order);
            count.prepare(QStringLiteral("select count(*) from (") + counted + QStringLiteral(") counted"));
            for (const auto &[name, value] : sets.at(s).params)
                count.bindValue(QLatin1Char(':') + name, value);
            if (!count.exec() || !count.next()) {
                std::fprintf(stderr, "The bare window's count failed: %s\n", qPrintable(sets.at(s).sql));
                std::exit(1);
            }
            window.setWindowTitle(QStringLiteral("%1 rows").arg(count.value(0).toInt()));
        }
    }
    for (int v = 0; v < views.size() && v < models.size(); ++v)
        views.at(v)->setModel(models.at(v));
    for (int c = 0; c < combos.size() && c + 1 < models.size(); ++c)
        combos.at(c)->setModel(models.at(c + 1));
    window.resize(900, 600);
    window.show();
    untilPainted(&window);
}

QWidget *openScreenWidget(TfrmMainForm &main, const char *form)
{
    for (QMdiSubWindow *sub : main.MDIArea()->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == QLatin1String(form))
            return sub->widget();
    }
    return nullptr;
}

void closeScreen(TfrmMainForm &main, const char *form)
{
    for (QMdiSubWindow *sub : main.MDIArea()->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == QLatin1String(form))
            sub->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Moving between employees on an open screen: the screen's Next button, as a user clicks it,
// kMoves times (then back to the first employee); answers the milliseconds of one move. Each
// move also runs the after-scroll work of Employee Details, open beneath it, as in use.
double timeMoves(TfrmMainForm &main, const Screen &screen)
{
    main.RunScreenCommand(screen.tag, nullptr, -1, QString(), true);
    auto *page = qobject_cast<TfrmBaseHR *>(openScreenWidget(main, screen.form));
    if (!page) {
        std::fprintf(stderr, "The screen %s did not open as a record screen\n", screen.form);
        std::exit(1);
    }
    untilPainted(page);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kMoves; ++i) {
        page->navEmpDetails->btnClick(::DBNavigator::nbNext);
        QApplication::processEvents();
    }
    const double perMove = double(timer.nsecsElapsed()) / 1e6 / kMoves;
    for (int i = 0; i < kMoves; ++i)
        page->navEmpDetails->btnClick(::DBNavigator::nbPrior);
    closeScreen(main, screen.form);
    return perMove;
}

// Employee Details, opened from the main window as the user opens it (command 590): opened
// again while the list holds its first rows, opened again after the user read the list to its
// end with the Last button, and so once more after another user changed an employee. Against a bare window with the same controls that reads the
// first rows of each statement the screen opened and counts the list, as the screen shows one
// employee of the list and the count.
QString staffNo(int i);

constexpr int kEmployeeDetails = 590;
constexpr int kShownRows = 50;

double openEmployeeDetails(TfrmMainForm &main, double &cpu)
{
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    main.RunScreenCommand(kEmployeeDetails, nullptr, -1, QString(), true);
    QWidget *opened = openScreenWidget(main, "frmEmpDts");
    if (!opened) {
        std::fprintf(stderr, "Employee Details did not open\n");
        std::exit(1);
    }
    untilPainted(opened);
    cpu = threadCpuMs() - cpuStart;
    return double(timer.nsecsElapsed()) / 1e6;
}

// The open Employee Details read to its end with its Last button, and closed.
void readToEndAndClose(TfrmMainForm &main)
{
    auto *screen = qobject_cast<TfrmBaseHR *>(openScreenWidget(main, "frmEmpDts"));
    if (!screen) {
        std::fprintf(stderr, "Employee Details is not a record screen\n");
        std::exit(1);
    }
    screen->navEmpDetails->btnClick(::DBNavigator::nbLast);
    QApplication::processEvents();
    const Query *list = CurrentEmployeeMaster();
    if (!list || list->moreRowsToFetch()) {
        std::fprintf(stderr, "The Last button did not read the employee list to its end\n");
        std::exit(1);
    }
    closeScreen(main, "frmEmpDts");
}

void measureEmployeeDetails(TfrmMainForm &main)
{
    std::vector<double> first, firstCpu, again, againCpu, bare, bareCpu;
    Census counts;
    QList<DataSetText> sets;
    for (int i = 0; i < kOpenings; ++i) {
        closeScreen(main, "frmEmpDts");
        double cpu = 0;
        first.push_back(openEmployeeDetails(main, cpu));
        firstCpu.push_back(cpu);
        if (i == 0) {
            QWidget *opened = openScreenWidget(main, "frmEmpDts");
            counts = census(opened);
            if (const auto *basic = qobject_cast<const TfrmBaseBasic *>(opened))
                sets = dataSetsOf(*basic);
        }
    }
    for (int i = 0; i < kOpenings; ++i) {
        // The user reads the list to its end, closes the screen and opens it again.
        readToEndAndClose(main);
        double cpu = 0;
        again.push_back(openEmployeeDetails(main, cpu));
        againCpu.push_back(cpu);
    }
    // The same, with an employee changed by another user (a connection of its own) while the
    // screen was closed: the list read to its end is read afresh.
    std::vector<double> changed, changedCpu;
    const Query *list = CurrentEmployeeMaster();
    if (!list || !list->database()) {
        std::fprintf(stderr, "Employee Details has no employee list\n");
        std::exit(1);
    }
    const std::unique_ptr<Database> other = list->database()->openReader();
    for (int i = 0; i < kOpenings; ++i) {
        readToEndAndClose(main);
        other->execute(QStringLiteral("update Master set KnownAs = :k where StaffNo = :s"),
                       {{QStringLiteral("k"), QStringLiteral("Known %1").arg(i)}, {QStringLiteral("s"), staffNo(i + 1)}});
        double cpu = 0;
        changed.push_back(openEmployeeDetails(main, cpu));
        changedCpu.push_back(cpu);
        if (!list->moreRowsToFetch()) {
            std::fprintf(stderr, "Employee Details kept the rows it read before another user's change\n");
            std::exit(1);
        }
    }
    for (int i = 0; i < kOpenings; ++i) {
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        openBare(counts, sets, kShownRows);
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
        bareCpu.push_back(threadCpuMs() - cpu);
    }
    int controls = 0;
    for (const auto &[kind, n] : counts)
        controls += n;
    std::printf("screen frmEmpDts %.3f %.3f %d %lld 0 %.3f %.3f\n", median(first), median(bare), controls, qlonglong(sets.size()),
                median(firstCpu), median(bareCpu));
    std::printf("screen frmEmpDts-after-Last %.3f %.3f %d %lld 0 %.3f %.3f\n", median(again), median(bare), controls,
                qlonglong(sets.size()), median(againCpu), median(bareCpu));
    std::printf("screen frmEmpDts-after-Last-changed %.3f %.3f %d %lld 0 %.3f %.3f\n", median(changed), median(bare), controls,
                qlonglong(sets.size()), median(changedCpu), median(bareCpu));
    std::fflush(stdout);
}

void measure(TfrmMainForm &main)
{
    measureEmployeeDetails(main);
    for (const Screen &screen : kScreens) {
        std::vector<double> program, programCpu;
        std::vector<double> bare, bareCpu;
        Census counts;
        QList<DataSetText> sets;
        for (int i = 0; i < kOpenings; ++i) {
            QElapsedTimer timer;
            const double cpu = threadCpuMs();
            timer.start();
            main.RunScreenCommand(screen.tag, nullptr, -1, QString(), true);
            QWidget *opened = openScreenWidget(main, screen.form);
            if (!opened) {
                std::fprintf(stderr, "The screen %s did not open\n", screen.form);
                std::exit(1);
            }
            untilPainted(opened);
            program.push_back(double(timer.nsecsElapsed()) / 1e6);
            programCpu.push_back(threadCpuMs() - cpu);
            if (i == 0) {
                counts = census(opened);
                if (const auto *basic = qobject_cast<const TfrmBaseBasic *>(opened))
                    sets = dataSetsOf(*basic);
            }
            closeScreen(main, screen.form);
        }
        for (int i = 0; i < kOpenings; ++i) {
            QElapsedTimer timer;
            const double cpu = threadCpuMs();
            timer.start();
            openBare(counts, sets);
            bare.push_back(double(timer.nsecsElapsed()) / 1e6);
            bareCpu.push_back(threadCpuMs() - cpu);
        }
        int controls = 0;
        for (const auto &[kind, n] : counts)
            controls += n;
        const double move = timeMoves(main, screen);
        std::printf("screen %s %.3f %.3f %d %lld %.3f %.3f %.3f\n", screen.form, median(program), median(bare), controls,
                    qlonglong(sets.size()), move, median(programCpu), median(bareCpu));
        std::fflush(stdout);
    }
}

int runOpenScreens(int argc, char **argv)
{
    return programstart::RunProgramStartChild(argc, argv, WithoutChildSwitch, [](TfrmMainForm &window) {
        QTimer::singleShot(0, &window, [&window] {
            measure(window);
            QCoreApplication::exit(0);
        });
    });
}

// --- The site ----------------------------------------------------------------------------------

QString staffNo(int i)
{
    return QStringLiteral("E%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Employees with two bank accounts, two emergency contacts and three skills each, added
// through the change log in one unit as a bulk job adds them.
void fillSite(const QString &employeeFolder, const QString &logFile, int count)
{
    Database db;
    db.setDriverName(QStringLiteral("STANDARD"));
    db.setParams({QStringLiteral("PATH=") + employeeFolder});
    db.open();
    TLogFile log;
    log.setLogFileName(logFile);
    ChangeLogUnit unit(log, db);
    BulkWriter master(db, log, QStringLiteral("bench"), QStringLiteral("Master"), {QStringLiteral("StaffNo")});
    BulkWriter bank(db, log, QStringLiteral("bench"), QStringLiteral("Bank"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    BulkWriter contact(db, log, QStringLiteral("bench"), QStringLiteral("Emergenc"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    BulkWriter skill(db, log, QStringLiteral("bench"), QStringLiteral("Skills"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    const QStringList masterColumns{QStringLiteral("StaffNo"),  QStringLiteral("ATitle"),     QStringLiteral("Forenames"),
                                    QStringLiteral("Surname"),  QStringLiteral("Gender"),     QStringLiteral("DOB"),
                                    QStringLiteral("DateOfJoin"), QStringLiteral("Department"), QStringLiteral("JobTitle"),
                                    QStringLiteral("AStatus"),  QStringLiteral("NPay"),       QStringLiteral("PostName")};
    const QStringList bankColumns{QStringLiteral("StaffNo"), QStringLiteral("IKey"), QStringLiteral("AName"), QStringLiteral("AccountNumber"),
                                  QStringLiteral("SortCode")};
    const QStringList contactColumns{QStringLiteral("StaffNo"), QStringLiteral("IKey"), QStringLiteral("AName"),
                                     QStringLiteral("Relationship"), QStringLiteral("DayTelephone"), QStringLiteral("IPriority")};
    const QStringList skillColumns{QStringLiteral("StaffNo"), QStringLiteral("IKey"), QStringLiteral("Category"), QStringLiteral("Skill"),
                                   QStringLiteral("Years")};
    const QStringList departments{QStringLiteral("Finance"), QStringLiteral("Sales"), QStringLiteral("Production"), QStringLiteral("Warehouse")};
    for (int i = 1; i <= count; ++i) {
        const QString staff = staffNo(i);
        const QString department = departments.at(i % departments.size());
        master.insert(masterColumns, {staff, QStringLiteral("Mx"), QStringLiteral("Forename%1").arg(i % 997), QStringLiteral("Surname%1").arg(i),
                                      i % 2 ? QStringLiteral("Male") : QStringLiteral("Female"),
                                      QDateTime(QDate(1960, 1, 1).addDays(i % 15000), QTime(0, 0)),
                                      QDateTime(QDate(1990, 1, 1).addDays(i % 12000), QTime(0, 0)), department,
                                      department + QStringLiteral(" officer"), QStringLiteral("Current"), 20000.0 + i % 30000,
                                      QStringLiteral("Post %1").arg(i)});
        for (int k = 1; k <= 2; ++k) {
            bank.insert(bankColumns, {staff, k, QStringLiteral("Bank %1").arg(k), QStringLiteral("%1").arg(i * 10 + k, 8, 10, QLatin1Char('0')),
                                      QStringLiteral("20-00-%1").arg(k, 2, 10, QLatin1Char('0'))});
            contact.insert(contactColumns, {staff, k, QStringLiteral("Contact %1 of %2").arg(k).arg(i), QStringLiteral("Partner"),
                                            QStringLiteral("01 234 %1").arg(i), k});
        }
        for (int k = 1; k <= 3; ++k)
            skill.insert(skillColumns, {staff, k, QStringLiteral("Category %1").arg(k), QStringLiteral("Skill %1").arg(i % 40), k + i % 10});
    }
    unit.commit();
}

struct Opening
{
    double program = 0;
    double bare = 0;
    int controls = 0;
    int dataSets = 0;
    double move = 0;
    double programCpu = 0;
    double bareCpu = 0;
};

// Runs the child on the site of the environment and answers its lines by screen.
std::map<QString, Opening> runChild()
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kOpenScreens)});
    const bool finished = process.waitForFinished(kTimeoutMs);
    const QByteArray output = process.readAllStandardOutput();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "The program's start did not open the screens (exit code %d)\n%s%s\n", process.exitCode(), output.constData(),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    std::map<QString, Opening> openings;
    static const QRegularExpression line(QStringLiteral("^screen (\\S+) ([0-9.]+) ([0-9.]+) (\\d+) (\\d+) ([0-9.]+) ([0-9.]+) ([0-9.]+)$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromLatin1(output)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        openings[m.captured(1)] = {m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toInt(), m.captured(5).toInt(),
                                   m.captured(6).toDouble(), m.captured(7).toDouble(), m.captured(8).toDouble()};
    }
    return openings;
}

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    if (argc > 1 && qstrcmp(argv[1], KESTRUM_UNITY_ID::kOpenScreens) == 0)
        return KESTRUM_UNITY_ID::runOpenScreens(argc, argv);

    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // KESTRUM_BENCH_EMPLOYEES names one size (a profile of one site); otherwise the usual sizes.
    const int one = qEnvironmentVariableIntValue("KESTRUM_BENCH_EMPLOYEES");
    const QList<int> sizes = one > 0 ? QList<int>{one} : BenchSizes();
    std::printf("Opening record screens from the main window / a bare window with the same controls loading the same rows "
                "(medians of %d openings; aim: at most 2)\n",
                KESTRUM_UNITY_ID::kOpenings);
    double worst = 0;
    double worstCpu = 0;
    for (const int size : sizes) {
        // A site of this size only, set up as the first start does; the child inherits it.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
        for (const char *sub : {"win", "site", "home", "run"})
            QDir(folder.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(folder.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("KESTRUM_WINDOWS_DIR", QFile::encodeName(folder.filePath(QStringLiteral("win"))));
        qputenv("KESTRUM_SITE_DIR", QFile::encodeName(folder.filePath(QStringLiteral("site"))));
        qputenv("KESTRUM_SYSTEM_DRIVE", QFile::encodeName(folder.filePath(QStringLiteral("home"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.filePath(QStringLiteral("run"))));
        EnsureSite();
        const SiteFolders site = SiteFolders::under(folder.filePath(QStringLiteral("site")));
        KESTRUM_UNITY_ID::fillSite(site.employee, folder.filePath(QStringLiteral("bench-audit.log")), size);
        // The first start after the set-up does the one-shot steps; its figures are not used.
        KESTRUM_UNITY_ID::runChild();
        const auto openings = KESTRUM_UNITY_ID::runChild();
        for (const auto &[form, o] : openings) {
            const double ratio = o.bare > 0 ? o.program / o.bare : 0;
            const double cpuRatio = o.bareCpu > 0 ? o.programCpu / o.bareCpu : 0;
            worst = std::max(worst, ratio);
            worstCpu = std::max(worstCpu, cpuRatio);
            std::printf("%-10s %7d employees: screen %7.2f ms, lower bound %7.2f ms (%d controls, %d data sets), ratio %5.2fx; "
                        "processor time %6.2f ms, lower bound %6.2f ms, ratio %5.2fx; moving to the next employee %.2f ms\n",
                        qPrintable(form), size, o.program, o.bare, o.controls, o.dataSets, ratio, o.programCpu, o.bareCpu, cpuRatio, o.move);
        }
        std::fflush(stdout);
    }
    std::printf("Highest ratio: %.2f, of processor time %.2f (aim: at most 2)\n", worst, worstCpu);
    return 0;
}
