#pragma once

// The calculation library's absence object as Employee Details uses it, giving every employee
// the same allowance; `uses`, when given, counts the databases it opened.

#include "AutomationObject.h"

#include <QLatin1String>

class FixedAllowanceLibrary : public AutomationObject
{
public:
    explicit FixedAllowanceLibrary(double allowance = 20.0, int *uses = nullptr)
    {
        for (const char *name : {"IniFile", "Product", "Database", "SchEffDate", "JoinDate", "LeaveDate", "ContEndDate"})
            members().setter(QLatin1String(name), [](const QVariant &) {});
        members()
            .method("OpenDatabase", [uses] {
                if (uses)
                    ++*uses;
            })
            .method("CloseDatabase", [] {})
            .method("CalcAllowance", 8, [](QVariantList &) {})
            .getter("Allowance", [allowance] { return allowance; });
    }
};
