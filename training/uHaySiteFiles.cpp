#include "uHaySiteFiles.h"

#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "Workbook.h"
#include "uHayFiles.h"

#include <QFile>
#include <QFileInfo>

namespace { namespace KESTRUM_UNITY_ID {

// One workbook column: the settings' row 1 (a column or a query), row 2 (the kind) and row 3
// (the heading of the upload's preview and of the template).
struct Column
{
    const char *name;
    const char *kind;
    const char *heading;
};

QList<QStringList> settingsRows(const QList<Column> &columns)
{
    QList<QStringList> rows(3);
    for (const Column &c : columns) {
        rows[0] << QString::fromLatin1(c.name);
        rows[1] << QString::fromLatin1(c.kind);
        rows[2] << QString::fromLatin1(c.heading);
    }
    return rows;
}

// The evaluation: who the employee is, then the ratings the evaluator fills in and the
// upload stores.
const QList<Column> &evaluationColumns()
{
    static const QList<Column> columns{
        {"StaffNo", "MASTER", "Staff No"},
        {"Surname", "MASTER", "Surname"},
        {"Forenames", "MASTER", "Forenames"},
        {"JobTitle", "MASTER", "Job Title"},
        {"aRating", "IMPORT", "Total Results Rating"},
        {"aFinancial", "IMPORT", "Financials"},
        {"aEmployer", "IMPORT", "Employer"},
        {"aCustomers", "IMPORT", "Customers"},
        {"aProcesses", "IMPORT", "Processes"},
        {"aCapabilities", "IMPORT", "Total Capabilities Rating"},
        {"aDrive", "IMPORT", "Drive with energy"},
        {"aFocus", "IMPORT", "Focus & Execute"},
        {"aImpact", "IMPORT", "Impact & Energise"},
        {"aGuide", "IMPORT", "Guide with Passion"},
        {"aIndividual", "IMPORT", "Total Individual Rating"},
        {"aPotential", "IMPORT", "Potential"},
        {"mComments", "IMPORT", "Comments"},
    };
    return columns;
}

// The employee data download: the employee and the evaluation of the period chosen.
const QList<Column> &employeeColumns()
{
    static const QList<Column> columns{
        {"StaffNo", "MASTER", "Staff No"},
        {"Surname", "MASTER", "Surname"},
        {"Forenames", "MASTER", "Forenames"},
        {"JobTitle", "MASTER", "Job Title"},
        {"Department", "MASTER", "Department"},
        {"aRating", "", "Total Results Rating"},
        {"aPotential", "", "Potential"},
        {"aHayRole", "", "Hay Role"},
        {"bHayPoint", "", "Hay Point/Score"},
        {"aHayCat", "", "Hay Category"},
        {"aHayGrade", "", "Hay Grade"},
    };
    return columns;
}

// The round table: the role, division and points agreed, and last year's rating beside them.
const QList<Column> &roundTableColumns()
{
    static const QList<Column> columns{
        {"StaffNo", "MASTER", "Staff No"},
        {"Surname", "MASTER", "Surname"},
        {"Forenames", "MASTER", "Forenames"},
        {"select aRating from HayEval where StaffNo = %Staffno% and dFrom = %LastS%", "SQL", "Last Year Rating"},
        {"aRating", "IMPORT", "Total Results Rating"},
        {"aHayRole", "IMPORT", "Hay Role"},
        {"aHayDivision", "IMPORT", "Hay Div"},
        {"bHayPoint", "IMPORT", "Hay Point/Score"},
    };
    return columns;
}

// The pay upload: the pay figures of the period.
const QList<Column> &payColumns()
{
    static const QList<Column> columns{
        {"StaffNo", "MASTER", "Staff No"},
        {"Surname", "MASTER", "Surname"},
        {"bFixed", "IMPORT", "Total Fixed"},
        {"bCashTarget", "IMPORT", "Total Cash"},
        {"bBonusTotal", "IMPORT", "Total Bonus"},
        {"bCommision", "IMPORT", "Target Commission"},
        {"bIncrease", "IMPORT", "% Increase"},
        {"bEurincrease", "IMPORT", "Euro Increase"},
    };
    return columns;
}

// A template: its title in A1, the period line in A2, the headings in row 4 above the data,
// which starts at A5 (HayLoc.ini).
office::WorkbookData templateBook(const QString &title, const QList<Column> &columns)
{
    office::WorkbookData book;
    office::Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    office::Cell &heading = sheet.at(1, 1);
    heading.value = title;
    heading.format.bold = true;
    heading.format.fontSize = 14;
    sheet.at(2, 1).value = QStringLiteral("Period:");
    for (int c = 0; c < columns.size(); ++c) {
        office::Cell &cell = sheet.at(4, c + 1);
        cell.value = QString::fromLatin1(columns.at(c).heading);
        cell.format.bold = true;
        sheet.columnWidths.insert(c + 1, c < 4 ? 16 : 14);
    }
    book.sheets << sheet;
    return book;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

QStringList WriteHaySiteFiles(const QString &folder)
{
    QStringList written;
    const auto missing = [&](const QString &name) {
        const QString path = paths::join(folder, name);
        if (QFileInfo::exists(paths::resolveCaseInsensitive(path)))
            return QString();
        written << name;
        return path;
    };
    const struct
    {
        const char *file;
        const QList<Column> &columns;
    } settings[] = {{"GrdSet.csv", evaluationColumns()},
                    {"GrdEmp.csv", employeeColumns()},
                    {"GrdRT.csv", roundTableColumns()},
                    {"GrdPay.csv", payColumns()}};
    for (const auto &s : settings) {
        if (const QString path = missing(QString::fromLatin1(s.file)); !path.isEmpty())
            WriteCsvFile(path, settingsRows(s.columns));
    }
    // Workbook text, stored value: the yes-and-no columns read as words in the workbook.
    const QList<QStringList> yesNo{{QStringLiteral("Yes"), QStringLiteral("True")}, {QStringLiteral("No"), QStringLiteral("False")}};
    for (const char *file : {"HayTrans.csv", "HayEmpTrans.csv", "HayRT.csv", "HayPayTrans.csv"}) {
        if (const QString path = missing(QString::fromLatin1(file)); !path.isEmpty())
            WriteCsvFile(path, yesNo);
    }
    const struct
    {
        const char *file;
        const char *title;
        const QList<Column> &columns;
    } templates[] = {{"HayempEval.xls", "Hay Employee Evaluation", evaluationColumns()},
                     {"HayEmpExport.xls", "Employee Data", employeeColumns()},
                     {"HayRT.xls", "Hay Round Table", roundTableColumns()}};
    for (const auto &t : templates) {
        if (const QString path = missing(QString::fromLatin1(t.file)); !path.isEmpty())
            office::writeWorkbook(templateBook(QString::fromLatin1(t.title), t.columns), path);
    }
    // Where the data starts: the downloads by column letter, the uploads by column number.
    if (const QString path = missing(QStringLiteral("HayLoc.ini")); !path.isEmpty()) {
        IniFile ini(path);
        for (const char *section : {"eval", "empDown", "RTDown"}) {
            ini.writeString(QString::fromLatin1(section), QStringLiteral("Col"), QStringLiteral("A"));
            ini.writeInteger(QString::fromLatin1(section), QStringLiteral("Row"), 5);
        }
        for (const char *section : {"EvalUp", "PayUp", "RTUP"}) {
            ini.writeInteger(QString::fromLatin1(section), QStringLiteral("Col"), 1);
            ini.writeInteger(QString::fromLatin1(section), QStringLiteral("Row"), 5);
        }
    }
    // Like every site file, for the owner and the site's group only, which may change them.
    for (const QString &name : std::as_const(written))
        QFile::setPermissions(paths::join(folder, name), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                             | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    return written;
}
