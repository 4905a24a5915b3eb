#include "UnityId.h"
#include "DialogButtons.h"
#include "WidgetFactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QProxyStyle>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>

#include <functional>
#include <memory>
#include <QTest>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// What a user sees of a made widget: its name, its caption or value, and its state.
TEST(WidgetFactory, EachWidgetGetsItsNameCaptionAndState)
{
    QDialog dialog;
    struct Case
    {
        const char *name;
        QWidget *widget;
        QString shown; // caption, text or value
        bool readOnly;
    };
    QSpinBox *spin = widgets::spinBox(&dialog, "spPort", 0, 65535, 25);
    QCheckBox *ticked = widgets::checkBox(&dialog, "cbxPay", QStringLiteral("Show &Pay"), true);
    QCheckBox *plain = widgets::checkBox(&dialog, "cbxTLS", QStringLiteral("Use TLS"));
    QLineEdit *edit = widgets::lineEdit(&dialog, "edtCost", QStringLiteral("10.5"));
    QLineEdit *shown = widgets::readOnlyEdit(&dialog, "edtRule");
    QLabel *label = widgets::label(&dialog, "lblHint", QStringLiteral("Hint"));
    QToolButton *tool = widgets::toolButton(&dialog, "cmdBrowse", QStringLiteral("..."));
    auto *radio = widgets::make<QRadioButton>(&dialog, "rbYes", QStringLiteral("&Yes"));
    const QList<Case> cases{
        {"spPort", spin, QStringLiteral("25"), false},
        {"cbxPay", ticked, QStringLiteral("Show &Pay"), false},
        {"cbxTLS", plain, QStringLiteral("Use TLS"), false},
        {"edtCost", edit, QStringLiteral("10.5"), false},
        {"edtRule", shown, QString(), true},
        {"lblHint", label, QStringLiteral("Hint"), false},
        {"cmdBrowse", tool, QStringLiteral("..."), false},
        {"rbYes", radio, QStringLiteral("&Yes"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.widget->parentWidget(), &dialog);
        EXPECT_EQ(dialog.findChild<QWidget *>(QLatin1String(c.name)), c.widget);
        QString text;
        if (auto *s = qobject_cast<QSpinBox *>(c.widget))
            text = QString::number(s->value());
        else if (auto *b = qobject_cast<QAbstractButton *>(c.widget))
            text = b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(c.widget))
            text = e->text();
        else if (auto *l = qobject_cast<QLabel *>(c.widget))
            text = l->text();
        EXPECT_EQ(text, c.shown);
        if (auto *e = qobject_cast<QLineEdit *>(c.widget)) {
            EXPECT_EQ(e->isReadOnly(), c.readOnly);
        }
    }
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 65535);
    EXPECT_TRUE(ticked->isChecked());
    EXPECT_FALSE(plain->isChecked());
    // Without a name the widget keeps none.
    EXPECT_TRUE(widgets::make<QLabel>(&dialog, nullptr)->objectName().isEmpty());
}

// A standard icon is read when drawn: it is present before, and draws as the style's own.
TEST(WidgetFactory, StandardIconsDrawAsTheStylesOwn)
{
    QDialog dialog;
    for (const QStyle::StandardPixmap which : {QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon, QStyle::SP_ArrowForward}) {
        const QIcon icon = widgets::standardIcon(&dialog, which);
        EXPECT_FALSE(icon.isNull()) << which;
        const QIcon own = dialog.style()->standardIcon(which);
        for (const int size : {16, 24, 32}) {
            const QImage drawn = icon.pixmap(size, size).toImage();
            EXPECT_FALSE(drawn.isNull()) << which << " " << size;
            EXPECT_EQ(drawn, own.pixmap(size, size).toImage()) << which << " " << size;
        }
        EXPECT_EQ(icon.availableSizes(), own.availableSizes()) << which;
    }
}

