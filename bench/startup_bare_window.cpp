// The bare Qt program that bench_startup compares the program's start with: it opens the
// SQLite file given, reads the employee count, shows a main window with menus and a status bar
// and the count in it, and says "ready" on its output once the window has been drawn (as the program's main window has been by the end of
// its start), followed by its peak memory so far ("peak-kib <n>").
//
//   startup_bare_window <employee database file>
//   startup_bare_window --firebird <host:database path> <user> <password>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <utility>

// The window's contents: says when it has first been drawn.
class DrawnLabel : public QLabel
{
public:
    DrawnLabel(const QString &text, std::function<void()> drawn)
        : QLabel(text)
        , m_drawn(std::move(drawn))
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (m_drawn) {
            // Said once the drawing is over and the loop is back.
            QTimer::singleShot(0, this, std::exchange(m_drawn, nullptr));
        }
    }

private:
    std::function<void()> m_drawn;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool firebird = argc == 5 && qstrcmp(argv[1], "--firebird") == 0;
    if (argc != 2 && !firebird) {
        std::fprintf(stderr, "Usage: startup_bare_window <database file>\n"
                             "       startup_bare_window --firebird <host:database path> <user> <password>\n");
        return 2;
    }
    int employees = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(firebird ? QStringLiteral("QIBASE") : QStringLiteral("QSQLITE"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[firebird ? 2 : 1]));
        if (firebird) {
            db.setUserName(QString::fromLocal8Bit(argv[3]));
            db.setPassword(QString::fromLocal8Bit(argv[4]));
        }
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        QSqlQuery count(db);
        if (!count.exec(QStringLiteral("SELECT count(*) FROM master")) || !count.next()) {
            std::fprintf(stderr, "%s\n", qPrintable(count.lastError().text()));
            return 1;
        }
        employees = count.value(0).toInt();
    }
    QMainWindow window;
    // Ready once the window's contents have been drawn, not merely asked to be.
    window.setCentralWidget(new DrawnLabel(QStringLiteral("Employees: %1").arg(employees), [] {
        // The peak resident memory of the process so far, from the kernel's account of it.
        QFile status(QStringLiteral("/proc/self/status"));
        long long peak = 0;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    peak = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            }
        }
        std::printf("ready\npeak-kib %lld\n", peak);
        std::fflush(stdout);
        QCoreApplication::quit();
    }));
    // The menus and status bar every main window has.
    for (const char *menu : {"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}) {
        QMenu *items = window.menuBar()->addMenu(QString::fromLatin1(menu));
        for (int i = 1; i <= 8; ++i)
            items->addAction(QStringLiteral("Item %1").arg(i));
    }
    window.statusBar()->showMessage(QStringLiteral("%1 employees").arg(employees));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
