// Every employee record screen the program registers, opened from the main window on a new
// site: each finds its table in the data dictionary through its query's name, and a
// dictionary row for every field it shows; none shows a box on opening.
#include "UnityId.h"

#include "RecordRoad.h"

#include "DBGrid.h"
#include "DataSource.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "UpdateSql.h"
#include "d_EmpDts.h"
#include "forms/List.h"
#include "forms/Popuplist.h"
#include "forms/fBaseHR.h"
#include "forms/fEmpApr.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpEdu.h"
#include "forms/fEmpLst.h"
#include "forms/fEmpRecPages.h"
#include "IniFile.h"
#include "uSettings.h"
#include "forms/fGlobUp.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uShared.h"

#include <QHeaderView>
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
        everySiteFunctionOn(form);
        dialogs->clear();
        int walked = 0;
        // Each screen opened from its menu item, navigation item or tool button, as a user
        // opens it; a screen without any is one the user cannot reach.
        QStringList unreachable, reached;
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
            if (!openAsUser(form, tag)) {
                unreachable << name;
                continue;
            }
            QApplication::processEvents();
            TfrmBaseHR *screen = nullptr;
            for (QMdiSubWindow *child : form.MDIArea()->subWindowList())
                if (child->widget() && child->widget()->objectName() == name)
                    screen = qobject_cast<TfrmBaseHR *>(child->widget());
            if (screen) {
                ++walked;
                reached << name;
                const QStringList missing = missingRows(*screen);
                EXPECT_TRUE(missing.isEmpty()) << name.toStdString() << ": " << missing.join(QStringLiteral(", ")).toStdString();
                expectNoBox(qPrintable(name));
            }
            // A screen that opens with a new row asks about it on closing: not this walk's concern.
            // A screen that opened with a new row asks whether to save it: the user answers No.
            dialogs->enqueue(DialogService::No);
            for (QMdiSubWindow *child : form.MDIArea()->subWindowList())
                if (child->widget() && child->widget()->objectName() != QLatin1String("frmEmpDts"))
                    child->close();
            QApplication::processEvents();
            dialogs->clear();
        }
        EXPECT_GT(walked, 30);
        // A screen registered under two Tags (Work Template, also under a Tag of the time and
        // attendance menu) is reached by either.
        unreachable.removeIf([&](const QString &n) {
            if (reached.contains(n))
                return true;
            for (int tag : TfrmMainForm::RegisteredScreenTags()) {
                QAction *item = screenMenuItem(form, tag);
                if (TfrmMainForm::RegisteredScreen(tag).first == n && item && choosable(form.menuBar(), item))
                    return true;
            }
            return false;
        });
        EXPECT_TRUE(unreachable.isEmpty()) << "no way to " << unreachable.join(QStringLiteral(", ")).toStdString();
    });
}

// Shown and not taken away.
bool offered(const QWidget *w)
{
    return w->isVisible() && !takenAway(w);
}

int count(const QString &sql)
{
    return dmEmpCom->dbsEmp->scalar(sql).toInt();
}

// A second employee, E2 (Bob Byrne), saved on Employee Details.
void addSecondEmployee(TfrmEmpDts &f)
{
    f.cmdAdd->click();
    Query &list = dmEmpDts->qryEmpDts;
    walk::typeField(&f, "StaffNo", QVariant(QStringLiteral("E2")));
    walk::typeField(&f, "Surname", QVariant(QStringLiteral("Byrne")));
    walk::typeField(&f, "Forenames", QVariant(QStringLiteral("Bob")));
    walk::typeField(&f, "DateofJoin", QDate(2021, 3, 1));
    f.cmdSave->click();
    EXPECT_EQ(list.state(), dsBrowse);
}

