/*
 * Tests employee groups against a copied site: naming and deleting them, adding and removing
 * members, and narrowing the employee list and the selection rows. Group writes go through the
 * history module's datasets and the change log, while the details module holds the list that a
 * chosen group restricts. The chosen group and the filter field, value and mode are global
 * variables, so the fixture clears them after each test. The database tests run once for each
 * driver.
 */
#include "UnityId.h"
#include "uGroups.h"

#include "Common.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

namespace { namespace KESTRUM_UNITY_ID {

TEST(GroupFilter, PartialMatchesIgnoreCaseAndWholeValuesMustBeEqual)
{
    // Ignoring case holds in both modes: "anne" equals "ANNE" as a whole value. "Dan" contains
    // "an" but does not equal it, so it passes in partial mode alone.
    const struct
    {
        const char *value, *filter;
        bool partial, passes;
    } cases[] = {{"Dan", "an", true, true}, {"ANNE", "an", true, true}, {"Bob", "an", true, false},
                 {"Dan", "an", false, false}, {"anne", "ANNE", false, true}, {"", "", false, true}};
    for (const auto &c : cases)
        EXPECT_EQ(groups::FilterPasses(QLatin1String(c.value), QLatin1String(c.filter), c.partial), c.passes) << c.value << "/" << c.filter;
}

// On a copy of the site the first start makes (its employee database "Default").
class Groups : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp returns from that function only, so this one has to stop by
        // itself before it touches a site that was not set up.
        if (IsSkipped())
            return;
        // This name appears as the user in the audit lines that are compared further down.
        SaveCurrentUserName(QStringLiteral("ann"));
        CurrentGroup.clear();
        // Plain SQL bypasses the change log, so these three employees leave no audit lines and the
        // tests see just the lines of the group writes.
        for (const auto &[staff, forenames, surname] : {std::tuple{"E1", "Dan", "Adams"}, std::tuple{"E2", "Bob", "Brown"},
                                                        std::tuple{"E3", "Anne", "Clark"}})
            emp().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname) values (:s, :f, :n)"),
                          {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("f"), QLatin1String(forenames)},
                           {QStringLiteral("n"), QLatin1String(surname)}});
        hst = std::make_unique<TdmEmpHst>();
        dm = std::make_unique<TdmEmpDts>();
        // Opened after the inserts, so that the list holds the three employees from the start.
        dm->OpenEmployeeList(QString());
    }
    void TearDown() override
    {
        // Both modules are released before the base class takes down what it set up.
        dm.reset();
        hst.reset();
        // These globals outlive the fixture; left set, they would narrow the list or the selection
        // in the next test.
        CurrentGroup.clear();
        EmployeeFilterField.clear();
        EmployeeFilterValue.clear();
        EmployeeFilterPartial = false;
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    TLogFile &log() { return *modules->employee().zqLogFile; }
    // The name is stored first and the members after it. An empty staff list leaves a group
    // without members, which several tests rely on.
    void group(const QString &name, const QStringList &staff)
    {
        groups::CreateGroupName(*hst, log(), name);
        groups::AddMembers(*hst, log(), name, staff);
    }
    // Walks the list's own dataset and leaves it at the end, so a caller must not count on the
    // current employee afterwards.
    QStringList listed()
    {
        QStringList staff;
        for (dm->qryEmpDts.first(); !dm->qryEmpDts.eof(); dm->qryEmpDts.next())
            staff << dm->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString();
        return staff;
    }
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dm;
};

