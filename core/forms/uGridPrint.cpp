/*
 * Prints, previews and configures a table view, with settings kept per section in an ini file.
 * Printing and previewing take the same path: load the section, put orientation and margins on the
 * printer, then let RenderGrid draw the rows page by page. That order matters, because RenderGrid
 * measures the page from the printer as it finds it. The settings dialog only edits and saves; the
 * next print picks the values up because it loads the file afresh.
 */
#include "uGridPrint.h"

#include "IniFile.h"
#include "Paths.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTableView>

namespace { namespace KESTRUM_UNITY_ID {

// Only PrintGrid acts on it: when not empty it replaces the print dialog, until SetGridPrintFile
// changes it.
QString printFile;

struct Column
{
    // The model's column number, which stays the same when columns are moved on screen; the place
    // in the list gives the printed position.
    int logical;
    double width;
};

// Walks the header by visual position and turns each into a logical index, so columns the user has
// dragged print where they are seen. With logical column 2 dragged to the front of three, the list
// holds 2, 0, 1.
QList<Column> printedColumns(const QTableView &grid)
{
    QList<Column> columns;
    const QHeaderView *header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // Leaving out zero widths also means that a list with entries has a total width above 0,
        // which RenderGrid divides by.
        if (grid.isColumnHidden(logical) || header->sectionSize(logical) <= 0)
            continue;
        columns << Column{logical, double(header->sectionSize(logical))};
    }
    return columns;
}

void setUp(QPrinter &printer, const GridPrintSettings &settings)
{
    printer.setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(settings.marginMm, settings.marginMm, settings.marginMm, settings.marginMm),
                           QPageLayout::Millimeter);
}

} } // namespace KESTRUM_UNITY_ID

QString GridPrintSettings::FileName()
{
    return paths::join(GetLocalDataDirectory(), QStringLiteral("printset.ini"));
}

GridPrintSettings GridPrintSettings::Load(const QString &section)
{
    GridPrintSettings s;
    // Without a file the member initialisers stand; the fallbacks given to the reads below repeat
    // them and must be kept in step.
    if (!QFile::exists(paths::resolveCaseInsensitive(FileName())))
        return s;
    const IniFile ini(FileName());
    s.title = ini.readString(section, QStringLiteral("Title"));
    s.landscape = ini.readBool(section, QStringLiteral("Landscape"), false);
    // A value outside the dialog's range is pulled to the nearest limit: 2 becomes 4 and 100
    // becomes 48.
    s.fontSize = qBound(4, ini.readInteger(section, QStringLiteral("FontSize"), 9), 48);
    s.marginMm = qBound(0, ini.readInteger(section, QStringLiteral("MarginMm"), 10), 50);
    s.gridLines = ini.readBool(section, QStringLiteral("GridLines"), true);
    return s;
}

void GridPrintSettings::Save(const QString &section) const
{
    IniFile ini(FileName());
    ini.writeString(section, QStringLiteral("Title"), title);
    ini.writeBool(section, QStringLiteral("Landscape"), landscape);
    ini.writeInteger(section, QStringLiteral("FontSize"), fontSize);
    ini.writeInteger(section, QStringLiteral("MarginMm"), marginMm);
    ini.writeBool(section, QStringLiteral("GridLines"), gridLines);
}

void RenderGrid(QPrinter &printer, const QTableView &grid, const GridPrintSettings &settings)
{
    using namespace KESTRUM_UNITY_ID;
    const QAbstractItemModel *model = grid.model();
    const QList<Column> columns = printedColumns(grid);
    QPainter painter(&printer);
    if (!model || columns.isEmpty())
        return;
    // Printer pixels of the area inside the margins. Its origin is dropped because the painter's
    // 0,0 already is the corner of that area.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF area(0, 0, page.width(), page.height());
    QFont font = grid.font();
    font.setPointSize(settings.fontSize);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(font);
    // Measured through the painter, so the height is in printer pixels; the grid's own metrics
    // would be in screen pixels.
    const double rowHeight = painter.fontMetrics().height() * 1.4;
    double total = 0;
    for (const Column &c : columns)
        total += c.width;
    // Fits the columns to the page width: widths of 100, 200 and 100 on an area 8000 wide give a
    // scale of 20 and cells of 2000, 4000 and 2000.
    const double scale = area.width() / total;
    const QString title = settings.title.isEmpty() ? grid.window()->windowTitle() : settings.title;

    double y = 0;
    // spans: the printed columns a cell covers (merged cells); 1 when not given.
    const auto drawRow = [&](const QStringList &texts, const QList<bool> &bolds, const QList<int> &spans = {}) {
        double x = 0;
        for (int i = 0; i < columns.size();) {
            // At least 1, so the loop moves on, and at most the columns that are left: at index 3
            // of 5 a span of 4 is cut to 2.
            const int span = qBound(1, spans.value(i, 1), int(columns.size()) - i);
            double width = 0;
            for (int k = i; k < i + span; ++k)
                width += columns.at(k).width * scale;
            const QRectF cell(x, y, width, rowHeight);
            painter.setFont(bolds.value(i) ? bold : font);
            painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, texts.value(i));
            if (settings.gridLines)
                painter.drawRect(cell);
            x += width;
            i += span;
        }
        y += rowHeight;
    };
    const auto drawHeader = [&]() {
        if (!title.isEmpty()) {
            painter.setFont(bold);
            painter.drawText(QRectF(0, y, area.width(), rowHeight), Qt::AlignVCenter | Qt::AlignLeft, title);
            y += rowHeight * 1.5;
        }
        // A grid without a shown header row (a report grid) prints none.
        if (grid.horizontalHeader()->isHidden())
            return;
        QStringList texts;
        QList<bool> bolds;
        for (const Column &c : columns) {
            texts << model->headerData(c.logical, Qt::Horizontal).toString();
            bolds << true;
        }
        drawRow(texts, bolds);
    };
    drawHeader();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (grid.isRowHidden(row))
            continue;
        // Tested before drawing, so a row is not split across pages. With height 1000 and rows of
        // 140, title and header end at 350, four rows end at 910, and the fifth, which would end
        // at 1050, moves to a new page.
        if (y + rowHeight > area.height()) {
            printer.newPage();
            // Reset before drawHeader, which draws from the current y.
            y = 0;
            drawHeader();
        }
        QStringList texts;
        QList<bool> bolds;
        QList<int> spans;
        for (const Column &c : columns) {
            const QModelIndex index = model->index(row, c.logical);
            texts << model->data(index).toString();
            bolds << model->data(index, Qt::FontRole).value<QFont>().bold();
            spans << grid.columnSpan(row, c.logical);
        }
        drawRow(texts, bolds, spans);
    }
}