// Education with no rights rows: Add, the global update (whose range dialog has Help), Edit,
// Delete and Batch Entry. Batch entry stores one establishment per typed staff number, its
// type picked from its list (the box itself takes no typing); a qualification's subject comes
// from its list too.
TEST_P(RecordScreensRoad, EducationEntersEstablishmentsForTypedStaffNumbersFromItsLists)
{
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *details = addFirstEmployee(form);
        ASSERT_NE(details, nullptr);
        addSecondEmployee(*details);
        for (const auto &[list, entry] : {std::pair{"Establishment Type", "University"}, std::pair{"QualSubject", "Maths"}}) {
            dialogs->enqueue(DialogService::Yes);
            AddLookupEntry(QLatin1String(list), QLatin1String(entry));
        }
        dialogs->clear();
        auto *f = runScreen<TfrmEmpEdu>(form, 570, QStringLiteral("frmEmpEdu"));
        ASSERT_NE(f, nullptr);
        QApplication::setActiveWindow(f->window());
        expectNoBox("education");
        for (const QWidget *w : std::initializer_list<const QWidget *>{f->cmdAdd, f->cmdGlobalUp, f->cmdEdit, f->cmdDelete, f->cmdBatchEntry}) {
            EXPECT_TRUE(offered(w)) << w->objectName().toStdString();
            EXPECT_TRUE(w == f->cmdEdit || w == f->cmdDelete || w->isEnabled()) << w->objectName().toStdString();
        }
        EXPECT_TRUE(f->edtType->isReadOnly());

        // The global update's range dialog answers Help.
        QStringList helped;
        TfrmBaseBlank::SetHelpHandler([&helped](QWidget *sender, int) { helped << sender->objectName(); });
        bool helpShown = false;
        whenModalIs<TfrmGlobUp>([&](TfrmGlobUp *range) {
            helpShown = offered(range->cmdHelp);
            QTest::mouseClick(range->cmdHelp, Qt::LeftButton);
            range->cmdCancel->click();
        });
        QTest::mouseClick(f->cmdGlobalUp, Qt::LeftButton);
        TfrmBaseBlank::SetHelpHandler({});
        EXPECT_TRUE(helpShown);
        EXPECT_EQ(helped, QStringList{QStringLiteral("frmGlobUp")});
        expectNoBox("global update cancelled");

        // Batch entry: E2's establishment, then E1's.
        QApplication::setActiveWindow(f->window());
        QTest::mouseClick(f->cmdBatchEntry, Qt::LeftButton);
        ASSERT_TRUE(f->BatchEntryMode);
        EXPECT_TRUE(offered(f->edtCurSel));
        for (const auto &[staffNo, name] : {std::pair{"E2", "Trinity"}, std::pair{"E1", "Maynooth"}}) {
            SCOPED_TRACE(staffNo);
            f->edtCurSel->setFocus();
            f->edtCurSel->selectAll();
            QTest::keyClicks(f->edtCurSel, QLatin1String(staffNo));
            QTest::keyClick(f->edtCurSel, Qt::Key_Tab);
            f->edtType->setFocus();
            QTest::keyClicks(f->edtType, QStringLiteral("typed"));
            EXPECT_TRUE(f->edtType->text().isEmpty());
            EXPECT_EQ(pick(f->popType, QStringLiteral("University")), QStringLiteral("Establishment List"));
            EXPECT_EQ(f->edtType->text(), QStringLiteral("University"));
            QApplication::setActiveWindow(f->window()); // back from the list
            f->edtName->setFocus();
            QTest::keyClicks(f->edtName, QLatin1String(name));
            QTest::mouseClick(f->cmdSave, Qt::LeftButton);
            expectNoBox(staffNo);
            EXPECT_EQ(count(QStringLiteral("select count(*) from edestab where StaffNo = '%1' and AType = 'University' and AName = '%2'")
                                .arg(QLatin1String(staffNo), QLatin1String(name))),
                      1);
            EXPECT_EQ(dmEmpDts->qryEmpEdu.state(), dsInsert); // ready for the next one
        }
        QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
        EXPECT_FALSE(f->BatchEntryMode);
        EXPECT_EQ(count(QStringLiteral("select count(*) from edestab")), 2);

        // A qualification of the current employee's establishment: its subject picked.
        ASSERT_GT(dmEmpDts->qryEmpEdu.recordCount(), 0);
        QTest::mouseClick(f->cmdEdit, Qt::LeftButton);
        QString subjectTitle;
        whenModalIs<TfrmQuals>([&](TfrmQuals *quals) {
            for (const TKOPopUpList *b : {quals->popSubject, quals->popGrade, quals->popLevel})
                EXPECT_TRUE(offered(b)) << b->objectName().toStdString();
            subjectTitle = pick(quals->popSubject, QStringLiteral("Maths"));
            EXPECT_EQ(quals->edtSubject->text(), QStringLiteral("Maths"));
            EXPECT_EQ(quals->focusWidget(), quals->edtSubject);
            quals->cmdok->click();
        });
        QTest::mouseClick(f->btnAdd, Qt::LeftButton);
        EXPECT_EQ(subjectTitle, QStringLiteral("Qual Subject"));
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        expectNoBox("qualification");
        EXPECT_EQ(count(QStringLiteral("select count(*) from Quals where ASubject = 'Maths'")), 1);
        f->parentWidget()->close();
    });
}

