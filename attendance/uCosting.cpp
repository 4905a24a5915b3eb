/*
 * Answers yes or no questions from one ini section: each public function only forms a key name and
 * hands it to dravoltSwitch, which builds its own IniFile, so no call depends on another.
 */
#include "uCosting.h"

#include "IniFile.h"
#include "UnityId.h"
#include "uSettings.h"

namespace { namespace KESTRUM_UNITY_ID {
bool dravoltSwitch(const QString &key)
{
    return IniFile(GlobalIniFileName()).readBool(QStringLiteral("Dravolt"), key, false);
}
} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using KESTRUM_UNITY_ID::dravoltSwitch;

bool CostingEnabled(const QString &prefix)
{
    return dravoltSwitch(prefix + QStringLiteral("Costing"));
}

bool NonStdPayCostingEnabled()
{
    return dravoltSwitch(QStringLiteral("NonStdPayCosting"));
}

bool StdPayCostingEnabled()
{
    return dravoltSwitch(QStringLiteral("StdPayCosting"));
}

} // namespace attendance
