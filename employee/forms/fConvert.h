#pragma once

#include "forms/fBaseBlk.h"

#include <QList>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class SortCodeDirectory;

// "SEPA Tool": converts bank accounts without an IBAN to an Irish IBAN and BIC in bulk
// (Bank Details, then IBAN Upload and Commit Changes) and verifies the stored IBANs (Verify,
// with editing by double click and Save to Excel). The opener fills one list, shows only its
// page and runs the tool modally.
class TfrmConvert : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmConvert(QWidget *parent = nullptr);
    ~TfrmConvert() override;

    QTabWidget *pgcMain;
    QWidget *tbsConvert;
    QWidget *tbsIBAN;
    QWidget *tbsVerify;
    QTableWidget *grdConvert;
    QTableWidget *grdIBAN;
    QTableWidget *grdVer;
    QPushButton *cmdConvert;
    QPushButton *cmdCommit;
    QPushButton *cmdBack;
    QPushButton *AdvSmoothButton1;
    QMenu *popSelect;
    QAction *mnuSelectAll;
    QAction *mnuDeselectAll;

    void FormShow() override;
    // Makes the tab of that component name (any case) the only visible one and the active one.
    void ShowOnlyPage(const QString &pageName);
    // The lists, heading row first (the main window's readers).
    void SetConvertRows(const QList<QStringList> &rows);
    void SetVerifyRows(const QList<QStringList> &rows);
    QList<QStringList> ConvertRows();
    QList<QStringList> ResultRows();
    QList<QStringList> VerifyRows() const { return m_verify; }

    void cmdConvertClick();
    void cmdCommitClick();
    void cmdBackClick();
    void cmdVerClick();
    void mnuSelectAllClick();
    void mnuDeselectAllClick();
    void grdVerDblClick();
    void AdvSmoothButton1Click();

private:
    void showRows(QTableWidget *grid, const QList<QStringList> &rows, int selectColumn);
    void readSelect(QTableWidget *grid, QList<QStringList> &rows, int selectColumn);
    const SortCodeDirectory &directory();

    QList<QStringList> m_convert;
    QList<QStringList> m_result;
    QList<QStringList> m_verify;
    SortCodeDirectory *m_directory = nullptr;
};

// Registers the main window's "SEPA Convertor" and "SEPA Verification" commands.
void RegisterSepaCommands();
