#include "Automation.h"
#include "Ivrosset.h"
#include "OutsideStandIns.h"
#include "UnityId.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

TEST(IvrossetMask, ValuesAgainstMasks)
{
    struct Case
    {
        const char *mask;
        const char *value;
        bool fits;
    };
    const Case cases[] = {
        {"000", "123", true},
        {"000", "12", false},            // a required digit missing
        {"000", "1234", false},          // too long
        {"000", "12a", false},
        {"999", "12", true},             // optional digits may be left out
        {"999", "1 3", true},            // or blank
        {"#99", "-12", true},
        {"LL-000", "AB-123", true},
        {"LL-000", "AB123", false},      // the literal is saved with the value
        {"LL-000;0;_", "AB123", true},   // unless the mask says it is not
        {"LL-000;0;_", "AB-123", false},
        {">LL<ll", "ABcd", true},
        {">LL<ll", "Abcd", false},       // upper case required
        {">LL<ll", "ABCd", false},       // lower case required
        {">L<>l", "Ab", true},
        {"!99/99/0000;1;_", "01/02/2026", true},
        {"!99/99/0000;1;_", "01-02-2026", false},
        {"!99/99/0000;1;_", "__/02/2026", true}, // the blank character on optional positions
        {"AAA", "a1B", true},
        {"AAA", "a-B", false},
        {"CCC", "a-B", true},
        {"\\L0", "L5", true},           // an escaped mask character is a literal
        {"\\L0", "A5", false},
        {"(999)_000", "(01) 555", true},
        {"0000", "", true},             // nothing entered: the mandatory check decides
        {"", "anything", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ValueFitsInputMask(QString::fromUtf8(c.value), QString::fromUtf8(c.mask)), c.fits)
            << "mask " << c.mask << " value " << c.value;
}

TEST(IvrossetMask, ThroughAutomationAsTheScreensCallIt)
{
    RegisterOutsideStandIns();
    AutomationHandle checker = automation::createOrGetActiveObject(QStringLiteral("Ivrosset.IvrossetApp"));
    checker->setProperty(QStringLiteral("FieldLabel"), QStringLiteral("PostCode"));
    checker->setProperty(QStringLiteral("FieldValue"), QStringLiteral("AB-12"));
    checker->setProperty(QStringLiteral("FieldMask"), QStringLiteral(">LL-000;1;_"));
    EXPECT_FALSE(checker->call(QStringLiteral("Result")).toBool());
    EXPECT_EQ(checker->call(QStringLiteral("ErrorMessage")).toString(),
              QStringLiteral("PostCode: \"AB-12\" does not fit the input mask \">LL-000\"."));
    checker->setProperty(QStringLiteral("FieldValue"), QStringLiteral("AB-123"));
    EXPECT_TRUE(checker->call(QStringLiteral("Result")).toBool());
    EXPECT_EQ(checker->call(QStringLiteral("ErrorMessage")).toString(), QString());
    EXPECT_THROW(checker->setProperty(QStringLiteral("NoSuchThing"), 1), AutomationError);
}

} } // namespace KESTRUM_UNITY_ID
