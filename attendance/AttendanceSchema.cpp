/*
 * The "attendance" key in firstRegistration keeps repeated calls from loading the directory again.
 */
#include "AttendanceSchema.h"

#include "Schema.h"

void registerAttendanceSchema()
{
    Schema &schema = Schema::instance();
    if (schema.firstRegistration(QStringLiteral("attendance")))
        schema.loadDirectory(QStringLiteral(":/kestrum/attendance/schema"));
}
