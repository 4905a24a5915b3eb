// Record screens opened from the main window over Employee Details on a new site: the screen
// opens maximised and in front, and closing it brings Employee Details back to the front,
// maximised as it was.
#include "UnityId.h"

#include "RecordRoad.h"

#include "DbTestEnv.h"
#include "forms/fEmpRecPages.h"

#include <QMdiSubWindow>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class ScreenOpeningRoad : public WalkRoad
{
};

QMdiSubWindow *frameOf(const QWidget *screen)
{
    return screen ? qobject_cast<QMdiSubWindow *>(screen->parentWidget()) : nullptr;
}

TEST_P(ScreenOpeningRoad, ARecordScreenOpensInFrontOfEmployeeDetailsWhichComesBackMaximised)
{
    const struct
    {
        int tag;
        const char *name;
    } screens[] = {{560, "frmEmpBnk"}, {580, "frmEmpEct"}, {650, "frmEmpSkl"}};
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *details = addFirstEmployee(form);
        ASSERT_NE(details, nullptr);
        expectNoBox("employee");
        QMdiSubWindow *detailsFrame = frameOf(details);
        ASSERT_NE(detailsFrame, nullptr);
        ASSERT_TRUE(detailsFrame->isMaximized());
        for (const auto &s : screens) {
            SCOPED_TRACE(s.name);
            auto *page = runScreen<TfrmEmpRecPage>(form, s.tag, QLatin1String(s.name));
            ASSERT_NE(page, nullptr);
            expectNoBox(s.name);
            QMdiSubWindow *pageFrame = frameOf(page);
            ASSERT_NE(pageFrame, nullptr);
            EXPECT_TRUE(pageFrame->isMaximized());
            EXPECT_EQ(form.MDIArea()->activeSubWindow(), pageFrame);
            EXPECT_TRUE(detailsFrame->isVisible());
            pageFrame->close();
            QApplication::processEvents();
            EXPECT_EQ(openScreen(form, QLatin1String(s.name)), nullptr);
            EXPECT_EQ(form.MDIArea()->activeSubWindow(), detailsFrame);
            EXPECT_TRUE(detailsFrame->isMaximized());
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScreenOpeningRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
