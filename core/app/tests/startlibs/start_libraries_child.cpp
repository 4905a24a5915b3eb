// The program's start in a process of its own, as Kestrum's main runs it, for the start
// libraries test: once the main window has completed its start it prints which of the given
// libraries are mapped ("start: a b ..."), then writes a grid as a workbook as a user's export
// does and prints them again ("export: ..."), and ends.
//
//   start_libraries_child <data folder> <program folder> <workbook file> <soname>...

#include "LazyLibrary.h"
#include "Paths.h"
#include "ProgramStartChild.h"
#include "uExcelExport.h"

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

// Once the main window has completed its start: the libraries mapped, then again after a
// workbook written as a user's export writes it.
void atCompletion(const QString &workbook)
{
    std::printf("start: %s\n", qPrintable(mapped()));
    ExcelExportGrid grid;
    grid.rowCount = 2;
    grid.columnCount = 2;
    grid.columnSkipped = {false, false};
    grid.cell = [](int row, int column) { return ExcelExportGrid::Cell{QStringLiteral("r%1c%2").arg(row).arg(column)}; };
    SaveGridAsWorkbook(grid, workbook);
    std::printf("export: %s\n", qPrintable(mapped()));
    std::fflush(stdout);
    // Exit, not quit: quit would ask the closing question.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    QString workbook;
    return programstart::RunProgramStartChild(
        argc, argv,
        [&workbook](const QStringList &arguments) {
            paths::setDataDir(arguments.at(1));
            paths::setProgramDir(arguments.at(2));
            workbook = arguments.at(3);
            g_sonames = arguments.mid(4);
            return QStringList{QStringLiteral("Kestrum")};
        },
        [&workbook](TfrmMainForm &) { atCompletion(workbook); });
}
