#pragma once

#include "forms/fBaseBlk.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QLabel;

// "Scan an Image": scans one page into the bitmap file edtSave (proposed by the opener),
// optionally converted to JPEG; "Scan Multiple" scans several pages into one TIFF file
// instead. Closes with 1 (OK) only when the file named by edtSave was written, else with 2.
class Tfrmscan : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit Tfrmscan(QWidget *parent = nullptr);

    QLineEdit *edtSave;
    QPushButton *cmdChange;
    QCheckBox *cbxJpeg;
    QPushButton *cmdScan, *cmdScanMulti, *cmdCancel;

    void FormShow() override;
    void cmdChangeClick();
    void cmdScanClick();
    void cmdScanMultiClick();
};

// "Scan Multiple Pages": each "Add Scan Page" appends one scanned page to the TIFF file
// edtSave; "Save" closes with 1 (OK), "Cancel" (or closing the window) removes the file and
// closes with 2.
class TfrmScanMulti : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmScanMulti(QWidget *parent = nullptr);

    QLineEdit *edtSave;
    QPushButton *cmdChange;
    QSpinBox *spnCompression;
    QSpinBox *spnPages;
    QLabel *lblHint;
    QPushButton *cmdAddPage, *cmdView, *cmdSave, *cmdCancel;

    void FormClose() override;
    void cmdChangeClick();
    void cmdAddPageClick();
    void cmdViewClick();
    void cmdCancelClick();
};

// "Select Source": the scanners found, for the user to pick the one the next pages come from.
class TfrmScanSource : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmScanSource(QWidget *parent = nullptr);

    QListWidget *lstSources;
    QPushButton *cmdOK, *cmdCancel;
};

// Lets the user pick the scanner from those found; the choice holds for the rest of the
// program's run. No scanner found: says so.
void ChooseScanSource(QWidget *parent);
