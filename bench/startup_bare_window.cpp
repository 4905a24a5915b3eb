// The bare Qt program that bench_startup compares the program's start with: it opens the
// SQLite file given, reads the employee count, shows a window with it and says "ready" on its
// output once the window is shown.
//
//   startup_bare_window <employee database file>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: startup_bare_window <database file>\n");
        return 2;
    }
    int employees = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        QSqlQuery count(db);
        if (!db.open() || !count.exec(QStringLiteral("SELECT count(*) FROM master")) || !count.next()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text() + count.lastError().text()));
            return 1;
        }
        employees = count.value(0).toInt();
    }
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Employees: %1").arg(employees)));
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &app, [] {
        std::printf("ready\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
