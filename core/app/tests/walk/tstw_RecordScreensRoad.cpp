// Every employee record screen the program registers, opened from the main window on a new
// site: each finds its table in the data dictionary through its query's name, and a
// dictionary row for every field it shows; none shows a box on opening.
#include "UnityId.h"

#include "RecordRoad.h"

#include "DataSource.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "UpdateSql.h"
#include "d_EmpDts.h"
#include "forms/fBaseHR.h"
#include "forms/fEmpDts.h"
#include "uConnections.h"
#include "uShared.h"

#include <QMdiSubWindow>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class RecordScreensRoad : public WalkRoad
{
};

// What is missing in the dictionary for an open record screen; empty when nothing.
QStringList missingRows(TfrmBaseHR &screen)
{
    QStringList missing;
    Query *main = screen.DataSets.isEmpty() ? nullptr : screen.DataSets.first();
    if (!main || !main->updateObject() || main->database() != dmEmpCom->dbsEmp)
        return missing; // not a screen over an employee table
    const QString dataSet = main->objectName();
    if (dataSet.compare(QLatin1String("qryEmpSup"), Qt::CaseInsensitive) == 0)
        return missing; // its table is known without the dictionary
    const QString table = vezozaDb()
                              .scalar(QStringLiteral("select TableName from Tables where upper(Dataset) = :d"),
                                      {{QStringLiteral("d"), dataSet.toUpper()}})
                              .toString()
                              .trimmed();
    const QString written = main->updateObject()->tableName();
    if (table.isEmpty() || (!written.isEmpty() && table.compare(written, Qt::CaseInsensitive) != 0)) {
        missing << QStringLiteral("TABLES row of ") + dataSet + QStringLiteral(" (") + main->updateObject()->tableName() + QStringLiteral(")");
        return missing;
    }
    for (QWidget *w : screen.findChildren<QWidget *>()) {
        auto *control = dynamic_cast<DBControl *>(w);
        if (!control || control->dataField().isEmpty() || !control->dataSource() || control->dataSource()->dataSet() != main)
            continue;
        const int rows = vezozaDb()
                             .scalar(QStringLiteral("select count(*) from Label where upper(TableName) = :t and upper(FieldName) = :f"),
                                     {{QStringLiteral("t"), table.toUpper()}, {QStringLiteral("f"), control->dataField().toUpper()}})
                             .toInt();
        if (rows == 0)
            missing << QStringLiteral("LABEL row of ") + table + QLatin1Char('.') + control->dataField();
    }
    return missing;
}

TEST_P(RecordScreensRoad, EveryRecordScreenFindsItsTableAndFieldsInTheDictionary)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        ASSERT_FALSE(HasFatalFailure());
        expectNoBox("employee");
        int walked = 0;
        // A set-up screen that asks something on opening is answered with Cancel.
        QTimer modals;
        modals.setInterval(20);
        QObject::connect(&modals, &QTimer::timeout, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        modals.start();
        for (int tag = 1; tag < 3000; ++tag) {
            const auto [name, factory] = TfrmMainForm::RegisteredScreen(tag);
            if (!factory || name.isEmpty() || tag == 590)
                continue; // a screen without a name is a modal dialog, not a record screen
            const TfrmMainForm::ScreenKind kind = TfrmMainForm::DefaultScreenKind(tag);
            if (kind == TfrmMainForm::ScreenKind::ModalCompany || kind == TfrmMainForm::ScreenKind::YearEnd)
                continue;
            SCOPED_TRACE(name.toStdString());
            form.RunScreenCommand(tag, nullptr, -1, QString(), true);
            QApplication::processEvents();
            TfrmBaseHR *screen = nullptr;
            for (QMdiSubWindow *child : form.MDIArea()->subWindowList())
                if (child->widget() && child->widget()->objectName() == name)
                    screen = qobject_cast<TfrmBaseHR *>(child->widget());
            if (screen) {
                ++walked;
                const QStringList missing = missingRows(*screen);
                EXPECT_TRUE(missing.isEmpty()) << name.toStdString() << ": " << missing.join(QStringLiteral(", ")).toStdString();
                expectNoBox(qPrintable(name));
            }
            // A screen that opens with a new row asks about it on closing: not this walk's concern.
            for (QMdiSubWindow *child : form.MDIArea()->subWindowList())
                if (child->widget() && child->widget()->objectName() != QLatin1String("frmEmpDts"))
                    child->close();
            QApplication::processEvents();
            dialogs->clear();
        }
        EXPECT_GT(walked, 30);
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecordScreensRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