TEST_P(Groups, NewNamesAreRefusedWhenEmptyQuotedOrTakenIgnoringCase)
{
    group(QStringLiteral("Night Shift"), {});
    // The numbers are message numbers, and 0 means the name can be used. A name of blanks counts
    // as empty, and a taken name is found whatever its case.
    const struct
    {
        const char *name;
        int message;
    } cases[] = {{"   ", 202}, {"", 202}, {"O'Brien's", 851}, {"The \"A\" team", groups::DoubleQuoteRefused},
                 {"NIGHT SHIFT", 203}, {"night shift", 203}, {"Day Shift", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(groups::CheckNewGroupName(emp(), QLatin1String(c.name)), c.message) << c.name;
    // Checking a name does not create it, so "Day Shift" passed above but is not stored.
    EXPECT_EQ(groups::GroupNames(emp()), QStringList{QStringLiteral("Night Shift")});
    EXPECT_EQ(emp().scalar(QStringLiteral("select AType from GrpNames")).toString(), QStringLiteral("AType"));
}

TEST_P(Groups, TwoHundredAndFiftyMembersAreAppliedInThreeBatchesThroughTheChangeLog)
{
    groups::CreateGroupName(*hst, log(), QStringLiteral("Big"));
    QStringList staff;
    for (int i = 1; i <= 250; ++i)
        staff << QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
    // The return value is the number of applies: 100 + 100 + 50 members make three. The staff
    // numbers have no employee behind them, which does not prevent their being stored.
    EXPECT_EQ(groups::AddMembers(*hst, log(), QStringLiteral("Big"), staff), 3);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Groups where GroupName = 'Big'")).toInt(), 250);
    // The dataset must be closed again after the last batch.
    EXPECT_FALSE(hst->qryGroups.active());
    // No members at all: nothing to apply.
    groups::CreateGroupName(*hst, log(), QStringLiteral("Empty"));
    EXPECT_EQ(groups::AddMembers(*hst, log(), QStringLiteral("Empty"), {}), 0);
}

// The rows and audit lines of a new group of 230 members (three applies), a removal and a
// second group, as the group writes made them when they applied every hundred rows through
// the history module's dataset.
TEST_P(Groups, AGroupWritesTheSameRowsAndLinesAsEver)
{
    // The lower-case e1 is deliberate: the group stores a staff number as it was given. With the
    // 227 numbers below, the group reaches 230 members.
    QStringList staff{QStringLiteral("E3"), QStringLiteral("e1"), QStringLiteral("E2")};
    for (int i = 1; i <= 227; ++i)
        staff << QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
    QStringList text;
    groups::CreateGroupName(*hst, log(), QStringLiteral("Crew"));
    text << QString::number(groups::AddMembers(*hst, log(), QStringLiteral("Crew"), staff));
    // "e2" must find the stored E2, and S100 leaves a gap in the middle of the numbered rows.
    groups::RemoveMembers(*hst, log(), QStringLiteral("Crew"), {QStringLiteral("e2"), QStringLiteral("S100")});
    group(QStringLiteral("Pair"), {QStringLiteral("E1"), QStringLiteral("S001")});
    for (const QVariantList &row : emp().select(QStringLiteral("select * from Groups order by GroupName, StaffNo")).rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("-") : v.toString().trimmed());
        text << cells.join(QLatin1Char('|'));
    }
    // Lines still waiting in the log have to be written out before the file is read.
    log().FlushLog();
    for (const QString &line : ReadAuditFile(log().LogFileName())) {
        QStringList cells = line.split(QLatin1Char(','));
        cells[1] = cells[2] = QStringLiteral("*"); // the moment of the write
        text << cells.join(QLatin1Char(','));
    }
    // Rows by group and staff number; lines in the order written, each member's naming the
    // dataset's columns (the names of the employee's master row empty on an added row).
    // The server spells the master's columns, which the dataset reads through a join, its own way.
    const bool server = GetParam() == QLatin1String("firebird");
    const QString forenames = server ? QStringLiteral("FORENAMES") : QStringLiteral("Forenames");
    const QString surname = server ? QStringLiteral("SURNAME") : QStringLiteral("Surname");
    // Builds the audit line of one added member. The group and staff number are filled in, and
    // both name columns are followed by empty values.
    const auto member = [&](const QString &group, const QString &staffNo) {
        return QStringLiteral("RI,*,*,ann,Default,dmEmpHst,qryGroups,GroupName,%1,StaffNo,%2,%3,,%4,").arg(group, staffNo, forenames, surname);
    };
    // The first entry is the count of applies for 230 members. Then come the stored rows, without
    // the removed E2 and S100.
    QStringList expected{QStringLiteral("3"), QStringLiteral("Crew|E3")};
    for (int i = 1; i <= 227; ++i)
        if (i != 100)
            expected << QStringLiteral("Crew|S%1").arg(i, 3, 10, QLatin1Char('0'));
    // e1 sorts after S227 because the order goes by character code, where lower-case letters
    // follow the capitals.
    expected << QStringLiteral("Crew|e1") << QStringLiteral("Pair|E1") << QStringLiteral("Pair|S001")
             << QStringLiteral("RI,*,*,ann,Default,dmEmpHst,qryGrpNames,GroupName,Crew,AType,AType");
    // Audit lines follow the order in which the staff were passed, E3 first, and include the two
    // members removed later, since adding them was logged as well.
    for (const QString &staffNo : staff)
        expected << member(QStringLiteral("Crew"), staffNo);
    // A removed row was read through the join, so its line carries the employee's names: Bob Brown
    // for E2, and empty values for S100, which has no master row. The log shows the stored
    // spelling E2, not the e2 that was asked for.
    expected << QStringLiteral("RD,*,*,ann,Default,dmEmpHst,qryGroups,GroupName,Crew,StaffNo,E2,%1,Bob,%2,Brown").arg(forenames, surname)
             << QStringLiteral("RD,*,*,ann,Default,dmEmpHst,qryGroups,GroupName,Crew,StaffNo,S100,%1,,%2,").arg(forenames, surname)
             << QStringLiteral("RI,*,*,ann,Default,dmEmpHst,qryGrpNames,GroupName,Pair,AType,AType")
             << member(QStringLiteral("Pair"), QStringLiteral("E1")) << member(QStringLiteral("Pair"), QStringLiteral("S001"));
    // Compared as one text, so a failure shows the differing lines in their surroundings.
    EXPECT_EQ(text.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

TEST_P(Groups, TheChosenGroupNarrowsTheListAndRemovingTheCurrentEmployeeDropsThem)
{
    group(QStringLiteral("Night \"Shift\""), {QStringLiteral("E1"), QStringLiteral("E3")}); // bound, so quotes do no harm
    group(QStringLiteral("Nobody"), {});
    // The result is the number of employees left in the list.
    EXPECT_EQ(groups::ApplyEmployeeGroup(*dm, QStringLiteral("Night \"Shift\""), QString()), 2);
    EXPECT_EQ(listed(), (QStringList{"E1", "E3"}));
    EXPECT_EQ(groups::ApplyEmployeeGroup(*dm, QStringLiteral("Nobody"), QString()), 0);
    EXPECT_EQ(groups::ApplyEmployeeGroup(*dm, QStringLiteral("Night \"Shift\""), QString()), 2);
    // CurrentGroup still names the group applied just before. The list is narrowed again
    // afterwards to pick up the removal.
    groups::RemoveMembers(*hst, log(), CurrentGroup, {QStringLiteral("e1")}); // staff numbers ignore case
    EXPECT_EQ(groups::ApplyEmployeeGroup(*dm, CurrentGroup, QString()), 1);
    EXPECT_EQ(listed(), QStringList{"E3"});
    // An empty group name lifts the restriction, so all three employees are back.
    EXPECT_EQ(groups::ApplyEmployeeGroup(*dm, QString(), QString()), 3);
}

TEST_P(Groups, AddOffersGroupsWithoutTheEmployeeAndRemoveThoseWithThem)
{
    group(QStringLiteral("A"), {QStringLiteral("E1")});
    group(QStringLiteral("B"), {});
    group(QStringLiteral("C"), {QStringLiteral("E1")});
    // True asks for groups the employee could be added to, false for those they could be removed
    // from. Only B lacks E1, and the lower-case e1 must find the same employee.
    EXPECT_EQ(groups::GroupsOffered(emp(), QStringLiteral("e1"), true), QStringList{"B"});
    EXPECT_EQ(groups::GroupsOffered(emp(), QStringLiteral("E1"), false), (QStringList{"A", "C"}));
    EXPECT_EQ(groups::GroupsOf(emp(), QStringLiteral("E1")), (QStringList{"A", "C"}));
    groups::AddMembers(*hst, log(), QStringLiteral("B"), {QStringLiteral("E1")});
    EXPECT_TRUE(groups::GroupsOffered(emp(), QStringLiteral("E1"), true).isEmpty());
    // Deleting also ignores case and takes the member rows along, so no membership of A is left
    // behind.
    groups::DeleteGroup(*hst, log(), QStringLiteral("a"));
    EXPECT_EQ(groups::GroupNames(emp()), (QStringList{"B", "C"}));
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Groups where GroupName = 'A'")).toInt(), 0);
}

TEST_P(Groups, TheFilterFindsEveryCaptionAndFiltersTheSelectionRows)
{
    // The site's dictionary offers the text fields of the employee table by their captions,
    // found in any case; the other tables' fields are not offered.
    const groups::FilterLookup lookup = groups::ReadFilterLookup(vezoza());
    QStringList fields;
    for (const auto &[caption, field] : lookup) {
        fields << field.toUpper();
        EXPECT_FALSE(groups::FieldNameForCaption(lookup, caption.toLower()).isEmpty()) << caption.toStdString();
    }
    for (const char *field : {"ATITLE", "DIVISION", "DEPARTMENT", "JOBTITLE", "ALOCATION", "COSTCODE"})
        EXPECT_TRUE(fields.contains(QLatin1String(field))) << field;
    EXPECT_FALSE(fields.contains(QStringLiteral("ACATEGORY")));
    EXPECT_EQ(groups::FieldNameForCaption(lookup, QStringLiteral("JOB TITLE")).toUpper(), QStringLiteral("JOBTITLE"));
    EXPECT_TRUE(groups::FieldNameForCaption(lookup, QStringLiteral("Category")).isEmpty()); // the absence table's
    EXPECT_EQ(groups::FilterValues(emp(), QStringLiteral("Master"), QStringLiteral("FORENAMES")).size(), 3);
    // A text that is no plain column name gives an empty list instead of becoming part of the
    // statement.
    EXPECT_TRUE(groups::FilterValues(emp(), QStringLiteral("Master"), QStringLiteral("Surname) from Master; --")).isEmpty());
    // A field left empty, stored empty or never set, offers one empty value; values differing
    // only in case are one value.
    emp().execute(QStringLiteral("update Master set Division = '' where StaffNo = 'E1'"));
    emp().execute(QStringLiteral("update Master set Department = 'Sales' where StaffNo = 'E1'"));
    emp().execute(QStringLiteral("update Master set Department = 'sales' where StaffNo = 'E2'"));
    // One employee has an empty text here and two have null, and all three fold into a single
    // empty value.
    EXPECT_EQ(groups::FilterValues(emp(), QStringLiteral("Master"), QStringLiteral("DIVISION")), QStringList{QString()});
    QStringList departments = groups::FilterValues(emp(), QStringLiteral("Master"), QStringLiteral("Department"));
    // Sorted first because the order of the values is not part of what is checked.
    departments.sort();
    EXPECT_EQ(departments, (QStringList{QString(), QStringLiteral("SALES")}));

    // The staff number is the second cell of a selection row; the first holds the mark checked at
    // the end.
    const auto staffOf = [](const QList<QStringList> &rows) {
        QStringList staff;
        for (const QStringList &row : rows)
            staff << row.value(1);
        return staff;
    };
    EmployeeFilterField = QStringLiteral("FORENAMES");
    EmployeeFilterValue = QStringLiteral("an");
    EmployeeFilterPartial = true;
    // Partial mode finds "an" in Dan and Anne but not in Bob. As a whole value it equals none of
    // the three names.
    EXPECT_EQ(staffOf(groups::SelectionRows(dm->qryEmpDts)), (QStringList{"E1", "E3"}));
    EmployeeFilterPartial = false;
    EXPECT_TRUE(groups::SelectionRows(dm->qryEmpDts).isEmpty());
    EmployeeFilterField = QStringLiteral("NoSuchField");
    // A filter on a field the dataset does not have is ignored, so every employee is offered.
    EXPECT_EQ(groups::SelectionRows(dm->qryEmpDts).size(), 3);
    // The list's group applies to the selection.
    group(QStringLiteral("Pair"), {QStringLiteral("E2"), QStringLiteral("E3")});
    groups::ApplyEmployeeGroup(*dm, QStringLiteral("Pair"), QString());
    // The unknown filter field is still set, so the group alone narrows these rows.
    EXPECT_EQ(staffOf(groups::SelectionRows(dm->qryEmpDts)), (QStringList{"E2", "E3"}));
    EXPECT_EQ(groups::SelectionRows(dm->qryEmpDts).first().first(), QStringLiteral("Y"));
}

// Runs each TEST_P of this fixture once per database kind; GetParam returns that kind, which the
// audit line test uses to choose the spelling of the name columns.
INSTANTIATE_TEST_SUITE_P(Drivers, Groups, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