// The programs' style gives the icons of the style the application would have made, for the
// icons Qt's widgets take as they are made too (tool bar and menu bar extension, sub-window menu).
TEST(WidgetFactory, LazyStandardIconsAreTheApplicationStylesOwn)
{
    const QString styleName = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(styleName)); });
    widgets::UseLazyStandardIcons();
    const auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->baseStyle()->name(), styleName);
    const std::unique_ptr<QStyle> own(QStyleFactory::create(styleName));
    ASSERT_TRUE(own);
    QStyleOption option;
    option.direction = QGuiApplication::layoutDirection();
    for (const QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
                                              QStyle::SP_TitleBarMenuButton, QStyle::SP_TitleBarCloseButton,
                                              QStyle::SP_ArrowForward, QStyle::SP_FileDialogInfoView}) {
        for (const QStyleOption *given : std::initializer_list<const QStyleOption *>{nullptr, &option}) {
            const QIcon icon = QApplication::style()->standardIcon(which, given);
            EXPECT_FALSE(icon.isNull()) << which;
            for (const int size : {16, 24, 32}) {
                const QImage drawn = icon.pixmap(size, size).toImage();
                EXPECT_FALSE(drawn.isNull()) << which << " " << size;
                EXPECT_EQ(drawn, own->standardIcon(which).pixmap(size, size).toImage()) << which << " " << size;
            }
        }
    }
    // The other direction's arrows are the mirrored ones.
    option.direction = Qt::RightToLeft;
    EXPECT_EQ(QApplication::style()->standardIcon(QStyle::SP_ArrowForward, &option).pixmap(16, 16).toImage(),
              own->standardIcon(QStyle::SP_ArrowForward, &option).pixmap(16, 16).toImage());
}

// The programs' style over Fusion for one test, the application's style put back after it;
// `own` is the plain Fusion style its drawings are compared with.
struct ProgramsFusionStyle
{
    ProgramsFusionStyle()
        : before(QApplication::style()->name())
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        own.reset(QStyleFactory::create(QStringLiteral("Fusion")));
        widgets::UseLazyStandardIcons();
    }
    ~ProgramsFusionStyle() { QApplication::setStyle(QStyleFactory::create(before)); }
    QString before;
    std::unique_ptr<QStyle> own;
};

// Under the programs' style a group box's frame draws as the style's own: with a title, without
// one, and checkable.
TEST(WidgetFactory, GroupBoxFramesDrawAsTheStylesOwn)
{
    const ProgramsFusionStyle style;
    QStyle *own = style.own.get();
    ASSERT_TRUE(own);
    struct Case
    {
        QString title;
        bool checkable;
    };
    for (const Case &each : {Case{QStringLiteral("Address"), false}, Case{QString(), false}, Case{QString(), true},
                             Case{QStringLiteral("Checked"), true}}) {
        QGroupBox box(each.title);
        box.setCheckable(each.checkable);
        box.resize(160, 90);
        const QImage drawn = box.grab().toImage();
        box.setStyle(own);
        EXPECT_EQ(drawn, box.grab().toImage()) << qPrintable(each.title) << " " << each.checkable;
    }
}

// Edit boxes draw as the style draws them, the second box of a look from the first one's
// picture: focused or not, disabled, read-only with its own background, inside a spin box.
TEST(WidgetFactory, EditBoxPanelsDrawAsTheStylesOwn)
{
    const ProgramsFusionStyle style;
    QStyle *own = style.own.get();
    ASSERT_TRUE(own);
    QWidget window;
    auto *plain = new QLineEdit(QStringLiteral("Smith"), &window);
    auto *focused = new QLineEdit(QStringLiteral("Jones"), &window);
    auto *disabled = new QLineEdit(QStringLiteral("Brown"), &window);
    disabled->setEnabled(false);
    auto *readOnly = new QLineEdit(QStringLiteral("Green"), &window);
    readOnly->setReadOnly(true);
    QPalette grey = readOnly->palette();
    grey.setColor(QPalette::Base, QColor(230, 230, 230));
    readOnly->setPalette(grey);
    auto *spin = new QSpinBox(&window);
    const QList<QWidget *> boxes{plain, focused, disabled, readOnly, spin};
    int y = 0;
    for (QWidget *box : boxes) {
        box->setGeometry(4, y, 120, 24);
        y += 30;
    }
    window.resize(130, y);
    window.show();
    focused->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (int round = 0; round < 2; ++round) { // the first draws the pictures, the second copies them
        for (QWidget *box : boxes) {
            const QImage drawn = box->grab().toImage();
            box->setStyle(own);
            EXPECT_EQ(drawn, box->grab().toImage()) << box->metaObject()->className() << " round " << round;
            box->setStyle(nullptr);
        }
    }
}

