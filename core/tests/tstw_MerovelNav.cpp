#include "UnityId.h"
#include "forms/MerovelNav.h"

#include "forms/NavImages.h"
#include "forms/zqSetStatesUi.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QLayout>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

class MerovelNav : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillLargeImageList(images);
        nav.setImageList(&images);
        nav.addGroup(QStringLiteral("olbbtnPersonnel"), QStringLiteral("Personnel"), 550, QStringLiteral("olbbtnlstEmployee"));
        nav.addGroup(QStringLiteral("olbbthEmployment"), QStringLiteral("Employment"), 551, QStringLiteral("olbbtnlstHistory"));
        nav.addGroup(QStringLiteral("olbbtnCompany"), QStringLiteral("Company"), 554, QStringLiteral("olbbtnlstCompany"));
        nav.resize(124, 500);
        nav.show();
    }

    TImageList images{QStringLiteral("LargeImageList"), QSize(32, 32)};
    TMerovelNav nav;
};

TEST_F(MerovelNav, OneOpenGroupShowsItsItems)
{
    EXPECT_EQ(nav.groupCount(), 3);
    EXPECT_EQ(nav.openGroupIndex(), 0);
    EXPECT_TRUE(nav.groupList(0)->isVisible());
    EXPECT_FALSE(nav.groupList(1)->isVisible());
    EXPECT_EQ(nav.groupOfList(QStringLiteral("olbbtnlstCompany")), 2);
    EXPECT_EQ(nav.groupButton(2)->property("Tag").toInt(), 554);

    int clicked = -1;
    QObject::connect(&nav, &TMerovelNav::groupClicked, [&clicked](int g) { clicked = g; });
    QTest::mouseClick(nav.groupButton(2), Qt::LeftButton);
    EXPECT_EQ(clicked, 2);
    EXPECT_EQ(nav.openGroupIndex(), 2);
    EXPECT_TRUE(nav.groupList(2)->isVisible());
    EXPECT_FALSE(nav.groupList(0)->isVisible());

    // A hidden group cannot be open; hiding the open one opens the first.
    nav.setGroupVisible(2, false);
    EXPECT_EQ(nav.openGroupIndex(), 0);
    EXPECT_FALSE(nav.groupButton(2)->isVisible());
    nav.openGroup(2);
    EXPECT_EQ(nav.openGroupIndex(), 0);

    nav.removeGroup(1);
    EXPECT_EQ(nav.groupCount(), 2);
    EXPECT_EQ(nav.groupOfList(QStringLiteral("olbbtnlstCompany")), 1);
}

TEST_F(MerovelNav, ItemsCarryTagImageAndCommand)
{
    TNavItemList *list = nav.groupList(0);
    QList<QPair<QString, int>> runs;
    const NavigationCommand record = [&runs](TNavItemList *owner, int index) {
        runs.append({owner->navigationItemText(index), index});
    };
    list->addNavigationItem(QStringLiteral("Bank Details"), 0, 560, record);
    list->addNavigationItem(QStringLiteral("Skills"), 18, 650, record);
    EXPECT_EQ(list->navigationItemCount(), 2);
    EXPECT_EQ(list->navigationItemTag(1), 650);
    EXPECT_EQ(list->navigationItemImageIndex(1), 18);
    EXPECT_FALSE(list->view()->item(0)->icon().isNull());

    // A click on an item runs its command with its list and index.
    const QRect rect = list->view()->visualItemRect(list->view()->item(1));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first(), (QPair<QString, int>{QStringLiteral("Skills"), 1}));

    list->setNavigationItemText(1, QStringLiteral("Scileanna"));
    EXPECT_EQ(list->navigationItemText(1), QStringLiteral("Scileanna"));
    list->clearItems();
    EXPECT_EQ(list->navigationItemCount(), 0);
    EXPECT_FALSE(list->itemCommand(0));
}

