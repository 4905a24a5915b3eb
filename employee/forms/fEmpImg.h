#pragma once

#include "forms/fBaseHR.h"

#include <QImage>

class DBCheckBox;
class DBEdit;
class DataSource;
class QFrame;
class QLabel;
class QToolButton;

// "Employee Images": the pictures of an employee (a photograph, scanned documents), each
// stored as a Windows bitmap with a description, one of them the employee's default picture.
// Pictures come from .bmp/.jpg/.jpeg files or straight from the scanner.
class TfrmEmpImg : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpImg(QWidget *parent = nullptr);

    DataSource *dsEmpImg;
    DBEdit *edtDescription;
    DBCheckBox *cbxDefault;
    QFrame *pnlImage;
    QLabel *imgEmpImage;
    QLabel *lblLoad;
    QLabel *pnlWait;
    QToolButton *cmdScan, *spnSave;

    // The picture shown (null when none).
    QImage picture() const { return m_picture; }
    // The file the last scan passed through.
    QString ScanFileName;

    void FormShow() override;
    void FormClose() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdCancelClick() override;
    void cmdSaveClick() override;
    void navEmpDetailsClick() override;
    void imgEmpImageDblClick();
    void spnSaveClick();
    void cmdScanClick();

    // Shows the current row's picture, sized and centred in its panel.
    void ShowImage();
    // Asks for a picture file (unless a scanned file is being loaded) and stores it in GImage.
    void LoadPicture();

protected:
    void applyUpdates() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPicture(const QImage &picture);
    void centrePicture();

    QImage m_picture;
    bool m_scanning = false;
    bool m_clearDefaults = false;
};

void RegisterEmployeeImages();
