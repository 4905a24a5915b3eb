#include "UnityId.h"
#include "forms/fMins.h"

#include "ScriptedDialogService.h"
#include "UserInput.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// "Late Points" as a user fills it: the minutes and points typed into its boxes, then OK. A
// refused field is put back to 1 under its box and the dialog stays open; the minutes are
// checked first, and not at all when they are fixed (the "Greater than" row).
TEST(LatePointsDialog, RefusesMinutesAndPointsAsTheUserTypesThem)
{
    const struct {
        const char *minutes; // null: fixed at "0", as shown for the "Greater than" row
        const char *points;
        const char *message; // null: closes with OK
        const char *minutesAfter;
        const char *pointsAfter;
    } cases[] = {
        {"0", "2", "Mins must be above 0", "1", "2"},
        {"-5", "2", "Mins must be above 0", "1", "2"},
        {"2.5", "2", "Mins must be above 0", "1", "2"}, // whole minutes only
        {"ten", "2", "Mins must be above 0", "1", "2"},
        {"", "2", "Mins must be above 0", "1", "2"},
        {"0", "many", "Mins must be above 0", "1", "many"}, // the minutes first
        {"15", "many", "Points must be valid number.", "15", "1"},
        {"15", "", "Points must be valid number.", "15", "1"},
        {"15", "inf", "Points must be valid number.", "15", "1"},
        {"15", "2.5", nullptr, "15", "2.5"},
        {"15", "-1", nullptr, "15", "-1"},
        {nullptr, "3", nullptr, "0", "3"},
        {nullptr, "x", "Points must be valid number.", "0", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.minutes ? c.minutes : "(fixed)") << " / " << c.points);
        ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
        TfrmMins mins;
        EXPECT_EQ(mins.windowTitle(), QStringLiteral("Late Points"));
        EXPECT_EQ(mins.edtMins->text(), QStringLiteral("1"));
        EXPECT_EQ(mins.edtPoints->text(), QStringLiteral("0"));
        if (!c.minutes) {
            mins.edtMins->setText(QStringLiteral("0"));
            mins.setMinutesReadOnly(true);
        }
        mins.show();
        if (c.minutes)
            testsupport::typeAndLeave(mins.edtMins, QLatin1String(c.minutes));
        testsupport::typeAndLeave(mins.edtPoints, QLatin1String(c.points));
        testsupport::click(mins.cmdOK);
        if (c.message) {
            EXPECT_TRUE(mins.isVisible());
            ASSERT_EQ(dialogs.boxes().size(), 1);
            EXPECT_EQ(dialogs.boxes()[0].text, QLatin1String(c.message));
            EXPECT_EQ(dialogs.boxes()[0].caption, QStringLiteral("Kestrum"));
        } else {
            EXPECT_FALSE(mins.isVisible());
            EXPECT_EQ(mins.result(), int(QDialog::Accepted));
            EXPECT_TRUE(dialogs.boxes().isEmpty());
        }
        EXPECT_EQ(mins.edtMins->text(), QLatin1String(c.minutesAfter));
        EXPECT_EQ(mins.edtPoints->text(), QLatin1String(c.pointsAfter));
    }
}

} } // namespace KESTRUM_UNITY_ID
