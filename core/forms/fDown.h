#pragma once

#include "uWebUpdate.h"

#include <QElapsedTimer>
#include <QProgressDialog>

// The progress dialog of a download ("Downloading ..."): the file, where it comes from and
// goes to, the progress, the transfer rate and the estimated time left, with "Cancel".
// It opens only when a transfer takes longer than a moment, and pumps the window messages
// while the transfer runs, so the window stays responsive and Cancel works.
class TfrmDown : public QProgressDialog, public DownloadProgressView
{
    Q_OBJECT
public:
    explicit TfrmDown(QWidget *parent = nullptr);

    void started(const QString &address, const QString &targetFile) override;
    bool progress(qint64 received, qint64 total) override;
    void finished() override;

    // The text under the file lines ("Progress : ...", "Transfer rate : ...", ...).
    QString statusText() const { return m_status; }

private:
    void updateLabel();

    QString m_head;
    QString m_status;
    QElapsedTimer m_clock;
};

// Installs the widget parts of the web version check: TfrmDown for every download and the
// hourglass cursor.
void InstallDownloadProgressDialog();