// With the programs' reading of rich text's pictures a label draws its pictures of the resources
// as before, by either form of their name, and a missing picture as before too.
TEST(WidgetFactory, RichTextPicturesOfTheResourcesDrawAsBefore)
{
    const auto restore = qScopeGuard([] { QTextDocument::setDefaultResourceProvider({}); });
    for (const char *source : {":/qt-project.org/styles/commonstyle/images/file-16.png",
                               "qrc:/qt-project.org/styles/commonstyle/images/file-16.png", ":/no-such-picture.png"}) {
        const QString html = QStringLiteral("<img src=\"%1\" width=12 height=12> Employees: 3").arg(QLatin1String(source));
        QTextDocument::setDefaultResourceProvider({});
        QLabel before(html);
        before.resize(140, 20);
        const QImage expected = before.grab().toImage();
        widgets::UsePngResourcesInRichText();
        QLabel after(html);
        after.resize(140, 20);
        EXPECT_EQ(after.grab().toImage(), expected) << source;
    }
}

// With the programs' choice of icons the standard icons are the style's own images whatever
// icon theme the desktop has, and the icon search reaches no folder of the machine.
TEST(WidgetFactory, BuiltInIconsIgnoreTheDesktopTheme)
{
    // A desktop theme whose save and wastebasket icons are plain red squares.
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    const QString folder = desktop.filePath(QStringLiteral("desk/16x16/actions"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile index(desktop.filePath(QStringLiteral("desk/index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=desk\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    for (const char *name : {"document-save", "user-trash"})
        ASSERT_TRUE(red.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    const QString themeName = QIcon::themeName();
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setFallbackSearchPaths(fallbackPaths);
        QIcon::setThemeName(themeName);
    });
    QIcon::setThemeSearchPaths({desktop.path()});
    QIcon::setThemeName(QStringLiteral("desk"));
    const auto isRed = [](const QImage &image) { return !image.isNull() && image.pixelColor(8, 8) == QColor(Qt::red); };

    // A style of the test's own, so that no icon another test loaded is kept.
    const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
    QDialog dialog;
    dialog.setStyle(style.get());
    ASSERT_TRUE(isRed(style->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16, 16).toImage()))
        << "without the programs' choice the style draws the desktop's icon";

    widgets::UseBuiltInIcons();
    for (const QStyle::StandardPixmap which : {QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon}) {
        for (const int size : {16, 32}) {
            const QImage drawn = widgets::standardIcon(&dialog, which).pixmap(size, size).toImage();
            EXPECT_FALSE(drawn.isNull()) << which << " " << size;
            EXPECT_FALSE(isRed(drawn)) << which << " " << size;
            EXPECT_EQ(drawn, style->standardIcon(which).pixmap(size, size).toImage()) << which << " " << size;
        }
    }
    for (const QString &path : QIcon::themeSearchPaths() + QIcon::fallbackSearchPaths())
        EXPECT_TRUE(path.startsWith(QLatin1Char(':'))) << qPrintable(path);
}

// With the programs' built-in icons a button's small standard icon draws as the style's own
// 16-pixel pixmap where it has one, else as its whole icon at 16 pixels, enabled and disabled,
// for the style itself and for the programs' style over it, in both directions.
TEST(WidgetFactory, SmallBuiltInIconsAreTheStylesPixmaps)
{
    const QString themeName = QIcon::themeName();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setFallbackSearchPaths(fallbackPaths);
        QIcon::setThemeName(themeName);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    });
    widgets::UseBuiltInIcons();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QGuiApplication::setLayoutDirection(direction);
        // Styles of the test's own, so that no icon another test loaded is kept.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QProxyStyle programs(QStyleFactory::create(QStringLiteral("Fusion")));
        for (QStyle *style : {fusion.get(), static_cast<QStyle *>(&programs)}) {
            QDialog dialog;
            dialog.setStyle(style);
            for (const QStyle::StandardPixmap which :
                 {QStyle::SP_FileIcon, QStyle::SP_TrashIcon, QStyle::SP_ComputerIcon, QStyle::SP_FileDialogDetailedView,
                  QStyle::SP_FileDialogListView, QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogInfoView,
                  QStyle::SP_DialogSaveButton, QStyle::SP_DialogOpenButton, QStyle::SP_DialogCancelButton,
                  QStyle::SP_DialogApplyButton, QStyle::SP_DialogHelpButton, QStyle::SP_ArrowUp, QStyle::SP_ArrowDown,
                  QStyle::SP_ArrowForward, QStyle::SP_ArrowBack, QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                  QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward, QStyle::SP_BrowserReload}) {
                // The style's 16-pixel pixmap where it has one, else its whole icon drawn at 16.
                const QPixmap small = style->standardPixmap(which);
                const QIcon own = small.size() == QSize(16, 16) ? QIcon(small) : style->standardIcon(which);
                const QIcon icon = widgets::standardIcon(&dialog, which);
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                    const QImage drawn = icon.pixmap(QSize(16, 16), mode).toImage();
                    EXPECT_FALSE(drawn.isNull()) << which << " " << direction << " " << mode;
                    EXPECT_EQ(drawn, own.pixmap(QSize(16, 16), mode).toImage()) << which << " " << direction << " " << mode;
                }
            }
        }
    }
}

