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
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

TfrmSplash *frmSplash = nullptr;

namespace {

// The title with its hard shadow: the text in the shadow's colour two pixels down and to the
// right, and the text over it in its own colour (what a drop shadow without blur draws,
// without painting the label into a picture first).
class ShadowedTitle : public QLabel
{
public:
    ShadowedTitle(const QString &text, const QColor &shadow, QWidget *parent)
        : QLabel(text, parent), m_shadow(shadow)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
        painter.setPen(m_shadow);
        painter.drawText(area.translated(kShadowOffset, kShadowOffset), flags, text());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, flags, text());
    }

private:
    static constexpr int kShadowOffset = 2;
    QColor m_shadow;
};

} // namespace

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

    lblTitle = new ShadowedTitle(QStringLiteral("Kestrum - Human Resource Management"), QColor(64, 32, 0), this);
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
