/*
 * Moves the site preferences between four ini files and one SystemPreferences struct, and handles
 * the extra preferences one value at a time. A load fills the struct, KeepOtherUsersChanges merges
 * an edited copy, the struct it was made from and a newer load, and SaveSystemPreferences writes
 * the result. No preference is kept here between calls, so the struct and the files are the whole
 * state. The database functions supply the user codes and date fields the preferences refer to,
 * and the remaining helpers convert between stored text and typed values or choice indexes.
 */
#include "uPreferences.h"

#include "Database.h"
#include "IniFile.h"
#include "UnityId.h"
#include "uMessages.h"
#include "uSettings.h"

#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// A bare file name without a folder, unlike Bio.ini and centglb.ini below: the scaling belongs to
// the workstation, not to the shared folders.
const QString kReraru = QStringLiteral("Reraru.Ini");
const QString kGeneral = QStringLiteral("General");
const QString kSettings = QStringLiteral("settings");
const QString kStaffNo = QStringLiteral("StaffNo");

} } // namespace KESTRUM_UNITY_ID

QString BioIniFileName()
{
    // No separator is put between folder and name, so the directory text has to end with its own.
    // The same holds for centglb.ini.
    return GetGlobalSystemDirectory() + QStringLiteral("Bio.ini");
}

QString CentGlbIniFileName()
{
    return GetCentralSystemDirectory() + QStringLiteral("centglb.ini");
}

int EducationDateFormatIndex(const QString &stored)
{
    // The comparison is exact and case-sensitive: "mm/yyyy" is not recognised and falls through to
    // 0.
    if (stored == QLatin1String("MM/YYYY"))
        return 1;
    if (stored == QLatin1String("YYYY"))
        return 2;
    return 0;
}

QString EducationDateFormatText(int index)
{
    // An index other than 1 or 2 becomes the full date. An unknown stored text is therefore loaded
    // as 0 and replaced by "DD/MM/YYYY" at the next save.
    return index == 1 ? QStringLiteral("MM/YYYY") : index == 2 ? QStringLiteral("YYYY") : QStringLiteral("DD/MM/YYYY");
}

// Builds a new struct from the files, with the fallback for a missing number or switch given at
// the read itself. These fallbacks repeat the initial values in the struct, so a change to one has
// to be made in both places. Without diary users the address map stays empty, and a later merge or
// save then has no addresses to handle.
SystemPreferences LoadSystemPreferences(const QStringList &diaryUsers)
{
    const IniFile global(GlobalIniFileName());
    const IniFile centglb(CentGlbIniFileName());
    SystemPreferences p;
    p.restrictNewEmployee = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("RestrictNewEmployee"), false);
    p.educationDateFormat = EducationDateFormatIndex(
        global.readString(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("EducationDateFormat"), QStringLiteral("DD/MM/YYYY")));
    // A missing Count still reads Desc_1, while a Count of 0 or less leaves the list empty. Desc_n
    // lands at list index n - 1, so Count 3 fills indexes 0 to 2.
    const int count = global.readInteger(QStringLiteral("WordProc"), QStringLiteral("Count"), 1);
    for (int n = 1; n <= count; ++n)
        p.wordProcessors << global.readString(QStringLiteral("WordProc"), QStringLiteral("Desc_%1").arg(n));
    p.wordProcessor = global.readInteger(QStringLiteral("WordProc"), QStringLiteral("Current"), 1);
    p.reminderType = centglb.readInteger(QStringLiteral("Reminders"), QStringLiteral("TYPE"), 0);
    // Each user code passed in gets a map entry, whether or not an address is stored for it, so
    // the map's keys are the users asked for.
    for (const QString &user : diaryUsers)
        p.userEmails.insert(user, centglb.readString(QStringLiteral("Email"), user));
    p.scaling = IniFile(KESTRUM_UNITY_ID::kReraru).readInteger(QStringLiteral("Resolution"), QStringLiteral("Scaling"), 100);
    p.generateStaffNo = global.readBool(KESTRUM_UNITY_ID::kStaffNo, QStringLiteral("GenerateStaffNo"), true);
    p.staffNoPadding = global.readInteger(KESTRUM_UNITY_ID::kStaffNo, QStringLiteral("StaffNoPadding"), 1);
    p.prefix = global.readString(KESTRUM_UNITY_ID::kStaffNo, QStringLiteral("Prefix"));
    p.suffix = global.readString(KESTRUM_UNITY_ID::kStaffNo, QStringLiteral("lsSuffix"));
    p.usePayGrades = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("UsePayGrades"), false);
    p.maskEnabled = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("MaskEnabled"), false);
    p.autoAddJobTitles = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("AutoAddJobTitles"), false);
    p.absencePartDay = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("AbsencePartDay"), false);
    p.checkFormPopups = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("CheckFormPopups"), false);
    p.calcTrainingCost = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("CalcTrainingCost"), false);
    p.useLocation = global.readBool(QStringLiteral("Cmphexp"), QStringLiteral("Uselocation"), false);
    p.ignorePPSCheck = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("IgnorePPSCheck"), false);
    p.payHistWorkHours = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("PayHistWorkHours"), false);
    // Like GenerateStaffNo this is on when the key is missing; the other switches read here
    // default to off.
    p.allowHol = global.readBool(KESTRUM_UNITY_ID::kSettings, QStringLiteral("allowHol"), true);
    p.archiveEmp = global.readBool(KESTRUM_UNITY_ID::kSettings, QStringLiteral("ArchiveEmp"), false);
    p.overlap = global.readBool(KESTRUM_UNITY_ID::kSettings, QStringLiteral("Overlap"), false);
    p.changesReport = global.readBool(QStringLiteral("Changes"), QStringLiteral("On"), false);
    p.jobEvaluation = global.readBool(QStringLiteral("Hay"), QStringLiteral("On"), false);
    p.outlook2007 = global.readBool(QStringLiteral("outlook"), QStringLiteral("2007"), false);
    p.serviceDateField = global.readString(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("ServiceDateField"));
    p.serviceDaysCurrent = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("ServiceDaysCurrent"), false);
    p.showExtraTab = global.readBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("ShowExtraTab"), false);
    // The unit is compared as text: a missing key counts as "1", and a stored text other than
    // exactly "1" gives unit 2.
    p.bioUnit = IniFile(BioIniFileName()).readString(QStringLiteral("Bio"), QStringLiteral("Units"), QStringLiteral("1")) == QLatin1String("1") ? 1 : 2;
    return p;
}

