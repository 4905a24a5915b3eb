// libVasselin.so: the holiday and absence calculation library as an automation server.
#include "AutomationServer.h"
#include "UnityId.h"
#include "forms/fGlobalUpUi.h"
#include "koObjects.h"

namespace { namespace KESTRUM_UNITY_ID {

// The library's windows when it runs inside a program with widgets.
struct InstallWidgets
{
    InstallWidgets() { vasselin::InstallGlobalUpdateWidgets(); }
} installWidgets;

} } // namespace KESTRUM_UNITY_ID

KESTRUM_AUTOMATION_SERVER(automation::serverClass<vasselin::TkoAbsence>("Vasselin.koAbsence"),
                          automation::serverClass<vasselin::TkoService>("Vasselin.koService"),
                          automation::serverClass<vasselin::TkoGlobalUp>("Vasselin.koGlobalUp"))
