#include "AbsenceSchema.h"

#include "Schema.h"

void registerAbsenceSchema()
{
    Schema &schema = Schema::instance();
    if (schema.firstRegistration(QStringLiteral("absence")))
        schema.loadDirectory(QStringLiteral(":/kestrum/absence/schema"));
}
