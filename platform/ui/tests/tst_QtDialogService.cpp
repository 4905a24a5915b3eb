#include "QtDialogService.h"

#include "Database.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <QAbstractButton>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the modal dialog once it is up, looking again on a timer while it is not (no
// sleeping), for five seconds at the most.
void whenModalShows(std::function<void(QDialog *)> act, int looksLeft = 500)
{
    QTimer::singleShot(looksLeft == 500 ? 0 : 10, [act = std::move(act), looksLeft]() mutable {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            act(dialog);
        else if (looksLeft > 0)
            whenModalShows(std::move(act), looksLeft - 1);
    });
}

} } // namespace KESTRUM_UNITY_ID

TEST(QtDialogService, MessageBoxReturnsTheButtonClicked)
{
    QtDialogService service;
    QString seenCaption;
    QString seenText;
    bool clicked = false;

    // Clicks "No" once the box is the active modal window (polled by timer, no sleeping).
    int attempts = 0;
    std::function<void()> clickNo = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (++attempts < 500)
                QTimer::singleShot(10, clickNo);
            return;
        }
        seenCaption = box->windowTitle();
        seenText = box->text();
        QAbstractButton *no = box->button(QMessageBox::No);
        ASSERT_NE(no, nullptr);
        clicked = true;
        no->click();
    };
    QTimer::singleShot(0, clickNo);

    const int result = service.messageBox(QStringLiteral("Kestrum"), QStringLiteral("Delete the record?"),
                                          DialogService::Question, DialogService::Yes | DialogService::No,
                                          DialogService::Yes);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result, DialogService::No);
    EXPECT_EQ(seenCaption, QStringLiteral("Kestrum"));
    EXPECT_EQ(seenText, QStringLiteral("Delete the record?"));
}

// A window the user must answer shows the normal cursor over a step's wait cursor, and the
// step's cursors are back, in their order, once it is answered.
TEST(QtDialogService, WindowsTheUserAnswersLiftTheWaitCursorForTheirTime)
{
    const struct {
        const char *name;
        std::function<void(QtDialogService &)> ask;
    } cases[] = {
        {"message box", [](QtDialogService &s) { s.messageBox(QStringLiteral("Kestrum"), QStringLiteral("Saved."), DialogService::Information, DialogService::Ok); }},
        {"text question", [](QtDialogService &s) { QString value; s.inputQuery(QStringLiteral("Kestrum"), QStringLiteral("Code"), value); }},
        {"file picker", [](QtDialogService &s) { s.getOpenFileName(QStringLiteral("Open"), QDir::tempPath(), QString()); }},
    };
    for (const auto &c : cases) {
        QtDialogService service;
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        bool answered = false;
        bool cursorWhileShown = true;
        KESTRUM_UNITY_ID::whenModalShows([&](QDialog *window) {
            cursorWhileShown = QGuiApplication::overrideCursor() != nullptr;
            answered = true;
            window->reject();
        });
        c.ask(service);
        EXPECT_TRUE(answered) << c.name;
        EXPECT_FALSE(cursorWhileShown) << c.name;
        const QCursor *top = QGuiApplication::overrideCursor();
        EXPECT_EQ(top ? top->shape() : -1, Qt::WaitCursor) << c.name;
        QGuiApplication::restoreOverrideCursor();
        top = QGuiApplication::overrideCursor();
        EXPECT_EQ(top ? top->shape() : -1, Qt::ArrowCursor) << c.name;
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

// The text dialog is as wide as its title needs, so the window manager does not cut it short.
TEST(QtDialogService, InputQueryShowsItsWholeTitle)
{
    QtDialogService service;
    int width = 0;
    int needed = 0;
    int attempts = 0;
    std::function<void()> type = [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++attempts < 500)
                QTimer::singleShot(10, type);
            return;
        }
        width = dialog->width();
        needed = QtDialogService::titleWidth(*dialog);
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("E2"));
        dialog->accept();
    };
    QTimer::singleShot(0, type);
    QString value = QStringLiteral("E1");
    EXPECT_TRUE(service.inputQuery(QStringLiteral("Renumber Employee, a longer title than its prompt"), QStringLiteral("New:"), value));
    EXPECT_EQ(value, QStringLiteral("E2"));
    EXPECT_GT(needed, 200);
    EXPECT_GE(width, needed);
}

namespace {

// The POSIX locks this process holds on the file, as the kernel lists them.
int locksHeldOn(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pid = QByteArray::number(::getpid());
    const QByteArray inode = ':' + QByteArray::number(quint64(st.st_ino));
    int held = 0;
    // "1: POSIX  ADVISORY  READ 1234 08:01:5678 1073741826 1073742335"
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 6 && f[1] == "POSIX" && f[4] == pid && f[5].endsWith(inode))
            ++held;
    }
    return held;
}

} // namespace

// Browsing a folder that holds an open database leaves the database's locks in place: the
// pickers learn each entry's type from its name, never by opening it (closing any descriptor
// on the file would drop all of this process's locks on it).
TEST(QtDialogService, PickersKeepTheLocksOfAnOpenDatabaseInTheFolder)
{
    struct Case
    {
        const char *picker;
        std::function<void(QtDialogService &, const QString &)> run;
    };
    const Case cases[] = {
        {"open file", [](QtDialogService &s, const QString &dir) { s.getOpenFileName(QStringLiteral("Open"), dir, {}); }},
        {"open files", [](QtDialogService &s, const QString &dir) { s.getOpenFileNames(QStringLiteral("Open"), dir, {}); }},
        {"save file", [](QtDialogService &s, const QString &dir) { s.getSaveFileName(QStringLiteral("Save"), dir + QStringLiteral("/copy.db"), {}); }},
        {"folder", [](QtDialogService &s, const QString &dir) { s.getExistingDirectory(QStringLiteral("New Database"), dir); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picker);
        const QString folder = testenv::newDir(QStringLiteral("picker")) + QStringLiteral("/global");
        Database::createStandardDatabase(folder);
        const QString file = Database::standardDatabaseFile(folder);
        Database db;
        db.setParams({QStringLiteral("PATH=") + folder});
        db.open();
        db.execute(QStringLiteral("CREATE TABLE Kept (x INTEGER)"));
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("archive")));
        const QString index = file + QStringLiteral("-shm");
        const int before = locksHeldOn(file);
        const int indexBefore = locksHeldOn(index);
        ASSERT_GT(before, 0);
        ASSERT_GT(indexBefore, 0);

        // Waits until the picker's model has the type of every entry of the folder, then cancels.
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        bool typed = false;
        int attempts = 0;
        std::function<void()> waitForTypes = [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
            // A folder picker lists no files, but its model learns their types with the folders'.
            const bool filesShown = dialog && dialog->fileMode() != QFileDialog::Directory;
            bool all = model != nullptr;
            for (const QString &name : entries)
                if (all && (filesShown || name == QStringLiteral("archive")))
                    all = !model->type(model->index(QDir(folder).filePath(name))).isEmpty();
            if (!all) {
                if (++attempts < 1000)
                    QTimer::singleShot(10, waitForTypes);
                else if (dialog)
                    dialog->reject();
                return;
            }
            typed = true;
            dialog->reject();
        };
        QTimer::singleShot(0, waitForTypes);
        QtDialogService service;
        c.run(service, folder);
        ASSERT_TRUE(typed);
        // A dropped lock shows as fewer lines; the kernel may list a held range as two lines
        // once SQLite has touched a neighbouring byte, which loses nothing.
        EXPECT_GE(locksHeldOn(file), before);
        EXPECT_GE(locksHeldOn(index), indexBefore);
    }
}