// An item is as tall as its icon and its caption wrapped to the list's width in the list's
// font, after any change of the caption, the width or the font (each measured afresh here).
TEST_F(MerovelNav, ItemHeightsFollowCaptionWidthAndFont)
{
    TNavItemList *list = nav.groupList(0);
    list->addNavigationItem(QStringLiteral("Skills"), 0, 650, {});
    list->addNavigationItem(QStringLiteral("Skills"), 0, 651, {});
    QListWidget *view = list->view();
    const QString longCaption = QStringLiteral("Professional Memberships and Other Bodies");
    const auto expected = [view](const QString &text) {
        const int width = qMax(view->viewport()->width(), 80);
        return 6 + 32 + 3 + view->fontMetrics().boundingRect(QRect(0, 0, width - 10, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text).height() + 8;
    };
    const auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        view->doItemsLayout();
        for (int i = 0; i < view->count(); ++i)
            EXPECT_EQ(view->visualItemRect(view->item(i)).height(), expected(view->item(i)->text())) << i;
    };
    check("short captions");
    const int shortHeight = view->visualItemRect(view->item(0)).height();
    list->setNavigationItemText(0, longCaption);
    check("a long caption");
    EXPECT_GT(view->visualItemRect(view->item(0)).height(), shortHeight);
    const int wrappedHeight = view->visualItemRect(view->item(0)).height();
    nav.resize(400, 500);
    QCoreApplication::sendPostedEvents();
    check("a wider list");
    EXPECT_LT(view->visualItemRect(view->item(0)).height(), wrappedHeight);
    QFont larger = view->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    view->setFont(larger);
    check("a larger font");
    list->setNavigationItemText(0, QStringLiteral("Skills"));
    check("the short caption again");
    EXPECT_EQ(view->visualItemRect(view->item(0)).height(), view->visualItemRect(view->item(1)).height());
}

TEST_F(MerovelNav, RightsGreyDeniedItems)
{
    TNavItemList *list = nav.groupList(0);
    list->addNavigationItem(QStringLiteral("Bank Details"), 0, 560, {});
    list->addNavigationItem(QStringLiteral("Employee Details"), 6, 590, {});
    list->addNavigationItem(QStringLiteral("No rights"), 8, 0, {});
    TzqSetStates rights;
    rights.SetCurrentState(2); // no catalogue rows: every tagged control is denied
    ApplyStatesTo(rights, &nav);
    EXPECT_EQ(list->navigationItemImageIndex(0), 1);
    EXPECT_EQ(list->navigationItemImageIndex(1), 7);
    EXPECT_EQ(list->navigationItemImageIndex(2), 8); // Tag 0 is never touched
    EXPECT_EQ(list->view()->item(0)->foreground().color(), QColor(Qt::gray));
    EXPECT_FALSE(nav.groupButton(0)->isEnabled());
    // The greyed image is the paler copy of the normal one.
    const QImage normal = images.image(0).toImage();
    const QImage greyed = images.image(1).toImage();
    const QPoint centre(16, 4);
    EXPECT_LT(qAlpha(greyed.pixel(centre)), qAlpha(normal.pixel(centre)) + 1);
    EXPECT_EQ(qRed(greyed.pixel(centre)), qGreen(greyed.pixel(centre)));
}

// The open group's list takes the room between its button and the next; with no group open
// the buttons stand together at the top.
TEST_F(MerovelNav, TheOpenListFillsTheRoomBelowItsButton)
{
    nav.openGroup(1);
    nav.layout()->activate();
    const QRect list = nav.groupList(1)->geometry();
    EXPECT_EQ(nav.groupButton(0)->geometry().top(), 0);
    EXPECT_EQ(list.top(), nav.groupButton(1)->geometry().bottom() + 2);
    EXPECT_EQ(nav.groupButton(2)->geometry().top(), list.bottom() + 2);
    EXPECT_EQ(nav.groupButton(2)->geometry().bottom(), nav.height() - 1);
    EXPECT_EQ(nav.groupList(1)->view()->geometry(), QRect(QPoint(0, 0), list.size()));

    nav.openGroup(0);
    nav.setGroupVisible(0, false); // the open group hidden: none is open
    nav.layout()->activate();
    EXPECT_FALSE(nav.groupList(0)->isVisible());
    EXPECT_FALSE(nav.groupList(1)->isVisible());
    EXPECT_EQ(nav.groupButton(1)->geometry().top(), 0);
    EXPECT_EQ(nav.groupButton(2)->geometry().top(), nav.groupButton(1)->geometry().bottom() + 2);
    EXPECT_LT(nav.groupButton(2)->geometry().bottom(), nav.height() / 2);
}

