#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;
class QTreeWidget;
struct ExcelExportGrid;
struct ExcelExportList;

// "Excel": writes a column grid or a report-style list into a workbook. The opener sets
// ListView (or leaves it null) and Grid and FirstRow, fills edtFile, cbxHeader, sprow and
// cboCol from its own saved settings, runs the dialog and, on OK, saves the four choices.
//
// The grid's row 0 is its title row (the horizontal header); hidden columns and columns of
// width 0 are left out, merged cells (spans) are written once at their first cell, and a
// cell whose font is exactly bold is written bold. The list's items are its top-level items:
// column 0 is the item's caption and the further columns its sub-items.
class TfrmExcel : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExcel(QWidget *parent = nullptr);

    QTreeWidget *ListView = nullptr;
    QTableView *Grid = nullptr;
    int FirstRow = 1;

    QLineEdit *edtFile;
    QToolButton *cmdFile;
    QCheckBox *cbxHeader;
    QComboBox *cboCol;
    QSpinBox *sprow;
    QProgressBar *pbCol;
    QProgressBar *pbRow;
    QPushButton *cmdwrite;
    QPushButton *cmdCancel;

    void FormCreate();
    void cmdFileClick();
    void cmdCancelClick();
    // The export; errors reach the caller with the dialog still open.
    void cmdwriteClick();

    // What the export reads from the controls.
    static ExcelExportGrid GridContents(const QTableView &grid);
    static ExcelExportList ListContents(const QTreeWidget &list);
};
