#pragma once

#include "uHayFiles.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QDateEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "Hay evaluation Import" and its two other variants: reads the rows of a workbook into a
// preview, marks each as an update or a new evaluation and stores them in HayEval.
class TfrmHEUp : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHEUp(HayVariant variant, QWidget *parent = nullptr);

    HayVariant Variant;
    QString TranslationFile;
    QString SettingsFile;
    QString IniSection;
    QString StartStaffNo;
    QList<HaySetting> Settings;

    QDateEdit *dtpStart;
    QDateEdit *dtpEnd;
    QTabWidget *pgcMain;
    QTableWidget *grdPreview;
    QCheckBox *chkTranslate;
    QTableWidget *grdTrans;
    QProgressBar *pbUpload;
    QPushButton *cmdGetData;
    QPushButton *cmdUpload;
    QPushButton *cmdExit;

    void FormShow();
    void cmdGetDataClick();
    void cmdUploadClick();
    // The preview's rows: Type, then one cell per settings column.
    QList<QStringList> PreviewRows() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void showRows(const QList<QStringList> &rows);
    bool m_shown = false;
};