// A closed group makes no list view, and so no rows and no pictures, until it is opened; until
// then its items are all there for the code that asks for them (rights, texts, commands), and
// the view it makes shows them as they are then.
TEST_F(MerovelNav, AClosedGroupMakesItsViewWhenFirstOpened)
{
    TImageList counted(QStringLiteral("LargeImageList"), QSize(32, 32));
    int made = 0;
    for (int i = 0; i < 4; ++i) {
        counted.setSource(i, [&made] {
            ++made;
            QPixmap blue(32, 32);
            blue.fill(Qt::blue);
            return blue;
        });
    }
    nav.setImageList(&counted);
    TNavItemList *list = nav.groupList(1);
    int runs = 0;
    list->addNavigationItem(QStringLiteral("Accident"), 0, 660, [&runs](TNavItemList *, int) { ++runs; });
    list->addNavigationItem(QStringLiteral("Appraisal"), 2, 670, {});
    list->insertNavigationItem(0, QStringLiteral("First"), 2, 0, {});
    TzqSetStates rights;
    rights.SetCurrentState(2); // every tagged item denied
    ApplyStatesTo(rights, &nav);
    list->setNavigationItemText(1, QStringLiteral("Unfall"));
    list->clickItem(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(nav.findChildren<QListWidget *>().size(), 1) << "the open group's view alone";
    EXPECT_EQ(made, 0);
    EXPECT_EQ(list->navigationItemCount(), 3);
    EXPECT_EQ(list->navigationItemText(1), QStringLiteral("Unfall"));
    EXPECT_EQ(list->navigationItemImageIndex(0), 2); // Tag 0 is never touched
    EXPECT_EQ(list->navigationItemImageIndex(1), 1);
    EXPECT_EQ(list->navigationItemImageIndex(2), 3);

    // The widget's own test, without a catalogue: in the program a group button has a row
    // usable in every state, so the user opens a group whose items are all denied; enabled here
    // as that row enables it.
    nav.groupButton(1)->setEnabled(true);
    QTest::mouseClick(nav.groupButton(1), Qt::LeftButton);
    ASSERT_EQ(nav.openGroupIndex(), 1);
    ASSERT_TRUE(list->isVisible());
    QListWidget *view = list->view();
    ASSERT_EQ(view->count(), 3);
    EXPECT_TRUE(view->isVisible());
    const QList<QPair<QString, QColor>> rows = {{QStringLiteral("First"), QColor(Qt::black)},
                                                {QStringLiteral("Unfall"), QColor(Qt::gray)},
                                                {QStringLiteral("Appraisal"), QColor(Qt::gray)}};
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(view->item(i)->text(), rows.at(i).first) << i;
        EXPECT_EQ(view->item(i)->foreground().color(), rows.at(i).second) << i;
        EXPECT_FALSE(view->item(i)->icon().isNull()) << i;
    }
    EXPECT_GT(made, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(1)).center());
    EXPECT_EQ(runs, 2);
    // Later changes reach the rows.
    list->setNavigationItemImageIndex(1, 0);
    EXPECT_EQ(view->item(1)->foreground().color(), QColor(Qt::black));
    list->insertNavigationItem(1, QStringLiteral("Second"), 2, 0, {});
    list->setNavigationItemText(3, QStringLiteral("Last"));
    ASSERT_EQ(view->count(), 4);
    EXPECT_EQ(view->item(1)->text(), QStringLiteral("Second"));
    EXPECT_EQ(view->item(3)->text(), QStringLiteral("Last"));
    list->clearItems();
    EXPECT_EQ(view->count(), 0);
    EXPECT_EQ(list->navigationItemCount(), 0);
}