// The appraisor is picked from its list; the employee picker of a record screen shows the
// number and the names under their own titles.
TEST_P(RecordScreensRoad, TheAppraisorIsPickedAndTheEmployeePickerTitlesItsColumns)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        dialogs->enqueue(DialogService::Yes);
        AddLookupEntry(QStringLiteral("Appraisor"), QStringLiteral("Jane Boss"));
        dialogs->clear();
        auto *f = runScreen<TfrmEmpApr>(form, 670, QStringLiteral("frmEmpApr"));
        ASSERT_NE(f, nullptr);
        QApplication::setActiveWindow(f->window());
        QTest::mouseClick(f->cmdAdd, Qt::LeftButton);
        EXPECT_EQ(pick(f->popAppraisor, QStringLiteral("Jane Boss")), QStringLiteral("Appraisor Name List"));
        EXPECT_EQ(f->edtAppraisor->text(), QStringLiteral("Jane Boss"));
        walk::typeDate(f->dtpAppraisalDate, QDate(2024, 5, 1));
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        expectNoBox("appraisal");
        EXPECT_EQ(count(QStringLiteral("select count(*) from Apprais where Appraisor = 'Jane Boss'")), 1);

        QStringList titles;
        whenModalIs<TfrmEmpLst>([&](TfrmEmpLst *list) {
            const QHeaderView *header = list->grdEmp->horizontalHeader();
            for (int visual = 0; visual < header->count(); ++visual) {
                const int logical = header->logicalIndex(visual);
                if (!header->isSectionHidden(logical))
                    titles << list->grdEmp->model()->headerData(logical, Qt::Horizontal).toString();
            }
            list->cmdCancel->click();
        });
        QTest::mouseClick(f->sbnPostName, Qt::LeftButton);
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Employee Number"), QStringLiteral("Surname"), QStringLiteral("Forenames")}));
        f->parentWidget()->close();
    });
}

// With input masks switched on, a record page's save refuses a value that does not fit its
// field's mask, names it and puts the focus on it; a fitting value is stored.
TEST_P(RecordScreensRoad, ARecordPageRefusesAValueThatDoesNotFitItsMask)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("MaskEnabled"), true);
        vezozaDb().execute(QStringLiteral("update LABEL set AMASK = '00-00-00;1;_' where upper(TABLENAME) = 'BANK' and upper(FIELDNAME) = 'SORTCODE'"));
        auto *page = runScreen<TfrmEmpRecPage>(form, 560, QStringLiteral("frmEmpBnk"));
        ASSERT_NE(page, nullptr);
        QApplication::setActiveWindow(page->window());
        QTest::mouseClick(page->cmdAdd, Qt::LeftButton);
        auto *sortCode = qobject_cast<DBEdit *>(page->FieldControl(QStringLiteral("SortCode")));
        ASSERT_NE(sortCode, nullptr);
        const struct
        {
            const char *typed;
            bool stored;
        } cases[] = {{"90-AB-12", false}, {"90-12", false}, {"90-12-34", true}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            sortCode->setFocus();
            sortCode->selectAll();
            QTest::keyClicks(sortCode, QLatin1String(c.typed));
            QTest::mouseClick(page->cmdSave, Qt::LeftButton);
            if (c.stored) {
                expectNoBox("fits");
                EXPECT_EQ(count(QStringLiteral("select count(*) from Bank where SortCode = '90-12-34'")), 1);
            } else {
                ASSERT_EQ(dialogs->boxes().size(), 1);
                EXPECT_TRUE(dialogs->boxes().first().text.contains(QLatin1String(c.typed))) << dialogs->boxes().first().text.toStdString();
                dialogs->clear();
                EXPECT_TRUE(sortCode->hasFocus());
                EXPECT_EQ(count(QStringLiteral("select count(*) from Bank")), 0);
            }
        }
        page->parentWidget()->close();
    });
}

// The Hay evaluation screens find their table through their own query: rights "None" on it
// keep both closed, "Read Only" opens them.
TEST_P(RecordScreensRoad, TheHayScreensFindTheirTableThroughTheirOwnQuery)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        expectNoBox("employee");
        // Job evaluation switched on, which shows the Hay items of the Personnel menu.
        everySiteFunctionOn(form);
        dialogs->clear();
        EXPECT_EQ(vezozaDb().scalar(QStringLiteral("select Dataset from Tables where upper(TableName) = 'HAYEVAL'")).toString(),
                  QStringLiteral("qryEmpHEval"));
        const struct
        {
            int tag;
            const char *name;
        } screens[] = {{8102, "frmEmpHEval"}, {8103, "frmEmpHPref"}};
        for (const auto &s : screens) {
            SCOPED_TRACE(s.name);
            giveRights({{QStringLiteral("HAYEVAL"), QStringLiteral("None")}});
            EXPECT_EQ(runScreen<TfrmBaseHR>(form, s.tag, QLatin1String(s.name)), nullptr);
            ASSERT_EQ(dialogs->boxes().size(), 1);
            EXPECT_EQ(dialogs->boxes().first().text, MessageText(903));
            dialogs->clear();
            giveRights({{QStringLiteral("HAYEVAL"), QStringLiteral("Read Only")}});
            auto *screen = runScreen<TfrmBaseHR>(form, s.tag, QLatin1String(s.name));
            ASSERT_NE(screen, nullptr);
            expectNoBox(s.name);
            screen->parentWidget()->close();
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecordScreensRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
