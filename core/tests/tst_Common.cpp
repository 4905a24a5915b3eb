/*
 * Pins the starting values other code may rely on: empty, zero, false.
 */
#include "Common.h"

#include <gtest/gtest.h>

TEST(Common, ProgramWideVariablesStartEmpty)
{
    EXPECT_TRUE(LanguageCode.isEmpty());
    EXPECT_EQ(CurrentLogin, 0);
    EXPECT_FALSE(PickListsLocked);
    EXPECT_FALSE(EmbeddedStart);
}
