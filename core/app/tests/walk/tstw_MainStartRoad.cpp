// The main window's own start steps as the running program takes them, on a new site of each
// driver: the start's empty navigation items.
#include "UnityId.h"
#include "WalkRoad.h"

#include "DbTestEnv.h"
#include "IniFile.h"
#include "forms/MerovelNav.h"
#include "forms/fMainForm.h"
#include "uMessages.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

using MainStartRoad = WalkRoad;

// The item counts of the navigation groups at the moment the window's start completion begins
// (its load timer fires), with each group's visibility then.
class NavigationAtCompletion : public QObject
{
public:
    QList<int> counts;
    QList<bool> visible;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && counts.isEmpty() && watched->objectName() == QLatin1String("timLoad")) {
            if (auto *form = qobject_cast<TfrmMainForm *>(watched->parent())) {
                TMerovelNav *nav = form->NavigationBar();
                for (int g = 0; g < nav->groupCount(); ++g) {
                    counts << nav->groupList(g)->navigationItemCount();
                    visible << nav->isGroupVisible(g);
                }
            }
        }
        return false;
    }
};

// The start completion ends each visible navigation group with one empty item (no text, no
// image); a hidden group gets none.
TEST_P(MainStartRoad, TheStartGivesEachVisibleGroupOneEmptyItemMore)
{
    NavigationAtCompletion before;
    qApp->installEventFilter(&before);
    run([&](TfrmMainForm &form) {
        qApp->removeEventFilter(&before);
        TMerovelNav *nav = form.NavigationBar();
        ASSERT_EQ(before.counts.size(), nav->groupCount());
        int visibleGroups = 0;
        for (int g = 0; g < nav->groupCount(); ++g) {
            SCOPED_TRACE(g);
            TNavItemList *list = nav->groupList(g);
            EXPECT_EQ(nav->isGroupVisible(g), before.visible.at(g));
            if (!nav->isGroupVisible(g)) {
                EXPECT_EQ(list->navigationItemCount(), before.counts.at(g));
                continue;
            }
            ++visibleGroups;
            ASSERT_EQ(list->navigationItemCount(), before.counts.at(g) + 1);
            EXPECT_EQ(list->navigationItemImageIndex(before.counts.at(g)), -1);
            EXPECT_EQ(list->navigationItemText(before.counts.at(g)), QString());
        }
        EXPECT_GT(visibleGroups, 0);
        EXPECT_FALSE(nav->isGroupVisible(5));
    });
    qApp->removeEventFilter(&before);
}

// Paint events a widget of one name receives.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QString name) : m_name(std::move(name)) {}
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == m_name)
            ++paints;
        return false;
    }

private:
    QString m_name;
};

// The window is drawn once with the screen its start opened: the page control of Employee
// Details, whose settling layouts would otherwise have it painted whole a second time, is
// painted once by the end of the start and not again while the window waits.
// The window opens at the size of its screen: a server site's machine, set up from the command
// line without a screen, gets it at its first start as an embedded site's first start writes it.
TEST_P(MainStartRoad, TheStartDrawsEmployeeDetailsOnce)
{
    const auto windowSize = [] {
        const IniFile reraru(QStringLiteral("Reraru.Ini"));
        return QSize(reraru.readInteger(QStringLiteral("Resolution"), QStringLiteral("Width"), 0),
                     reraru.readInteger(QStringLiteral("Resolution"), QStringLiteral("Height"), 0));
    };
    if (GetParam() == QLatin1String("firebird")) {
        EXPECT_EQ(windowSize(), QSize(0, 0)) << "the server site's set-up had no screen";
    }
    PaintCount pages(QStringLiteral("pgcDetails"));
    qApp->installEventFilter(&pages);
    run([&](TfrmMainForm &form) {
        ASSERT_NE(form.findChild<QWidget *>(QStringLiteral("pgcDetails")), nullptr);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(pages.paints, 1);
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        EXPECT_EQ(windowSize(), available);
        // As large as the screen leaves room for (the window's frame aside).
        EXPECT_GE(form.width(), available.width() - 16);
        EXPECT_GE(form.height(), available.height() - 60);
    });
    qApp->removeEventFilter(&pages);
}

// A company screen's record count in the status bar: cut short in the smallest window, its whole
// text in the panel's hint; read whole in a window wide enough for it.
TEST_P(MainStartRoad, TheRecordCountPanelShowsItsWholeText)
{
    run([&](TfrmMainForm &form) {
        TfrmCmpHSch *f = addStandardHolidayScheme(form);
        ASSERT_NE(f, nullptr);
        auto *panel = form.statusBar()->findChild<QLabel *>(QStringLiteral("pnlSubCount"));
        ASSERT_NE(panel, nullptr);
        const QString text = form.PanelText(QStringLiteral("pnlSubCount"));
        EXPECT_TRUE(text.startsWith(MessageText(2))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" : 1"))) << text.toStdString();
        const auto shownWhole = [&] {
            QApplication::processEvents();
            return panel->contentsRect().width() - 2 * panel->margin() >= panel->fontMetrics().horizontalAdvance(text);
        };
        form.resize(form.minimumSize());
        EXPECT_TRUE(panel->toolTip().endsWith(text)) << panel->toolTip().toStdString();
        // Room for every panel at its own width, with the bar's spacing and size grip.
        int wide = 60;
        for (const QLabel *p : form.statusBar()->findChildren<QLabel *>())
            wide += p->sizeHint().width();
        form.resize(std::max(wide, form.minimumWidth()), form.height());
        EXPECT_TRUE(shownWhole()) << panel->width() << " px for " << text.toStdString();
        f->parentWidget()->close();
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, MainStartRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