// The printer is set up before the dialog gets it, and RenderGrid measures the page after the
// dialog has closed, so it follows what the user changed there. The grid must not be null.
bool PrintGrid(QTableView *grid, const QString &section)
{
    const GridPrintSettings settings = GridPrintSettings::Load(section);
    QPrinter printer(QPrinter::HighResolution);
    KESTRUM_UNITY_ID::setUp(printer, settings);
    if (!KESTRUM_UNITY_ID::printFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(KESTRUM_UNITY_ID::printFile);
    } else {
        QPrintDialog dialog(&printer, grid);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    RenderGrid(printer, *grid, settings);
    return true;
}

void PreviewGrid(QTableView *grid, const QString &section)
{
    const GridPrintSettings settings = GridPrintSettings::Load(section);
    QPrinter printer(QPrinter::HighResolution);
    KESTRUM_UNITY_ID::setUp(printer, settings);
    QPrintPreviewDialog preview(&printer, grid);
    preview.setObjectName(QStringLiteral("dlgGridPreview"));
    // The preview asks for the pages again when its layout changes, so RenderGrid can run several
    // times and measures the page each time.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [grid, settings](QPrinter *p) { RenderGrid(*p, *grid, settings); });
    preview.exec();
}

bool EditGridPrintSettings(QTableView *grid, const QString &section)
{
    GridPrintSettings settings = GridPrintSettings::Load(section);
    QDialog dialog(grid);
    dialog.setObjectName(QStringLiteral("dlgGridPrintSettings"));
    dialog.setWindowTitle(QStringLiteral("Print Settings"));
    auto *form = new QFormLayout(&dialog);
    auto *edtTitle = new QLineEdit(settings.title, &dialog);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    auto *cboOrientation = new QComboBox(&dialog);
    cboOrientation->setObjectName(QStringLiteral("cboOrientation"));
    cboOrientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    // Index 1 stands for landscape here and when the choice is read back; it follows the order of
    // the items added above.
    cboOrientation->setCurrentIndex(settings.landscape ? 1 : 0);
    auto *spnFont = new QSpinBox(&dialog);
    spnFont->setObjectName(QStringLiteral("spnFontSize"));
    // The same limits as in Load; change both together, or a saved value could be altered when it
    // is read.
    spnFont->setRange(4, 48);
    spnFont->setValue(settings.fontSize);
    auto *spnMargin = new QSpinBox(&dialog);
    spnMargin->setObjectName(QStringLiteral("spnMargin"));
    spnMargin->setRange(0, 50);
    spnMargin->setSuffix(QStringLiteral(" mm"));
    spnMargin->setValue(settings.marginMm);
    auto *chkLines = new QCheckBox(QStringLiteral("Print grid lines"), &dialog);
    chkLines->setObjectName(QStringLiteral("chkGridLines"));
    chkLines->setChecked(settings.gridLines);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(QStringLiteral("Title"), edtTitle);
    form->addRow(QStringLiteral("Orientation"), cboOrientation);
    form->addRow(QStringLiteral("Font size"), spnFont);
    form->addRow(QStringLiteral("Margins"), spnMargin);
    form->addRow(chkLines);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings.title = edtTitle->text();
    settings.landscape = cboOrientation->currentIndex() == 1;
    settings.fontSize = spnFont->value();
    settings.marginMm = spnMargin->value();
    settings.gridLines = chkLines->isChecked();
    settings.Save(section);
    return true;
}

void SetGridPrintFile(const QString &pdfFile)
{
    KESTRUM_UNITY_ID::printFile = pdfFile;
}

QString GridPrintFile()
{
    return KESTRUM_UNITY_ID::printFile;
}
