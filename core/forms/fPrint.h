#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;
class QTableWidget;
class TfrmExcel;

// "Print Screen": a report grid filled by its opener, printed, previewed, set up and exported
// to a workbook. The grid's print settings are printset.ini [grdRep] (the grid's name, so
// every report shown here shares them); the export choices are GlobalPrint.ini [frmPrint]
// beside the global system file (in the global folder on a server site), written only when the
// export is confirmed.
class TfrmPrint : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrint(QWidget *parent = nullptr);

    QTableWidget *GrdRep;
    QPushButton *cmdPrint;
    QPushButton *cmdPreview;
    QPushButton *cmdSettings;
    QPushButton *cmdExcel;
    QPushButton *cmdExit;

    // The opener's layout: column widths, row count (cells emptied).
    void SetColumns(const QList<int> &widths, int rows);
    // A cell's text, bold or not, merged over `span` columns from it.
    void SetCell(int row, int column, const QString &text, bool bold = false, int span = 1);

    void cmdPrintClick();
    void cmdPreviewClick();
    void cmdSettingsClick();
    void cmdExcelClick();

    // The export settings file: GlobalSystemFile of Reraru.Ini with "GlobalPrint.ini"
    // appended directly (a bare name, in the Windows folder, when that is empty); on a server
    // site, whose global system file is a database, "GlobalPrint.ini" in the global folder.
    static QString ExportSettingsFile();
    // Runs the export dialog (exec by default; tests script it).
    static std::function<int(TfrmExcel &)> RunExport;
    // Exports a report grid through the export dialog, its choices kept in the export
    // settings file under `section` and written only when the dialog returns OK.
    static void ExportGrid(QTableView *grid, QWidget *parent, const QString &section);
};
