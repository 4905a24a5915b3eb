#include "AdminSchema.h"

#include "Schema.h"

void registerAdminSchema()
{
    Schema &schema = Schema::instance();
    if (schema.firstRegistration(QStringLiteral("admin")))
        schema.loadDirectory(QStringLiteral(":/kestrum/admin/schema"));
}