TEST(WidgetFactory, CommandButtonsLeaveEnterToTheDefaultButton)
{
    QDialog dialog;
    QPushButton *plain = widgets::pushButton(&dialog, "cmdOK", QStringLiteral("OK"));
    QPushButton *command = widgets::commandButton(&dialog, "cmdDelete", QStringLiteral("D&elete"));
    EXPECT_EQ(plain->text(), QStringLiteral("OK"));
    EXPECT_EQ(command->text(), QStringLiteral("D&elete"));
    EXPECT_EQ(command->objectName(), QStringLiteral("cmdDelete"));
    EXPECT_TRUE(plain->autoDefault()) << "a dialog's own buttons keep Qt's choice";
    EXPECT_FALSE(command->autoDefault());
    // Outside a dialog a push button is never pressed by Enter.
    QWidget window;
    EXPECT_FALSE(widgets::pushButton(&window, "cmdTest", QStringLiteral("Test"))->autoDefault());
}

TEST(WidgetFactory, FlatButtonsAndHints)
{
    QWidget window;
    QToolButton *flat = widgets::flatButton(&window, "cmdSave", QStringLiteral("&Save"));
    EXPECT_EQ(flat->objectName(), QStringLiteral("cmdSave"));
    EXPECT_EQ(flat->text(), QStringLiteral("&Save"));
    EXPECT_TRUE(flat->autoRaise());
    EXPECT_FALSE(widgets::toolButton(&window, "cmdBrowse", QStringLiteral("..."))->autoRaise());
    const struct
    {
        const char *hint, *toolTip, *statusTip;
    } cases[] = {{"Save|Save the record", "Save", "Save the record"}, {"Save", "Save", "Save"}, {"|Only long", "", "Only long"}, {"", "", ""}};
    for (const auto &c : cases) {
        widgets::setHint(flat, QString::fromLatin1(c.hint));
        EXPECT_EQ(flat->toolTip(), QString::fromLatin1(c.toolTip)) << c.hint;
        EXPECT_EQ(flat->statusTip(), QString::fromLatin1(c.statusTip)) << c.hint;
    }
}

TEST(WidgetFactory, TablesAreReadOnlyWithTheirHeaders)
{
    QWidget window;
    QTableWidget *table = widgets::readOnlyTable(&window, "grdRem", {QStringLiteral("Reminder"), QStringLiteral("New")});
    EXPECT_EQ(table->objectName(), QStringLiteral("grdRem"));
    EXPECT_EQ(table->rowCount(), 0);
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("New"));
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QTableWidget *bare = widgets::readOnlyTable(nullptr, "grdEmp");
    EXPECT_EQ(bare->columnCount(), 0);
    EXPECT_EQ(bare->horizontalHeaderItem(0), nullptr);
    delete bare;
}