// A list is white with black text and its scroll bars keep the window's colours: it draws
// as the same list in the window's colours draws under the style sheet "QListWidget {
// background: white; color: black; }", enabled and disabled.
TEST_F(MerovelNav, ListsDrawWhiteWithBlackTextAndPlainScrollBars)
{
    TNavItemList *list = nav.groupList(0);
    // The same list with the window's colours throughout and the style sheet.
    auto sheeted = std::make_unique<TNavItemList>(QStringLiteral("sheeted"));
    sheeted->setPalette(QPalette());
    sheeted->view();
    for (QWidget *part : sheeted->findChildren<QWidget *>())
        part->setPalette(QPalette());
    sheeted->setStyleSheet(QStringLiteral("QListWidget { background: white; color: black; }"));
    for (TNavItemList *each : {list, sheeted.get()}) {
        each->setImageList(&images);
        for (int i = 0; i < 8; ++i)
            each->addNavigationItem(QStringLiteral("Item %1 of the list").arg(i), i % 3 ? 2 * i : 2 * i + 1, 560 + i, {});
    }
    sheeted->resize(list->size());
    sheeted->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheeted.get()));
    ASSERT_TRUE(list->view()->verticalScrollBar()->isVisible());
    for (const bool enabled : {true, false}) {
        list->setEnabled(enabled);
        sheeted->setEnabled(enabled);
        const auto drawn = [](QWidget *widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        EXPECT_EQ(drawn(list), drawn(sheeted.get())) << enabled;
    }
}

TEST(NavImages, ImageListsGrowToTheIndexesTheyAreGiven)
{
    TImageList tools(QStringLiteral("imgToolbar"), QSize(16, 16));
    FillToolbarImageList(tools);
    for (int index : {0, 1, 2, 3, 4, 19, 22, 23, 24, 29, 30, 31, 34, 35, 37, 41, 42, 45, 46, 47, 48, 52, 500}) {
        EXPECT_FALSE(tools.image(index).isNull()) << index;
        EXPECT_EQ(tools.image(index).size(), QSize(16, 16)) << index;
    }
    EXPECT_TRUE(tools.image(5).isNull());
    EXPECT_TRUE(tools.image(501).isNull());
    EXPECT_EQ(tools.Count(), 501);
}

// The tool-bar images, made from the compiled-in alpha of their glyphs, are the pictures of
// icons/tool tinted: pixel for pixel what tinting the decoded picture gives.
TEST(NavImages, ToolBarImagesAreTheirPicturesTinted)
{
    TImageList tools(QStringLiteral("imgToolbar"), QSize(16, 16));
    FillToolbarImageList(tools);
    for (int index : {0, 1, 2, 3, 4, 19, 22, 23, 24, 29, 30, 31, 34, 35, 37, 41, 42, 45, 46, 47, 48, 51, 52, 500}) {
        QImage expected = ReadPngResource(ToolbarImageResource(index)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(expected.isNull()) << index;
        {
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(expected.rect(), QColor(0x2e, 0x34, 0x36));
        }
        EXPECT_EQ(tools.image(index).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected) << index;
    }
}

// An icon of an image that is made at its first use makes the image only when it is drawn or
// measured, once, and shows what an icon of the made image shows.
TEST(NavImages, AnIconMakesItsImageWhenFirstUsed)
{
    TImageList list(QStringLiteral("LargeImageList"), QSize(32, 32));
    int made = 0;
    list.setSource(0, [&made] {
        ++made;
        QPixmap red(64, 64);
        red.fill(Qt::red);
        return red;
    });
    list.setSource(1, [] { return QPixmap(); });
    const QIcon icon = list.icon(0);
    const QIcon copy = icon; // a list item keeps a copy
    EXPECT_EQ(made, 0);
    EXPECT_EQ(copy.actualSize(QSize(64, 64)), QSize(32, 32));
    const QImage shown = icon.pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(shown.size(), QSize(32, 32));
    EXPECT_EQ(QColor(shown.pixel(16, 16)), QColor(Qt::red));
    EXPECT_FALSE(list.icon(0).isNull());
    EXPECT_EQ(made, 1);
    // An image that comes out empty gives an empty icon, as a missing image does.
    EXPECT_TRUE(list.icon(1).isNull());
    EXPECT_TRUE(list.icon(7).isNull());
}

} } // namespace KESTRUM_UNITY_ID
