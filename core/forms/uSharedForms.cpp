/*
 * Helpers that work on widgets, and the hooks that give the shared code a busy cursor and a
 * desktop opener. Category colours pass through a colour name and end in ColourFromName, which
 * returns a colour for whatever text it gets. The grid export asks for a file, reads the grid,
 * writes the workbook and opens its folder, and goes no further after a cancel or a failed write.
 */
#include "uSharedForms.h"

#include "AutomationError.h"
#include "DBControl.h"
#include "DialogService.h"
#include "UnityId.h"
#include "fexcel.h"
#include "uExcelExport.h"
#include "uShared.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QPalette>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include "WaitCursor.h"
#include <memory>
#include <vector>

namespace { namespace KESTRUM_UNITY_ID {

// The class library's colour as red, green and blue from its number ($00BBGGRR).
QColor colourFromNumber(qint64 value)
{
    // 33023 is $0080FF: the low byte 255 is red, 128 is green and 0 is blue. Bits above the third
    // byte are dropped.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} } // namespace KESTRUM_UNITY_ID

// Tries fixed names, then palette names, then a number, and falls back to lime. The text is
// trimmed and upper-cased first, so the table keys have to be in upper case.
QColor ColourFromName(const QString &name)
{
    // These values are red-green-blue, the reverse of the numbers parsed below: 0x800000 for
    // CLMAROON is a dark red, whereas the text "$800000" gives a dark blue.
    static const QHash<QString, QRgb> named{
        {QStringLiteral("CLBLACK"), 0x000000},      {QStringLiteral("CLMAROON"), 0x800000},
        {QStringLiteral("CLGREEN"), 0x008000},      {QStringLiteral("CLOLIVE"), 0x808000},
        {QStringLiteral("CLNAVY"), 0x000080},       {QStringLiteral("CLPURPLE"), 0x800080},
        {QStringLiteral("CLTEAL"), 0x008080},       {QStringLiteral("CLGRAY"), 0x808080},
        {QStringLiteral("CLSILVER"), 0xC0C0C0},     {QStringLiteral("CLRED"), 0xFF0000},
        {QStringLiteral("CLLIME"), 0x00FF00},       {QStringLiteral("CLYELLOW"), 0xFFFF00},
        {QStringLiteral("CLBLUE"), 0x0000FF},       {QStringLiteral("CLFUCHSIA"), 0xFF00FF},
        {QStringLiteral("CLAQUA"), 0x00FFFF},       {QStringLiteral("CLWHITE"), 0xFFFFFF},
        {QStringLiteral("CLLTGRAY"), 0xC0C0C0},     {QStringLiteral("CLDKGRAY"), 0x808080},
        {QStringLiteral("CLMONEYGREEN"), 0xC0DCC0}, {QStringLiteral("CLSKYBLUE"), 0xA6CAF0},
        {QStringLiteral("CLCREAM"), 0xFFFBF0},      {QStringLiteral("CLMEDGRAY"), 0xA4A0A0},
    };
    // The role is looked up in the palette at each call, so the result follows a change of the
    // application's colours.
    static const QHash<QString, QPalette::ColorRole> system{
        {QStringLiteral("CLWINDOW"), QPalette::Base},          {QStringLiteral("CLWINDOWTEXT"), QPalette::Text},
        {QStringLiteral("CLBTNFACE"), QPalette::Button},       {QStringLiteral("CLBTNTEXT"), QPalette::ButtonText},
        {QStringLiteral("CLHIGHLIGHT"), QPalette::Highlight},  {QStringLiteral("CLHIGHLIGHTTEXT"), QPalette::HighlightedText},
        {QStringLiteral("CLINFOBK"), QPalette::ToolTipBase},   {QStringLiteral("CLINFOTEXT"), QPalette::ToolTipText},
    };
    const QString key = name.trimmed().toUpper();
    if (const auto it = named.constFind(key); it != named.constEnd())
        return QColor(it.value());
    if (const auto it = system.constFind(key); it != system.constEnd())
        return QApplication::palette().color(it.value());
    bool ok = false;
    const qint64 number = key.startsWith(QLatin1Char('$')) ? key.mid(1).toLongLong(&ok, 16)
                          : key.startsWith(QLatin1String("0X")) ? key.mid(2).toLongLong(&ok, 16)
                                                                 : key.toLongLong(&ok, 10);
    if (ok && number >= 0)
        return KESTRUM_UNITY_ID::colourFromNumber(number);
    return QColor(0x00FF00);
}

QColor CategoryColour(const QString &category)
{
    return ColourFromName(CategoryColourName(category));
}

// Works on existing items only: a cell without one stays without, and no item is created or
// deleted, so pointers to items stay valid.
void ClearGrid(QTableWidget *grid)
{
    if (!grid)
        return;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            QTableWidgetItem *item = grid->item(row, column);
            if (!item)
                continue;
            item->setIcon(QIcon());
            item->setText(QString());
            item->setBackground(Qt::white);
            QFont font = item->font();
            font.setBold(false);
            font.setItalic(false);
            font.setUnderline(false);
            item->setFont(font);
        }
    }
}

void StripButtonAccelerators(QWidget *form)
{
    if (!form)
        return;
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
        QString caption = button->text();
        // "&Save" becomes "Save"; a later & in the caption stays.
        const int amp = int(caption.indexOf(QLatin1Char('&')));
        if (amp < 0)
            continue;
        caption.remove(amp, 1);
        button->setText(caption);
    }
}

QString GetDataFieldName(QWidget *control, bool &hasField)
{
    // A null control fails this cast and the next test, and so ends with hasField false.
    if (auto *dataAware = dynamic_cast<DBControl *>(control)) {
        hasField = true;
        return dataAware->dataField();
    }
    // Another control may publish the field as a property of that name.
    if (control && control->metaObject()->indexOfProperty("dataField") >= 0) {
        // The lookup above sees declared properties only; one added at run time with setProperty
        // does not count.
        hasField = true;
        return control->property("dataField").toString();
    }
    hasField = false;
    return {};
}

bool ExportGridToExcel(QTableView *grid)
{
    if (!grid)
        return false;
    const QString fileName = DialogService::instance().getSaveFileName(QString(), QString(),
                                                                       QStringLiteral("Excel (*.xls);;All files (*)"));
    if (fileName.isEmpty())
        return false;
    try {
        // Only AutomationError is turned into an error box; other exceptions pass to the caller.
        SaveGridAsWorkbook(TfrmExcel::GridContents(*grid), fileName);
    } catch (const AutomationError &e) {
        dialogs::showError(e.message());
        return false;
    }
    OpenWithShell(QFileInfo(fileName).absolutePath());
    return true;
}

void InstallSharedUi()
{
    // Each busy(true) puts on an hourglass that the matching busy(false) takes off.
    SetBusyCursorHook([](bool busy) {
        // Static, so the cursors outlive the call. After true, true, false one is left and the
        // hourglass stays; a surplus false finds the list empty and does nothing.
        static std::vector<std::unique_ptr<WaitCursor>> on;
        if (busy)
            on.push_back(std::make_unique<WaitCursor>());
        else if (!on.empty())
            on.pop_back();
    });
    SetShellOpener([](const QString &pathOrUrl) {
        // Text with "://" is opened as a URL. A plain path goes through fromLocalFile, which keeps
        // characters such as # and % as part of the file name.
        const bool isUrl = pathOrUrl.contains(QLatin1String("://"));
        return QDesktopServices::openUrl(isUrl ? QUrl(pathOrUrl) : QUrl::fromLocalFile(pathOrUrl));
    });
}
