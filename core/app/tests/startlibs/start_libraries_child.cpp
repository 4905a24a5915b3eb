// The program's start in a process of its own, as Kestrum's main runs it, for the start
// libraries test: once the main window has completed its start it prints which of the given
// libraries are mapped ("start: a b ..."), then writes a grid as a workbook as a user's export
// does and prints them again ("export: ..."), and ends.
//
//   start_libraries_child <data folder> <program folder> <workbook file> <soname>...

#include "LazyLibrary.h"
#include "Paths.h"
#include "ScriptedDialogService.h"
#include "forms/fMainForm.h"
#include "uConnect.h"
#include "uExcelExport.h"
#include "uProgramComponents.h"
#include "uStartup.h"

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {

QStringList g_sonames;

QString mapped()
{
    QStringList loaded;
    for (const QString &soname : g_sonames) {
        if (lazylib::isLoaded(soname.toLatin1().constData()))
            loaded << soname;
    }
    return loaded.join(QLatin1Char(' '));
}

class AtStartCompletion : public QObject
{
public:
    explicit AtStartCompletion(QString workbook)
        : m_workbook(std::move(workbook))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_watching) {
            if (auto *window = qobject_cast<TfrmMainForm *>(watched)) {
                m_watching = true;
                connect(window, &TfrmMainForm::startCompletion, window, [this] { completed(); });
            }
        }
        return false;
    }

private:
    void completed()
    {
        std::printf("start: %s\n", qPrintable(mapped()));
        ExcelExportGrid grid;
        grid.rowCount = 2;
        grid.columnCount = 2;
        grid.columnSkipped = {false, false};
        grid.cell = [](int row, int column) { return ExcelExportGrid::Cell{QStringLiteral("r%1c%2").arg(row).arg(column)}; };
        SaveGridAsWorkbook(grid, m_workbook);
        std::printf("export: %s\n", qPrintable(mapped()));
        std::fflush(stdout);
        // Exit, not quit: quit would ask the closing question.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }

    QString m_workbook;
    bool m_watching = false;
};

} // namespace

int main(int argc, char **argv)
{
    InstallSiteServerLogin();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5)
        return 2;
    paths::setDataDir(arguments.at(1));
    paths::setProgramDir(arguments.at(2));
    g_sonames = arguments.mid(4);
    ScriptedDialogService &boxes = ScriptedDialogService::installNew();
    InstallProgramComponents();
    AtStartCompletion watch(arguments.at(3));
    app.installEventFilter(&watch);
    const int code = RunStartup({QStringLiteral("Kestrum")});
    for (const ScriptedDialogService::Box &box : boxes.boxes())
        std::fprintf(stderr, "Box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    return boxes.boxes().isEmpty() ? code : 3;
}
