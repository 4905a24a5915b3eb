/*
 * Turns the reports of a running download into the text and bar of a progress dialog. started()
 * writes the fixed lines and starts the clock, progress() derives rate and remaining time from
 * that clock, and finished() closes the window. started() must come first, because progress()
 * relies on a running clock.
 */
#include "fDown.h"

#include "UnityId.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include "WaitCursor.h"
#include <memory>
#include <vector>

namespace { namespace KESTRUM_UNITY_ID {

QString size(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}

// 3725 seconds give 1:02:05. Hours are neither padded nor wrapped at 24, so 100 hours read
// 100:00:00.
QString duration(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} } // namespace KESTRUM_UNITY_ID

TfrmDown::TfrmDown(QWidget *parent)
    : QProgressDialog(parent)
{
    setObjectName(QStringLiteral("frmDown"));
    setWindowTitle(QStringLiteral("Downloading ..."));
    setCancelButtonText(QStringLiteral("Cancel"));
    setWindowModality(Qt::ApplicationModal);
    // Reaching the maximum must not close or reset the dialog; finished() closes it.
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(500);
    setRange(0, 0);
}

void TfrmDown::started(const QString &address, const QString &targetFile)
{
    const QFileInfo target(targetFile);
    m_head = QStringLiteral("%1 %2\n%3 %4\n%5 %6")
                 .arg(QStringLiteral("File :"), target.fileName(), QStringLiteral("from"), address, QStringLiteral("to"),
                      target.absolutePath());
    m_status = QStringLiteral("Downloading");
    m_clock.start();
    setRange(0, 0);
    setValue(0);
    updateLabel();
}

bool TfrmDown::progress(qint64 received, qint64 total)
{
    // At least 1 ms is assumed, so a report straight after started() does not divide by zero. The
    // rate is the average since the start: 5000000 bytes in 2000 ms give 2500000 per second.
    const qint64 elapsedMs = std::max<qint64>(m_clock.elapsed(), 1);
    const qint64 rate = received * 1000 / elapsedMs;
    QString line = QStringLiteral("%1 %2").arg(QStringLiteral("Progress :"), KESTRUM_UNITY_ID::size(received));
    if (total > 0) {
        line += QStringLiteral(" %1 %2").arg(QStringLiteral("of"), KESTRUM_UNITY_ID::size(total));
        // The bar counts per mille so that files above 2 GB fit its int range.
        setRange(0, 1000);
        setValue(int(received * 1000 / total));
    } else {
        setValue(0); // busy indicator while the size is unknown; also shows the dialog in time
    }
    line += QStringLiteral("\n%1 %2/s").arg(QStringLiteral("Transfer rate :"), KESTRUM_UNITY_ID::size(rate));
    // A rate below one byte per second is cut to 0, and the estimate is then left out.
    if (total > 0 && rate > 0)
        line += QStringLiteral("\n%1 %2").arg(QStringLiteral("Estimated time left :"), KESTRUM_UNITY_ID::duration((total - received) / rate));
    m_status = line;
    updateLabel();
    // A click on Cancel is handled only while events are processed, so this comes before the
    // question whether the user cancelled.
    QCoreApplication::processEvents();
    return !wasCanceled();
}

void TfrmDown::finished()
{
    m_status = QStringLiteral("completed");
    updateLabel();
    close();
}

void TfrmDown::updateLabel()
{
    setLabelText(m_head + QStringLiteral("\n\n") + m_status);
}

void InstallDownloadProgressDialog()
{
    WebUpdateHooks &hooks = webUpdateHooks();
    hooks.progressView = [] { return std::make_unique<TfrmDown>(QApplication::activeWindow()); };
    // Each busy(true) puts on an hourglass that the matching busy(false) takes off.
    hooks.busyCursor = [](bool busy) {
        // The list is static so that the cursors outlive the call; a surplus busy(false) does
        // nothing.
        static std::vector<std::unique_ptr<WaitCursor>> on;
        if (busy)
            on.push_back(std::make_unique<WaitCursor>());
        else if (!on.empty())
            on.pop_back();
    };
}
