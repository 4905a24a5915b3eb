// The shared library libCrandor.so: the automation server of "Crandor.OutlookBar".
#include "AutomationServer.h"
#include "QtDialogService.h"
#include "forms/uCrandor.h"

#include <memory>

namespace {

// The library keeps its own copy of the dialog service: its boxes are real windows.
struct CrandorDialogs
{
    CrandorDialogs() { DialogService::install(std::make_unique<QtDialogService>()); }
};
const CrandorDialogs crandorDialogs;

} // namespace

KESTRUM_AUTOMATION_SERVER(automation::serverClass<TOutlookBar>("Crandor.OutlookBar"))