TEST(WidgetFactory, LayoutsPlaceTheWidgetsWhereTheFormSays)
{
    QWidget window;
    auto [box, boxLayout] = widgets::groupBox<QFormLayout>(&window, "rdgSort", QStringLiteral("Sort by"));
    EXPECT_EQ(box->objectName(), QStringLiteral("rdgSort"));
    EXPECT_EQ(box->title(), QStringLiteral("Sort by"));
    EXPECT_EQ(box->layout(), boxLayout);

    QLineEdit *edit = widgets::lineEdit(box, "txtGlobal");
    QPushButton *browse = widgets::pushButton(box, "cmdGlobal", QStringLiteral("..."));
    QHBoxLayout *row = widgets::editRow(edit, browse);
    boxLayout->addRow(QStringLiteral("Global Data Directory:"), row);
    ASSERT_EQ(row->count(), 2);
    EXPECT_EQ(row->itemAt(0)->widget(), edit);
    EXPECT_EQ(row->stretch(0), 1);
    EXPECT_EQ(row->itemAt(1)->widget(), browse);
    EXPECT_EQ(row->stretch(1), 0);

    auto *grid = new QGridLayout(&window);
    int next = 3;
    QLabel *caption = widgets::label(&window, "lblMake", QStringLiteral("Make"));
    QLineEdit *make = widgets::lineEdit(&window, "edtMake");
    QToolButton *pick = widgets::toolButton(&window, "popMake", QStringLiteral("..."));
    widgets::addGridRow(grid, next, caption, make, pick);
    widgets::addGridRow(grid, next, widgets::label(&window, "lblCC", QStringLiteral("Engine CC")),
                        widgets::lineEdit(&window, "edtCC"));
    EXPECT_EQ(next, 5);
    const std::function<QString(int, int)> at = [grid](int r, int c) {
        QLayoutItem *item = grid->itemAtPosition(r, c);
        return item && item->widget() ? item->widget()->objectName() : QString();
    };
    EXPECT_EQ(QStringList({at(3, 0), at(3, 1), at(3, 2), at(4, 0), at(4, 1), at(4, 2)}),
              QStringList({QStringLiteral("lblMake"), QStringLiteral("edtMake"), QStringLiteral("popMake"),
                           QStringLiteral("lblCC"), QStringLiteral("edtCC"), QString()}));

    QTabWidget tabs;
    QWidget *page = widgets::tabPage(&tabs, "tbsOther", QStringLiteral("Other"));
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.widget(0), page);
    EXPECT_EQ(page->objectName(), QStringLiteral("tbsOther"));
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("Other"));
}

TEST(WidgetFactory, TabOrderFollowsTheOrderOfTheCalls)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    const QList<QWidget *> made{widgets::lineEdit(&dialog, "edtFirst"),
                                widgets::checkBox(&dialog, "cbxSecond", QStringLiteral("Second")),
                                widgets::spinBox(&dialog, "spThird", 0, 9, 1),
                                widgets::pushButton(&dialog, "cmdFourth", QStringLiteral("Fourth"))};
    // Laid out in another order: the Tab key still follows creation.
    for (int i = int(made.size()) - 1; i >= 0; --i)
        layout->addWidget(made.at(i));
    // The chain also holds the widgets' own children (a spin box's edit): keep the made ones.
    QStringList visited;
    QWidget *w = made.first();
    do {
        if (made.contains(w))
            visited << w->objectName();
        w = w->nextInFocusChain();
    } while (w != made.first());
    EXPECT_EQ(visited, (QStringList{QStringLiteral("edtFirst"), QStringLiteral("cbxSecond"), QStringLiteral("spThird"),
                                    QStringLiteral("cmdFourth")}));
}

// A dialog's OK and Cancel row: at the right, after what the dialog shows, in the order of
// the Tab key; OK is the default button only where the dialog makes it so (before it shows).
TEST(WidgetFactory, OkCancelRowAtTheFootOfTheDialog)
{
    for (const bool okDefault : {true, false}) {
        SCOPED_TRACE(okDefault);
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        QLineEdit *edit = widgets::lineEdit(&dialog, "edtName");
        layout->addWidget(edit);
        const widgets::OkCancelButtons b =
            widgets::addOkCancelRow(&dialog, layout, {"btnOK", QStringLiteral("&OK")}, {"btnClose", QStringLiteral("Close")}, okDefault);
        EXPECT_EQ(b.ok->objectName(), QStringLiteral("btnOK"));
        EXPECT_EQ(b.ok->text(), QStringLiteral("&OK"));
        EXPECT_EQ(b.cancel->objectName(), QStringLiteral("btnClose"));
        EXPECT_EQ(b.cancel->text(), QStringLiteral("Close"));
        EXPECT_EQ(b.ok->isDefault(), okDefault);
        EXPECT_FALSE(b.cancel->isDefault());
        EXPECT_EQ(edit->nextInFocusChain(), b.ok);
        EXPECT_EQ(b.ok->nextInFocusChain(), b.cancel);
        ASSERT_EQ(layout->count(), 2);
        EXPECT_EQ(layout->itemAt(1)->layout(), b.row);
        dialog.resize(400, 120);
        dialog.show();
        QApplication::processEvents();
        EXPECT_GT(b.ok->x(), 200) << "at the right";
        EXPECT_LT(b.ok->x(), b.cancel->x());
        EXPECT_EQ(b.cancel->geometry().right(), b.row->geometry().right());
    }
}

} } // namespace KESTRUM_UNITY_ID