// Writes its values whether or not they were changed, so a struct loaded some time ago would put
// old values back over newer ones; pass it through KeepOtherUsersChanges first. The word processor
// descriptions and showExtraTab are loaded but not written here.
void SaveSystemPreferences(const SystemPreferences &p)
{
    IniFile(KESTRUM_UNITY_ID::kReraru).writeInteger(QStringLiteral("Resolution"), QStringLiteral("Scaling"), p.scaling);
    IniFile global(GlobalIniFileName());
    global.writeBool(KESTRUM_UNITY_ID::kSettings, QStringLiteral("ArchiveEmp"), p.archiveEmp);
    global.writeBool(KESTRUM_UNITY_ID::kSettings, QStringLiteral("allowHol"), p.allowHol);
    global.writeBool(KESTRUM_UNITY_ID::kSettings, QStringLiteral("Overlap"), p.overlap);
    global.writeBool(QStringLiteral("Changes"), QStringLiteral("On"), p.changesReport);
    global.writeBool(QStringLiteral("Hay"), QStringLiteral("On"), p.jobEvaluation);
    global.writeBool(QStringLiteral("outlook"), QStringLiteral("2007"), p.outlook2007);
    global.writeBool(KESTRUM_UNITY_ID::kStaffNo, QStringLiteral("GenerateStaffNo"), p.generateStaffNo);
    global.writeInteger(KESTRUM_UNITY_ID::kStaffNo, QStringLiteral("StaffNoPadding"), p.staffNoPadding);
    global.writeString(KESTRUM_UNITY_ID::kStaffNo, QStringLiteral("Prefix"), p.prefix);
    global.writeString(KESTRUM_UNITY_ID::kStaffNo, QStringLiteral("lsSuffix"), p.suffix);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("UsePayGrades"), p.usePayGrades);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("AutoAddJobTitles"), p.autoAddJobTitles);
    global.writeBool(QStringLiteral("Cmphexp"), QStringLiteral("Uselocation"), p.useLocation);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("IgnorePPSCheck"), p.ignorePPSCheck);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("PayHistWorkHours"), p.payHistWorkHours);
    global.writeInteger(QStringLiteral("WordProc"), QStringLiteral("Current"), p.wordProcessor);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("RestrictNewEmployee"), p.restrictNewEmployee);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("MaskEnabled"), p.maskEnabled);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("AbsencePartDay"), p.absencePartDay);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("CheckFormPopups"), p.checkFormPopups);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("CalcTrainingCost"), p.calcTrainingCost);
    global.writeBool(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("ServiceDaysCurrent"), p.serviceDaysCurrent);
    global.writeString(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("EducationDateFormat"), EducationDateFormatText(p.educationDateFormat));
    global.writeString(KESTRUM_UNITY_ID::kGeneral, QStringLiteral("ServiceDateField"), p.serviceDateField);
    // Mirrors the load: a unit other than 1 is stored as "2".
    IniFile(BioIniFileName()).writeString(QStringLiteral("Bio"), QStringLiteral("Units"), p.bioUnit == 1 ? QStringLiteral("1") : QStringLiteral("2"));
    IniFile centglb(CentGlbIniFileName());
    centglb.writeInteger(QStringLiteral("Reminders"), QStringLiteral("TYPE"), p.reminderType);
    // With another reminder type the addresses in the file stay as they are, so switching the
    // diary away from Outlook does not erase them.
    if (p.reminderType == 1) {
        for (auto it = p.userEmails.cbegin(); it != p.userEmails.cend(); ++it)
            centglb.writeString(QStringLiteral("email"), it.key(), it.value());
    }
}

