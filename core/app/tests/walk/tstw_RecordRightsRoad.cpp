// The table and field rights, mandatory fields and archive of the employee record screens in
// the running program on a new site, as the security administration and the set-ups leave
// them.
#include "UnityId.h"

#include "RecordRoad.h"

#include "DBEdit.h"
#include "DbTestEnv.h"
#include "ModalWindows.h"
#include "forms/fArchive.h"
#include "forms/fEmpRecPages.h"
#include "uMandatory.h"
#include "uMessages.h"

#include <QDateEdit>
#include <QRadioButton>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class RecordRightsRoad : public WalkRoad
{
};

int rows(const QString &table)
{
    return dmEmpCom->dbsEmp->scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

TEST_P(RecordRightsRoad, TableRightsOnARecordPageTakeItsButtonsOrTheScreenAway)
{
    const struct
    {
        const char *rights;
        bool opens, add, edit, remove;
    } cases[] = {
        {"None", false, false, false, false},
        {"Read Only", true, false, false, false},
        {"Update Only", true, false, true, false},
        {"Data Entry", true, true, true, false},
        {"Full", true, true, true, true},
    };
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        expectNoBox("employee");
        for (const auto &c : cases) {
            SCOPED_TRACE(c.rights);
            giveRights({{QStringLiteral("BANK"), QLatin1String(c.rights)}});
            auto *page = runScreen<TfrmEmpRecPage>(form, 560, QStringLiteral("frmEmpBnk"));
            if (!c.opens) {
                EXPECT_EQ(page, nullptr);
                ASSERT_EQ(dialogs->boxes().size(), 1);
                EXPECT_EQ(dialogs->boxes().first().text, MessageText(903));
                dialogs->clear();
                continue;
            }
            ASSERT_NE(page, nullptr);
            expectNoBox(c.rights);
            EXPECT_EQ(!takenAway(page->cmdAdd) && page->cmdAdd->isEnabled(), c.add);
            EXPECT_EQ(!takenAway(page->cmdEdit), c.edit);
            EXPECT_EQ(!takenAway(page->cmdDelete), c.remove);
            page->parentWidget()->close();
        }
    });
}

TEST_P(RecordRightsRoad, AMandatoryFieldOfARecordPageIsAskedForBeforeTheRowIsStored)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        // The Mandatory Fields set-up offers the page's table and marks its bank name.
        Database &setup = vezozaDb();
        const QStringList tables = mandatory::TableEntries(setup);
        const auto entry = std::find_if(tables.begin(), tables.end(), [](const QString &t) { return t.endsWith(QLatin1String("Employee Bank Details")); });
        ASSERT_NE(entry, tables.end()) << tables.join(QLatin1Char('|')).toStdString();
        const QString table = mandatory::TableName(setup, *entry);
        QList<mandatory::Field> fields = mandatory::Fields(setup, table);
        for (mandatory::Field &f : fields)
            f.mandatory = f.fieldName.compare(QLatin1String("ANAME"), Qt::CaseInsensitive) == 0;
        ASSERT_EQ(mandatory::Save(setup, table, fields), fields.size());
        expectNoBox("set-up");

        auto *page = runScreen<TfrmEmpRecPage>(form, 560, QStringLiteral("frmEmpBnk"));
        ASSERT_NE(page, nullptr);
        QApplication::setActiveWindow(page->window());
        page->cmdAdd->click();
        auto *branch = qobject_cast<DBEdit *>(page->FieldControl(QStringLiteral("ABRANCH")));
        ASSERT_NE(branch, nullptr);
        branch->setFocus();
        QTest::keyClicks(branch, QStringLiteral("Main Street"));
        page->cmdSave->click();
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Bank Name ") + MessageText(91));
        EXPECT_EQ(rows(QStringLiteral("Bank")), 0);
        dialogs->clear();

        auto *name = qobject_cast<DBEdit *>(page->FieldControl(QStringLiteral("ANAME")));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Bank of Ireland"));
        page->cmdSave->click();
        expectNoBox("second save");
        EXPECT_EQ(rows(QStringLiteral("Bank")), 1);
        page->parentWidget()->close();
    });
}

TEST_P(RecordRightsRoad, TheArchiveOfARecordPageMovesItsOldRowsAway)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        auto *page = runScreen<TfrmEmpRecPage>(form, 850, QStringLiteral("frmEmpNot"));
        ASSERT_NE(page, nullptr);
        // Two notes, an old one and a recent one.
        for (const QDate &date : {QDate(2019, 3, 1), QDate(2024, 3, 1)}) {
            page->cmdAdd->click();
            page->RecordQuery()->fieldByName(QStringLiteral("DDATE")).setAsDateTime(QDateTime(date, QTime(0, 0)));
            page->RecordQuery()->fieldByName(QStringLiteral("MNOTES")).setAsString(QStringLiteral("Note"));
            page->cmdSave->click();
            expectNoBox("note");
        }
        ASSERT_EQ(rows(QStringLiteral("Notes")), 2);
        // The screen customisation shows the archive button; the rows before 2020 go.
        page->spnArchive->show();
        testsupport::whenModal([](QWidget *w) {
            auto *d = qobject_cast<TfrmArchive *>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->edtDateField->text(), QStringLiteral("Date"));
            d->rbArchive->click();
            d->dtpDate->setDate(QDate(2020, 1, 1));
            d->cmdOK->click();
        });
        page->spnArchive->click();
        expectNoBox("archive");
        EXPECT_EQ(rows(QStringLiteral("Notes")), 1);
        EXPECT_EQ(rows(QStringLiteral("ANotes")), 1);
        EXPECT_EQ(vezozaDb().scalar(QStringLiteral("select count(*) from Tables where upper(TableName) = 'ANOTES'")).toInt(), 1);
        EXPECT_EQ(page->RecordQuery()->recordCount(), 1);
        page->parentWidget()->close();
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecordRightsRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
