#include "IniFile.h"
#include "TestEnv.h"
#include "forms/fSplash.h"
#include "forms/fUpdating.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

// The splash takes its picture from the global folder when one is there and readable, and
// starts without one otherwise.
TEST(Splash, PictureFromTheGlobalFolderOnlyWhenReadable)
{
    const QString global = testenv::newDir(QStringLiteral("global")) + QLatin1Char('/');
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), global);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);

    struct Case { QString name; QByteArray content; bool shown; };
    const QList<Case> cases = {
        {QString(), {}, false},                                   // no file
        {QStringLiteral("kestrum.BMP"), {}, true},                // any spelling of the name
        {QStringLiteral("Kestrum.bmp"), "not a picture", false},  // unreadable content
    };
    for (const Case &c : cases) {
        QFile::remove(global + QStringLiteral("kestrum.BMP"));
        QFile::remove(global + QStringLiteral("Kestrum.bmp"));
        if (!c.name.isEmpty()) {
            if (c.content.isEmpty())
                ASSERT_TRUE(picture.save(global + c.name, "BMP"));
            else
                testenv::writeFile(global + c.name, c.content);
        }
        TfrmSplash splash;
        splash.show();
        EXPECT_EQ(!splash.imSplash->pixmap().isNull(), c.shown) << c.name.toStdString();
        if (c.shown) {
            EXPECT_EQ(splash.imSplash->pixmap().size(), QSize(40, 30));
            EXPECT_EQ(splash.imSplash->geometry(), QRect(0, 0, 419, 291)); // stretched over the form
        }
    }
}

TEST(Splash, TitleIsBoldOrangeAcrossTheTop)
{
    TfrmSplash splash;
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Loading Kestrum..."));
    EXPECT_TRUE(splash.lblTitle->text().startsWith(QLatin1String("Kestrum - ")));
    EXPECT_EQ(splash.lblTitle->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    EXPECT_TRUE(splash.lblTitle->font().bold());
    EXPECT_EQ(splash.lblTitle->font().pixelSize(), 24);
    EXPECT_EQ(splash.lblTitle->height(), 65);
}

TEST(Updating, EachMessageShowsTheFormWithItsTextAndCaption)
{
    TfrmUpdating form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Updating..."));
    form.showMessage(QStringLiteral("Welcome to Kestrum"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Updating..."));
    EXPECT_EQ(form.lblMessage->text(), QStringLiteral("Welcome to Kestrum"));
    form.showMessage(QStringLiteral("Logging in..."), QStringLiteral("Kestrum"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kestrum"));
    EXPECT_EQ(form.lblMessage->text(), QStringLiteral("Logging in..."));
}
