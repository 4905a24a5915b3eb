/*
 * Calls each subsystem's registration in turn; the program's main has this run in the background,
 * so a registration must not touch widgets.
 */
#include "SiteSchemas.h"

#include "AbsenceSchema.h"
#include "AdminSchema.h"
#include "AttendanceSchema.h"
#include "CoreSchema.h"
#include "EmployeeSchema.h"
#include "PayCompanySchema.h"
#include "TrainingSchema.h"

void RegisterSiteSchemas()
{
    registerCoreSchema();
    registerEmployeeSchema();
    registerAbsenceSchema();
    registerAttendanceSchema();
    registerTrainingSchema();
    registerPayCompanySchema();
    registerAdminSchema();
}