// Three-way merge on a copy, so the caller's own struct is not altered. Example: padding was read
// as 4 and is now stored as 6. If this user left it at 4 the result is 6; if this user typed 5 the
// result is 5, and this user's change wins.
SystemPreferences KeepOtherUsersChanges(SystemPreferences edited, const SystemPreferences &read,
                                        const SystemPreferences &stored)
{
    // Takes a pointer to a member, so one lambda serves the bool, int and QString fields.
    // "Unchanged" means equal to the value read, so a value altered and then put back counts as
    // untouched. A new preference that is saved needs its own line below; without it, an old value
    // would overwrite what another user stored meanwhile.
    const auto keep = [&](auto member) {
        if (edited.*member == read.*member)
            edited.*member = stored.*member;
    };
    keep(&SystemPreferences::generateStaffNo);
    keep(&SystemPreferences::staffNoPadding);
    keep(&SystemPreferences::prefix);
    keep(&SystemPreferences::suffix);
    keep(&SystemPreferences::scaling);
    keep(&SystemPreferences::usePayGrades);
    keep(&SystemPreferences::maskEnabled);
    keep(&SystemPreferences::autoAddJobTitles);
    keep(&SystemPreferences::absencePartDay);
    keep(&SystemPreferences::checkFormPopups);
    keep(&SystemPreferences::calcTrainingCost);
    keep(&SystemPreferences::useLocation);
    keep(&SystemPreferences::ignorePPSCheck);
    keep(&SystemPreferences::payHistWorkHours);
    keep(&SystemPreferences::allowHol);
    keep(&SystemPreferences::archiveEmp);
    keep(&SystemPreferences::overlap);
    keep(&SystemPreferences::changesReport);
    keep(&SystemPreferences::jobEvaluation);
    keep(&SystemPreferences::reminderType);
    keep(&SystemPreferences::outlook2007);
    keep(&SystemPreferences::restrictNewEmployee);
    keep(&SystemPreferences::educationDateFormat);
    keep(&SystemPreferences::serviceDateField);
    keep(&SystemPreferences::serviceDaysCurrent);
    keep(&SystemPreferences::bioUnit);
    keep(&SystemPreferences::wordProcessor);
    // Addresses are merged user by user instead of as one map; otherwise one changed address would
    // discard the changes others made to the rest.
    for (auto it = edited.userEmails.begin(); it != edited.userEmails.end(); ++it) {
        // A user missing from the stored struct keeps the edited address, because value() would
        // return an empty string for the absent key and wipe it.
        if (it.value() == read.userEmails.value(it.key()) && stored.userEmails.contains(it.key()))
            it.value() = stored.userEmails.value(it.key());
    }
    return edited;
}

QStringList DiaryUsers(Database &central)
{
    QStringList users;
    // The system column is upper-cased in the query, so the bound product name must be in capitals
    // to match. Distinct keeps a user with several matching rows from being listed twice.
    const ResultSet rows = central.select(QStringLiteral("select distinct CUSERCODE from USERS where upper(ASYSTEM) = :product order by CUSERCODE"),
                                          {{QStringLiteral("product"), QStringLiteral("KESTRUM")}});
    for (const QVariantList &row : rows.rows)
        users << row.at(0).toString();
    return users;
}

QList<DateField> ServiceDateFields(Database &globalHR)
{
    QList<DateField> fields;
    const ResultSet rows = globalHR.select(QStringLiteral("SELECT Caption, TableName, aType, FieldName FROM Label "
                                                          "WHERE Upper(TableName) = 'MASTER' and aType = 'D' order by caption"));
    // Values are fetched by column name, so the table name and type columns that the query also
    // selects do not shift anything.
    for (int i = 0; i < rows.rows.size(); ++i)
        fields << DateField{rows.value(i, QStringLiteral("CAPTION")).toString(), rows.value(i, QStringLiteral("FIELDNAME")).toString()};
    return fields;
}

