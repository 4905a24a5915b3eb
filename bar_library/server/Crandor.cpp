// The shared library libCrandor.so: the automation server of "Crandor.OutlookBar".
#include "AutomationServer.h"
#include "QtDialogService.h"
#include "UnityId.h"
#include "forms/uCrandor.h"

#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The library keeps its own copy of the dialog service: its boxes are real windows.
struct Dialogs
{
    Dialogs() { DialogService::install(std::make_unique<QtDialogService>()); }
};
const Dialogs dialogsInstalled;

} } // namespace KESTRUM_UNITY_ID

KESTRUM_AUTOMATION_SERVER(automation::serverClass<TOutlookBar>("Crandor.OutlookBar"))
