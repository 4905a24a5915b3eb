/*
 * Checks the splash and the updating form by creating the real widgets and inspecting their
 * labels, pixmaps and painted pixels. The picture test enters a global folder in Reraru.Ini, puts
 * a file there or leaves it out, and then builds a new splash per case. The title test compares
 * the label's own painting with that of a plain label carrying a drop shadow effect. The updating
 * test sends two messages to one form, so it also shows what a second message replaces.
 */
#include "IniFile.h"
#include "TestEnv.h"
#include "forms/fSplash.h"
#include "forms/fUpdating.h"

#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <gtest/gtest.h>

// The splash takes its picture from the global folder when one is there and readable, and
// starts without one otherwise.
TEST(Splash, PictureFromTheGlobalFolderOnlyWhenReadable)
{
    const QString global = testenv::newDir(QStringLiteral("global")) + QLatin1Char('/');
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), global);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);

    // Empty content stands for the 40 by 30 blue picture saved as a bitmap; other content is
    // written as it is.
    struct Case { QString name; QByteArray content; bool shown; };
    const QList<Case> cases = {
        {QString(), {}, false},                                   // no file
        {QStringLiteral("kestrum.BMP"), {}, true},                // any spelling of the name
        {QStringLiteral("Kestrum.bmp"), "not a picture", false},  // unreadable content
    };
    for (const Case &c : cases) {
        // Both spellings are removed, because on a case-sensitive file system they are two files
        // and one left over from the case before would decide this one.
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
            // The pixmap keeps its own 40 by 30 pixels while the label covers the form, so the
            // stretching happens when the label paints.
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

    // Drawn with its hard shadow two pixels down and right, as a drop shadow without blur
    // draws it on the same label (within the effect's rounding of its picture).
    QWidget holder;
    // The same size as the title, so that both images have the same pixels to compare.
    holder.resize(splash.lblTitle->size());
    QLabel plain(splash.lblTitle->text(), &holder);
    plain.setGeometry(QRect(QPoint(), splash.lblTitle->size()));
    plain.setAlignment(splash.lblTitle->alignment());
    plain.setWordWrap(true);
    // The effect takes the shadow's shape from what the label paints; an opaque background would
    // cast the shadow of a rectangle instead of the letters.
    plain.setAttribute(Qt::WA_TranslucentBackground);
    plain.setFont(splash.lblTitle->font());
    plain.setPalette(splash.lblTitle->palette());
    auto *shadow = new QGraphicsDropShadowEffect(&plain);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(0);
    shadow->setColor(QColor(64, 32, 0));
    plain.setGraphicsEffect(shadow);
    // Renders over white without the window background, so pixels that no text or shadow touches
    // are equal in both images.
    const auto drawn = [](QWidget &widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage title = drawn(*splash.lblTitle);
    const QImage expected = drawn(holder);
    int differing = 0, shadowPixels = 0;
    for (int y = 0; y < title.height(); ++y) {
        for (int x = 0; x < title.width(); ++x) {
            const QColor a = title.pixelColor(x, y), b = expected.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > 3 || std::abs(a.green() - b.green()) > 3 || std::abs(a.blue() - b.blue()) > 3)
                ++differing;
            // The comparison adds 0 or 1. The count guards against a title without a shadow
            // passing unnoticed: at least 21 pixels must have the exact shadow colour.
            shadowPixels += a == QColor(64, 32, 0);
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(shadowPixels, 20);
}

TEST(Updating, EachMessageShowsTheFormWithItsTextAndCaption)
{
    TfrmUpdating form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Updating..."));
    form.showMessage(QStringLiteral("Welcome to Kestrum"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Updating..."));
    EXPECT_EQ(form.lblMessage->text(), QStringLiteral("Welcome to Kestrum"));
    // The second argument replaces the caption; without it the form shows "Updating...", as the
    // first message proves.
    form.showMessage(QStringLiteral("Logging in..."), QStringLiteral("Kestrum"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kestrum"));
    EXPECT_EQ(form.lblMessage->text(), QStringLiteral("Logging in..."));
}
