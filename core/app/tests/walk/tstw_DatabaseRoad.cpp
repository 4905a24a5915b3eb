// The employee database commands and the application's error guard, walked through the
// running program on a new site of each driver: a database made with New Database takes an
// employee at once, a database that cannot be opened leaves the program without one (also at
// the next start), and an error that escapes a menu command leaves the program running.
#include "UnityId.h"
#include "WalkRoad.h"

#include "Aliases.h"
#include "CoreSchema.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "d_DBList.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/fDBBrowser.h"
#include "forms/fEmpDts.h"
#include "forms/fMainForm.h"
#include "uDBBrowser.h"
#include "uMessages.h"
#include "uServerSite.h"
#include "uSettings.h"
#include "zqSetStates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class DatabaseRoad : public WalkRoad
{
protected:
    bool server() const { return GetParam() == QLatin1String("firebird"); }
};

QToolButton *toolButton(TfrmMainForm &form, const char *name)
{
    auto *button = form.findChild<QToolButton *>(QLatin1String(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

// Chooses a database in the Open Database window as the user does: a double click on its row.
void pickInBrowser(const QString &name)
{
    whenModalIs<TfrmDBBrowser>([name](TfrmDBBrowser *browser) {
        QTableWidget *grid = browser->Grid();
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->text() != name)
                continue;
            const QPoint at = grid->visualItemRect(grid->item(row, 0)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            return;
        }
        ADD_FAILURE() << "no database " << name.toStdString() << " in the list";
        browser->reject();
    });
}

// Cancels the Open Database window.
void cancelBrowser()
{
    whenModalIs<TfrmDBBrowser>([](TfrmDBBrowser *browser) { browser->reject(); });
}

// Chooses a menu item with the mouse: its menu on the menu bar, then the item.
void chooseFromMenu(TfrmMainForm &form, const char *menuName, const char *itemName)
{
    QMenuBar *bar = form.menuBar();
    QMenu *menu = form.MenuByName(QLatin1String(menuName));
    ASSERT_NE(menu, nullptr) << menuName;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(menu->isVisible()) << menuName;
    QAction *item = menuItem(form, itemName);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QApplication::processEvents();
}

// Rows of every table of an employee database, by table name in lower case.
QMap<QString, qint64> tableRows(Database &db)
{
    QMap<QString, qint64> rows;
    for (const QString &table : db.tableNames()) {
        if (!SqlDialect::isIdentifier(table))
            continue;
        rows.insert(table.toLower(), db.scalar(QStringLiteral("select count(*) from ") + db.dialect().quoteIdentifier(table)).toLongLong());
    }
    return rows;
}

// What the box of a database that cannot be opened starts with.
QString cannotOpen(const QString &name)
{
    return MessageHeading(644) + MessageText(644) + QLatin1Char('\r') + name + QStringLiteral(": ");
}

// New Database in a later run of the program (whose registry holds only the core's tables, as
// the first start's does not), then Open Database on it: it has every table and seed the
// first start gives its own employee database, and Employee Details adds an employee at once.
TEST_P(DatabaseRoad, ANewDatabaseOpensAndTakesAnEmployee)
{
    run([this](TfrmMainForm &form) {
        const QMap<QString, qint64> firstStart = tableRows(emp());
        // The site's holiday scheme, which every new employee needs, whatever the database.
        if (auto *schemes = addStandardHolidayScheme(form))
            schemes->parentWidget()->close();
        expectNoBox("holiday scheme");
        Schema::instance().clear();
        registerCoreSchema();

        dialogs->enqueue(QStringLiteral("North"));
        dialogs->enqueue(QStringLiteral("North Ltd"));
        if (!server())
            dialogs->enqueue(testenv::newDir(QStringLiteral("north")));
        QTest::mouseClick(toolButton(form, "tbnNewDB"), Qt::LeftButton);
        // The name, the description, the folder (not on a server site), then the report.
        ASSERT_EQ(dialogs->boxes().size(), server() ? 3 : 4) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dialogs->boxes().last().text.startsWith(QStringLiteral("The database North was created in ")))
            << dialogs->boxes().last().text.toStdString();
        dialogs->clear();

        pickInBrowser(QStringLiteral("North"));
        QTest::mouseClick(toolButton(form, "tbnOpenDB"), Qt::LeftButton);
        expectNoBox("open database");
        EXPECT_EQ(GetCurrentDatabaseName(), QStringLiteral("North"));
        EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Kestrum - North Database"))) << form.windowTitle().toStdString();
        EXPECT_EQ(form.Rights()->CurrentState(), 4);
        EXPECT_EQ(tableRows(emp()), firstStart);

        auto *details = openedChild<TfrmEmpDts>(form);
        ASSERT_NE(details, nullptr) << "Employee Details";
        Query &list = dmEmpDts->qryEmpDts;
        details->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
        details->cmdAdd->click();
        ASSERT_EQ(list.state(), dsInsert);
        walk::typeField(details, "StaffNo", QVariant(QStringLiteral("N1")));
        walk::typeField(details, "Surname", QVariant(QStringLiteral("Nolan")));
        walk::typeField(details, "Forenames", QVariant(QStringLiteral("Pat")));
        walk::typeField(details, "DateofJoin", QDate(2020, 1, 6));
        details->cmdSave->click();
        expectNoBox("add employee");
        EXPECT_NE(list.state(), dsInsert);
        EXPECT_EQ(emp().scalar(QStringLiteral("select Surname from Master where StaffNo = 'N1'")).toString(), QStringLiteral("Nolan"));
    });
}

// A database of the list that cannot be opened (a file that is no database; a database
// without the employee tables, which no upgrade makes) is reported naming it; the program
// goes on without a database, and the next start lands there too, with its rights loaded
// and the Open Database window offered.
TEST_P(DatabaseRoad, ADatabaseThatCannotBeOpenedLeavesTheProgramWithoutOne)
{
    struct Case
    {
        const char *name;
        bool randomBytes;
        int boxes;
    };
    QList<Case> cases{{"Tables", false, 1}};
    if (!server())
        cases.prepend({"Bytes", true, 1}); // the server makes its own files
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        run([&](TfrmMainForm &form) {
            QString location;
            QByteArray written; // a file that is no database: refused, it is left as it was
            if (server()) {
                location = ServerSiteDatabaseLocation(name);
                const ServerLogin login = CurrentServerLogin();
                Database::createFirebirdDatabase(location, login.user, login.password);
            } else {
                location = testenv::newDir(name);
                Database::createStandardDatabase(location);
            }
            if (c.randomBytes) {
                QFile file(Database::standardDatabaseFile(location));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QRandomGenerator random(20261213);
                QByteArray bytes(8192, '\0');
                for (char &b : bytes)
                    b = char(random.bounded(256));
                file.write(bytes);
                written = bytes;
            } else {
                // What New Database used to make: the lock table alone.
                Database db;
                db.setDriverName(server() ? QStringLiteral("INTRBASE") : QStringLiteral("STANDARD"));
                db.setParams(TdmEmpCom::EmployeeConnectionParams(db.driverName(), location, QString(), QString()));
                db.open();
                db.execute(QStringLiteral("create table TLock (ALockID varchar(40), ALockRecord varchar(40), ALockUser varchar(40))"));
            }
            AddDatabaseToList(*dmLocalDat->dbsDbList, {name, name, location});

            pickInBrowser(name);
            QTest::mouseClick(toolButton(form, "tbnOpenDB"), Qt::LeftButton);
            ASSERT_EQ(dialogs->boxes().size(), c.boxes) << boxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(dialogs->boxes().first().text.startsWith(cannotOpen(name))) << dialogs->boxes().first().text.toStdString();
            if (!written.isEmpty()) {
                // Nothing was written to it, nor made beside it, by the open or the release of locks.
                QFile file(Database::standardDatabaseFile(location));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), written);
                EXPECT_EQ(QDir(location).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
            }
            dialogs->clear();
            EXPECT_EQ(form.Rights()->CurrentState(), 2);
            EXPECT_EQ(GetCurrentDatabaseName(), name);
            EXPECT_EQ(ReadCurrentDatabaseLocation(), location);
            EXPECT_EQ(form.PanelText(QStringLiteral("pnlMainCount")), QString());
            // The program goes on: Open Database still answers.
            cancelBrowser();
            QTest::mouseClick(toolButton(form, "tbnOpenDB"), Qt::LeftButton);
            expectNoBox("open database cancelled");
        });
        if (HasFatalFailure())
            return;
        dialogs->clear(); // the question closing the window asked

        // The start completion offers the Open Database window: seen, then cancelled.
        int offeredInState = 0;
        bool rightsLoaded = false;
        whenModalIs<TfrmDBBrowser>([&](TfrmDBBrowser *browser) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *main = qobject_cast<TfrmMainForm *>(w)) {
                    offeredInState = main->Rights()->CurrentState();
                    rightsLoaded = !main->Rights()->States().isEmpty();
                }
            }
            browser->reject();
        });
        run([&](TfrmMainForm &form) {
            ASSERT_EQ(dialogs->boxes().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(dialogs->boxes().first().text.startsWith(cannotOpen(name))) << dialogs->boxes().first().text.toStdString();
            dialogs->clear();
            EXPECT_EQ(offeredInState, 2);
            EXPECT_TRUE(rightsLoaded);
            EXPECT_EQ(form.Rights()->CurrentState(), 2);
            EXPECT_TRUE(form.MenuItemByName(QStringLiteral("mnuOpenDatabase"))->isEnabled());
            EXPECT_TRUE(toolButton(form, "tbnOpenDB")->isEnabled());
            // Back to the first start's database for the next case.
            pickInBrowser(QStringLiteral("Default"));
            QTest::mouseClick(toolButton(form, "tbnOpenDB"), Qt::LeftButton);
            expectNoBox("back to Default");
            EXPECT_EQ(GetCurrentDatabaseName(), QStringLiteral("Default"));
        });
        dialogs->clear();
    }
}

// An error that escapes a menu command is shown in the error box with its text; the program
// goes on, and the next command works.
TEST_P(DatabaseRoad, AnErrorOfAMenuCommandIsShownAndTheProgramGoesOn)
{
    run([this](TfrmMainForm &form) {
        int runs = 0;
        // New Database failing once, as a database error that nothing on its way handles.
        TfrmMainForm::RegisterCommand(QStringLiteral("mnuNewDatabase"), [&runs](TfrmMainForm &) {
            if (++runs == 1)
                throw DbError(QStringLiteral("no such table: treport"));
        });
        chooseFromMenu(form, "mnuFile", "mnuNewDatabase");
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("no such table: treport"));
        EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Critical);
        dialogs->clear();
        EXPECT_TRUE(form.isVisible());

        chooseFromMenu(form, "mnuFile", "mnuNewDatabase");
        EXPECT_EQ(runs, 2);
        expectNoBox("the command again");
        // Another command of the window: Open Database, cancelled.
        cancelBrowser();
        QTest::mouseClick(toolButton(form, "tbnOpenDB"), Qt::LeftButton);
        expectNoBox("open database");
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
