/*
 * Loads the employee table definitions from embedded resources, on the first registration only.
 */
#include "EmployeeSchema.h"

#include "Schema.h"

void registerEmployeeSchema()
{
    Schema &schema = Schema::instance();
    if (schema.firstRegistration(QStringLiteral("employee")))
        schema.loadDirectory(QStringLiteral(":/kestrum/employee/schema"));
}
