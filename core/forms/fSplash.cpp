#include "fSplash.h"

#include "Aliases.h"
#include "Database.h"
#include "Paths.h"
#include "WaitCursor.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

TfrmSplash *frmSplash = nullptr;

TfrmSplash::TfrmSplash(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Loading Kestrum..."));
    setFixedSize(419, 291);

    imSplash = new QLabel(this);
    imSplash->setObjectName(QStringLiteral("imSplash"));
    imSplash->setScaledContents(true);
    imSplash->setGeometry(0, 0, 419, 291);

    lblTitle = new QLabel(QStringLiteral("Kestrum - Human Resource Management"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(0, 0, 419, 65);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setWordWrap(true);
    lblTitle->setAttribute(Qt::WA_TranslucentBackground);
    // The design's display font is not on Linux desktops: the desktop's font, bold, same size.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setBold(true);
    font.setPixelSize(24);
    lblTitle->setFont(font);
    QPalette orange = lblTitle->palette();
    orange.setColor(QPalette::WindowText, QColor(255, 128, 0));
    lblTitle->setPalette(orange);
    auto *shadow = new QGraphicsDropShadowEffect(lblTitle);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(0);
    shadow->setColor(QColor(64, 32, 0));
    lblTitle->setGraphicsEffect(shadow);
}

QString TfrmSplash::PicturePath()
{
    return paths::resolveCaseInsensitive(GetGlobalSystemDirectory() + QStringLiteral("Kestrum.bmp"));
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmSplash::FormShow()
{
    if (Database *db = SystemDatabase(aliases::VezozaVU())) {
        try {
            const QVariant context = db->scalar(QStringLiteral("select IHelpContext from Thelp where upper(AFormName) = upper(:name)"),
                                                {{QStringLiteral("name"), objectName()}});
            if (context.isValid())
                HelpContext = context.toInt();
        } catch (const DbError &) {
            // The splash is shown without a help context when Thelp cannot be read.
        }
        try {
            lblTitle->setText(TranslateMessage(lblTitle->text()));
            setWindowTitle(TranslateMessage(windowTitle()));
        } catch (const DbError &) {
            // A language without its column leaves the captions in English.
        }
    }
    LoadPicture();
    WaitCursor::restoreAll();
}

void TfrmSplash::LoadPicture()
{
    // A missing or unreadable picture leaves the splash without one: the start goes on.
    const QString path = PicturePath();
    QPixmap picture;
    if (QFileInfo(path).isReadable())
        picture.load(path);
    if (picture.isNull())
        imSplash->clear();
    else
        imSplash->setPixmap(picture);
}
