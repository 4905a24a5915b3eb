#pragma once

#include "forms/fBaseBas.h"

#include <QStringList>

class QLabel;

// Writes a chosen logo file as LOGO.BMP into the HR global folder and into the global folder
// of every sibling product installed here: a ".jpg" file is read as a JPEG picture and saved
// as a bitmap, any other file is copied byte for byte. Returns the files written; throws
// DbError (with the system's text) when a file cannot be read or written.
QStringList SaveCompanyLogo(const QString &sourceFile);

// "Company Logo": shows LOGO.BMP of the HR global folder; Edit chooses a new picture, Save
// writes it for HR and the sibling products, Cancel shows the stored logo again.
class TfrmCmpImg : public TfrmBaseBasic
{
    Q_OBJECT
public:
    explicit TfrmCmpImg(QWidget *parent = nullptr);

    QLabel *imgLogo;
    // The file name the open dialog holds (the one chosen now or before).
    QString DialogFileName;

    void FormCreate() override;
    void FormShow() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;

    // Loads LOGO.BMP of the HR global folder: none when the folder has no logo; a logo that
    // cannot be read is shown as an error with its text.
    void LoadStoredLogo();

protected:
    void showHelp() override;

private:
    void showChanging(bool changing);
};
