#pragma once

#include "forms/fBaseBlk.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// "Browse Directories": a drive (root) box, the sub-folders of the current folder (".." goes up,
// a double click goes in), a label with the current folder, OK and Cancel. The caller sets
// Directory, shows the dialog modally and on OK reads Directory.
class TfrmDirectoryDialog : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmDirectoryDialog(QWidget *parent = nullptr);

    QComboBox *cboDrive;
    QListWidget *lstFolders;
    QLabel *lblDirectory;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    QString Directory;

    void FormCreate() override;
    void FormShow() override;
    // Moves the list to a folder; throws when the folder cannot be shown.
    void setListFolder(const QString &folder);
    QString listFolder() const { return m_folder; }
    void cmdOKClick();
    void cmdCancelClick();

private:
    QString m_folder;
};
