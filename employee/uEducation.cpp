/*
 * Holds the decisions of the education page: whether a save is refused, which buttons the rights
 * leave, and which date format applies. The rights functions start from structs that allow the
 * buttons and switch some off, so a rights text they do not know restricts nothing.
 */
#include "uEducation.h"

#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "uSettings.h"

namespace education {

int SaveRefusal(const Query &establishment)
{
    const Field &from = establishment.fieldByName(QStringLiteral("DFrom"));
    const Field &to = establishment.fieldByName(QStringLiteral("DTo"));
    // Only the days are compared, so equal dates pass, and a missing date skips the test. With
    // both faults present, 523 is the answer.
    if (!to.isNull() && !from.isNull() && to.asDateTime().date() < from.asDateTime().date())
        return 523;
    if (establishment.fieldByName(QStringLiteral("AName")).asString().trimmed().isEmpty())
        return 524;
    return 0;
}

QualificationButtons QualificationRights(const QString &rights)
{
    QualificationButtons buttons;
    const QString r = rights.toUpper();
    if (r == QLatin1String("READ ONLY"))
        buttons = {false, false, false};
    else if (r == QLatin1String("DATA ENTRY"))
        buttons.remove = false;
    else if (r == QLatin1String("UPDATE ONLY"))
        buttons.add = buttons.remove = false;
    return buttons;
}

EstablishmentButtons EstablishmentRights(const QString &rights)
{
    EstablishmentButtons buttons;
    if (rights == QLatin1String("Update Only")) {
        buttons.remove = buttons.globalUpdate = false;
        buttons.addNeverUsable = true;
    } else if (rights == QLatin1String("Read Only")) {
        buttons.add = buttons.globalUpdate = buttons.edit = buttons.save = buttons.cancel = buttons.remove = false;
    } else if (rights == QLatin1String("Data Entry")) {
        buttons.remove = false;
    }
    return buttons;
}

QString QtDateFormat(const QString &format)
{
    // Qt wants small d and y but capital M, as small m means minutes: "dd/mm/yyyy" becomes
    // "DD/MM/YYYY", then "dd/MM/yyyy".
    QString qt = format.toUpper();
    qt.replace(QLatin1Char('D'), QLatin1Char('d'));
    qt.replace(QLatin1Char('Y'), QLatin1Char('y'));
    return qt;
}

QString EducationDateFormat()
{
    const QString stored = IniFile(GlobalIniFileName()).readString(QStringLiteral("general"), QStringLiteral("EducationDateFormat"),
                                                                   QStringLiteral("DD/MM/YYYY"));
    // The second default covers a key that is present but empty.
    return QtDateFormat(stored.isEmpty() ? QStringLiteral("DD/MM/YYYY") : stored);
}

} // namespace education
