/*
 * Reads site-defined menu entries from the Menu table, matches them to menu or navigation items,
 * and runs what an entry names. ReadCustomMenuRows turns the table into rows, the two Find
 * functions return an index into that list or -1, and RunCustomMenuAction takes the chosen row. A
 * row can start a child library, an automation object or a program, whose command line is split by
 * ParseCustomCommandLine.
 */
#include "uCustomMenus.h"

#include "Automation.h"
#include "Database.h"
#include "Paths.h"
#include "UnityId.h"
#include "uChildApi.h"
#include "uShared.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// Only the word "true", in any case and with blanks around it, counts; null, empty text and "1"
// are false.
bool logical(const QVariant &value)
{
    return value.toString().trimmed().toUpper() == QLatin1String("TRUE");
}

QString withoutAccelerators(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} } // namespace KESTRUM_UNITY_ID

bool CustomMenuRow::HasAction() const
{
    return !className.isEmpty() || !dllName.isEmpty() || !exeName.isEmpty();
}

QList<CustomMenuRow> ReadCustomMenuRows(Database &db)
{
    const ResultSet rows = db.select(QStringLiteral("select * from Menu"));
    const auto column = [&rows](const char *name) { return rows.columnIndex(QLatin1String(name)); };
    const int item = column("Aitem"), tag = column("Itag"), className = column("AclassName"), dll = column("AdllName"),
              exe = column("AExeName"), menu = column("Amenu"), index = column("IIndex"), replace = column("lreplace"),
              outlook = column("LOutlookBar"), list = column("AoutLookBar"), outlookItem = column("AoutLookItem"),
              position = column("iOutLookPos"), image = column("IImage");
    QList<CustomMenuRow> result;
    result.reserve(rows.rows.size());
    for (const QVariantList &values : rows.rows) {
        // value() gives an empty QVariant for an index outside the row, which reads as empty text,
        // 0 or false.
        const auto text = [&values](int i) { return values.value(i).toString().trimmed(); };
        CustomMenuRow row;
        row.item = text(item);
        row.tag = values.value(tag).toInt();
        row.className = text(className);
        row.dllName = text(dll);
        row.exeName = text(exe);
        row.menu = text(menu);
        row.index = values.value(index).toInt();
        row.replace = KESTRUM_UNITY_ID::logical(values.value(replace));
        row.outlookBar = KESTRUM_UNITY_ID::logical(values.value(outlook));
        row.outlookList = text(list);
        row.outlookItem = text(outlookItem);
        row.outlookPosition = values.value(position).toInt();
        row.image = values.value(image).toInt();
        result.append(row);
    }
    return result;
}

// "Staff Report" becomes "NewMnuStaffReport". A caption that leaves a character outside letters,
// digits and underscore, such as "R&D", gives an empty string, which callers must expect.
QString CustomMenuItemName(const QString &caption)
{
    QString name = QStringLiteral("NewMnu") + caption;
    name.remove(QLatin1Char(' '));
    name = name.trimmed();
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return valid.match(name).hasMatch() ? name : QString();
}

// The comparison is exact, case included, and the first matching row wins.
int FindCustomNavigationRow(const QList<CustomMenuRow> &rows, const QString &itemText)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).outlookItem == itemText)
            return i;
    }
    return -1;
}

// A component name match in any row goes before a caption match, even one in an earlier row. With
// site set, ampersands are dropped on both sides, so "&Reports" finds "Reports"; otherwise they
// must agree.
int FindCustomMenuRow(const QList<CustomMenuRow> &rows, const QString &componentName, const QString &caption, bool site)
{
    if (!componentName.isEmpty()) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).menu == componentName)
                return i;
        }
    }
    const QString key = site ? KESTRUM_UNITY_ID::withoutAccelerators(caption) : caption;
    for (int i = 0; i < rows.size(); ++i) {
        const QString item = site ? KESTRUM_UNITY_ID::withoutAccelerators(rows.at(i).item) : rows.at(i).item;
        if (item == key)
            return i;
    }
    return -1;
}

CustomProgramCall ParseCustomCommandLine(const QString &commandLine)
{
    CustomProgramCall call;
    // Quoted words stay whole, so a program path with blanks needs quotes in the table. The first
    // word is the program and the rest are its arguments.
    QStringList words = QProcess::splitCommand(commandLine.trimmed());
    if (words.isEmpty())
        return call;
    const QString given = paths::normalise(words.takeFirst());
    call.arguments = words;
    const QString asPath = paths::resolveCaseInsensitive(given);
    // A name with a slash is taken as a path and is not searched for. A bare name is used if such
    // a file exists, then looked up on the search path, and otherwise kept as given.
    if (given.contains(QLatin1Char('/')) || QFileInfo::exists(asPath)) {
        call.program = asPath;
    } else {
        const QString found = QStandardPaths::findExecutable(given);
        call.program = found.isEmpty() ? given : found;
    }
    return call;
}

// Only the first action filled in runs: library, then class, then program. A row with none of them
// does nothing and raises no error.
void RunCustomMenuAction(const CustomMenuRow &row, TChildLibrary &library, const QString &staffNo, const QString &group)
{
    if (!row.dllName.isEmpty()) {
        if (!library.LoadChildLibrary(row.dllName))
            throw std::runtime_error(
                QStringLiteral("The library %1 could not be loaded: %2").arg(row.dllName, library.LastError()).toStdString());
        // The library receives the settings, employee and group before its window is shown.
        library.SetChildIniFile();
        library.SetChildProduct();
        library.SetChildEmployee(staffNo);
        library.SetChildVersion();
        library.SetChildGroup(group);
        library.ShowChildWindow(true);
        return;
    }
    if (!row.className.isEmpty()) {
        AutomationHandle object = automation::createOrGetActiveObject(row.className);
        const QList<QPair<QString, QString>> properties = {
            {QStringLiteral("inifile"), TChildLibrary::IniFileText()},
            {QStringLiteral("product"), TChildLibrary::ProductText()},
            {QStringLiteral("staffno"), staffNo},
        };
        for (const auto &[name, value] : properties) {
            try {
                object->setProperty(name, value);
            } catch (const std::exception &) {
                // An object without the property still shows its window.
            }
        }
        // Outside the try above, so a failure to show the window reaches the caller, unlike a
        // property that could not be set.
        object->call(QStringLiteral("showmessage"));
        object.reset();
        return;
    }
    if (!row.exeName.isEmpty()) {
        const CustomProgramCall call = ParseCustomCommandLine(row.exeName);
        bool started = false;
        // The two ways of starting report differently: StartProgram counts as success from 32
        // upwards, startDetached returns a bool. With arguments, the program starts in its own
        // folder.
        if (call.arguments.isEmpty())
            started = StartProgram(call.program) >= 32;
        else
            started = QProcess::startDetached(call.program, call.arguments, QFileInfo(call.program).absolutePath());
        if (!started)
            throw std::runtime_error(QStringLiteral("The program %1 could not be started").arg(row.exeName).toStdString());
    }
}
