#pragma once

#include "forms/fBaseBlk.h"

#include <QStringList>

class QDateEdit;
class QPushButton;
class QTableWidget;

// "Lateness Points Report": per employee the lateness records still live on a date, the
// lateness points settings, and the recalculation of every past lateness record.
class TfrmLatePoints : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmLatePoints(QWidget *parent = nullptr);

    QDateEdit *dtpLate;
    QTableWidget *grdSummany;
    QPushButton *cmdRun;
    QPushButton *cmdExcel;
    QPushButton *cmdPrint;
    QPushButton *cmdPrinterSettings;
    QPushButton *cmdHelp;
    QPushButton *cmdGlobal;
    QPushButton *cmdExit;

    void FormCreate() override;
    void cmdRunClick();
    void cmdExcelClick();
    void cmdPrintClick();
    void cmdPrinterSettingsClick();
    void cmdHelpClick();
    void cmdGlobalClick();

    // The caption of a field of a table in the data dictionary; empty when it has none.
    static QString FieldCaption(const QString &fieldName, const QString &tableName);

private:
    QStringList m_fields;
};
