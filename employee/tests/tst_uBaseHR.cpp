/*
 * Checks the rules behind the record screens that need no database: rights text to attachment
 * buttons, screen name to lock ids, and dataset names and language codes to keys and columns. Each
 * function is called with plain values and its result compared, so the tests share no state and
 * can run in any order.
 */
#include "UnityId.h"
#include "uBaseHR.h"

#include "DbTestEnv.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

TEST(BaseHRRules, AttachmentButtonsFollowTheRightsOnFiles)
{
    // Empty rights count as full rights. Data Entry loses one button of the six, while UPDATE ONLY
    // keeps three.
    const struct
    {
        const char *rights;
        AttachmentButtonRights shown;
    } cases[] = {
        {"", {true, true, true, true, true, true}},
        {"FULL", {true, true, true, true, true, true}},
        {"read only", {false, false, false, false, false, false}},
        {"NONE", {false, false, false, false, false, false}},
        {"Data Entry", {true, true, false, true, true, true}},
        {"UPDATE ONLY", {false, false, false, true, true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights);
        const AttachmentButtonRights r = AttachmentRightsFor(QString::fromLatin1(c.rights));
        EXPECT_EQ(r.add, c.shown.add);
        EXPECT_EQ(r.scan, c.shown.scan);
        EXPECT_EQ(r.remove, c.shown.remove);
        EXPECT_EQ(r.open, c.shown.open);
        EXPECT_EQ(r.email, c.shown.email);
        EXPECT_EQ(r.edit, c.shown.edit);
    }
}

TEST(BaseHRRules, TheDetailsScreenLocksForEveryScreenAndFindsEveryLock)
{
    const EmployeeScreenLockIds details = EmployeeScreenLocks(QStringLiteral("frmEmpDts"));
    // The details screen takes the lock id -ALL- and an empty test id, where a record screen uses
    // its own name for both.
    EXPECT_EQ(details.lockId, QStringLiteral("-ALL-"));
    EXPECT_TRUE(details.lockTestId.isEmpty());
    const EmployeeScreenLockIds record = EmployeeScreenLocks(QStringLiteral("frmEmpBnf"));
    EXPECT_EQ(record.lockId, QStringLiteral("frmEmpBnf"));
    EXPECT_EQ(record.lockTestId, QStringLiteral("frmEmpBnf"));
}

TEST(BaseHRRules, KeysCaptionColumnsAndStates)
{
    EXPECT_EQ(ChangeEmailKey(QStringLiteral("qryEmpBnf"), true), QStringLiteral("qryEmpBnf.Insert"));
    EXPECT_EQ(ChangeEmailKey(QStringLiteral("qryEmpBnf"), false), QStringLiteral("qryEmpBnf.Edit"));
    // The delete suffix is in lower case, unlike Insert and Edit, and the comparison is
    // case-sensitive.
    EXPECT_EQ(DeleteEmailKey(QStringLiteral("qryEmpBnf")), QStringLiteral("qryEmpBnf.delete"));
    EXPECT_EQ(DictionaryCaptionColumn(QStringLiteral("EN")), QStringLiteral("caption"));
    EXPECT_EQ(DictionaryCaptionColumn(QStringLiteral("ga")), QStringLiteral("captionGA"));
    // A code that is not a language code never reaches the statement.
    EXPECT_EQ(DictionaryCaptionColumn(QStringLiteral("GA, x")), QStringLiteral("caption"));
    EXPECT_EQ(BrowseRightsState(true), 1);
    EXPECT_EQ(BrowseRightsState(false), 4);
}

} } // namespace KESTRUM_UNITY_ID
