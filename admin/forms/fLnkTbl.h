#pragma once

#include "forms/fBaseBlk.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// "Link Table": rebuilds the link table from the listed employee databases, page by page
// ("Default", "InvalidDBs", "InvalidEntries", "Notes"), and saves the notes as text.
class TfrmLnkTbl : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmLnkTbl(QWidget *parent = nullptr);

    QStackedWidget *nbkLink;
    QWidget *pgDefault;
    QWidget *pgInvalidDBs;
    QWidget *pgInvalidEntries;
    QWidget *pgNotes;
    QCheckBox *cbxRemove;
    QPushButton *cmdHelp;
    QPushButton *cmdStart;
    QPushButton *cmdCancel;
    QLabel *lblStaff;
    QProgressBar *pbLnk;
    QLabel *lblDatabase;
    QProgressBar *pbDB;
    QProgressBar *pbStaff;
    QPlainTextEdit *memNotes;
    QPushButton *cmdSave;
    QPushButton *cmdCancelNotes;

    void cmdStartClick();
    void cmdSaveClick();
};
