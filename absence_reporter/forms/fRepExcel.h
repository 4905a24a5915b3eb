#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace absrep {

// "Excel": the reporter's export dialog for one table: the workbook file, the first sheet
// row and column, the header choice, and a row and a column progress bar. Write exports
// (the dialog stays open on an error) and closes with OK.
class TfrmExcel : public QDialog
{
    Q_OBJECT
public:
    TfrmExcel(QTableWidget *grid, QWidget *parent = nullptr);

    QLineEdit *edtFile;
    QToolButton *cmdFile;
    QSpinBox *sprow;
    QComboBox *cboCol;
    QCheckBox *cbxHeader;
    QProgressBar *pbRow, *pbCol;
    QPushButton *cmdwrite, *cmdCancel;

    void cmdFileClick();
    void cmdwriteClick();

private:
    QTableWidget *m_grid;
};

} // namespace absrep

// Sends a table to a workbook through the export dialog, the dialog's choices kept in
// Larvesh.ini under the exporting form's name (stored only after a write).
void WriteGridToExcel(QTableWidget *grid, const QString &formName, QWidget *parent = nullptr);