QString DateFieldNameOfCaption(const QList<DateField> &fields, const QString &caption)
{
    // When two fields share a caption the first in the list wins.
    for (const DateField &f : fields) {
        if (f.caption == caption)
            return f.fieldName;
    }
    return {};
}

int DateFieldIndexOfName(const QList<DateField> &fields, const QString &fieldName)
{
    // Tested first so that "no field chosen" cannot match a dictionary row whose field name is
    // itself empty.
    if (fieldName.isEmpty())
        return -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).fieldName == fieldName)
            return i;
    }
    return -1;
}

QString PaddingExample(int position)
{
    if (position <= 0)
        return MessageText(673) + QStringLiteral(" 1");
    // The position is the total width of the number: 1 gives "1" and 4 gives "0001". The digits
    // follow the message text directly, without the blank that the zero case adds.
    return MessageText(673) + QString(position - 1, QLatin1Char('0')) + QLatin1Char('1');
}

// Each name returned here is meant for LoadExtraPreference, which appends it to "COPREF" to find
// the section that defines the preference.
QStringList ExtraPreferenceNames()
{
    return IniFile(GlobalIniFileName()).readSection(QStringLiteral("COPREFEXTRAVARS"));
}

QStringList SplitPreferenceSet(const QString &set)
{
    // "Yes|No|" splits into "Yes", "No" and an empty text, and the last is dropped. Only one
    // trailing empty text goes, so "A||B" keeps its empty middle choice. An empty set splits into
    // a single empty text and so ends as an empty list.
    QStringList choices = set.split(QLatin1Char('|'));
    if (!choices.isEmpty() && choices.last().isEmpty())
        choices.removeLast();
    return choices;
}

// Reads only the definition: how to ask the question and where its answer lies. The answer itself
// comes from ReadPreferenceValue, which uses the file, section and key collected here.
ExtraPreference LoadExtraPreference(const QString &name)
{
    const IniFile global(GlobalIniFileName());
    const QString section = QStringLiteral("COPREF") + name;
    ExtraPreference p;
    p.name = name;
    const QString question = global.readString(section, QStringLiteral("Question"));
    const QString translated = TranslateMessage(question);
    // A blank translation falls back to the question as written in the ini file, so the prompt
    // does not vanish for an untranslated text.
    p.question = translated.trimmed().isEmpty() ? question : translated;
    p.header = global.readString(section, QStringLiteral("Header"));
    // Normalised once here because later comparisons, such as the one in ReadPreferenceValue, are
    // exact: " boolean " becomes "BOOLEAN".
    p.type = global.readString(section, QStringLiteral("Type")).trimmed().toUpper();
    p.choices = SplitPreferenceSet(global.readString(section, QStringLiteral("Set")));
    p.iniFile = global.readString(section, QStringLiteral("Inifile"));
    p.section = global.readString(section, QStringLiteral("Section"));
    p.key = global.readString(section, QStringLiteral("Key"));
    return p;
}

QString ExtraPreferenceFile(const QString &iniFile)
{
    // Only the bare name is redirected; a value that includes a folder is used unchanged, even if
    // it ends in Global.ini.
    if (iniFile.compare(QStringLiteral("GLOBAL.INI"), Qt::CaseInsensitive) == 0)
        return GlobalIniFileName();
    return iniFile;
}

QString ReadPreferenceValue(const ExtraPreference &p)
{
    // PreferenceBoolean throws on an empty text, so a BOOLEAN that has not been stored yet reads
    // as "0", which is No. Other types read as empty.
    const QString def = p.type == QLatin1String("BOOLEAN") ? QStringLiteral("0") : QString();
    return IniFile(ExtraPreferenceFile(p.iniFile)).readString(p.section, p.key, def);
}

void WritePreferenceValue(const ExtraPreference &p, const QString &value)
{
    // The text is stored as given, without a check against the preference's type, so the caller
    // validates it beforehand.
    IniFile(ExtraPreferenceFile(p.iniFile)).writeString(p.section, p.key, value);
}

bool PreferenceBoolean(const QString &stored)
{
    bool ok = false;
    // Surrounding blanks are accepted: " 1 " is true, "2" and "-1" are false. An empty text, "yes"
    // or a number too large for an int fails the conversion and throws.
    const int value = stored.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(stored).toStdString());
    return value == 1;
}

QDate PreferenceDate(const QString &text)
{
    // The capital MM is needed, since mm means minutes in Qt's formats. Impossible dates such as
    // 31/02/2024 come back invalid and throw.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
    return date;
}
