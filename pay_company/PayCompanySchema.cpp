/*
 * Loads the pay_company schema directory into the shared Schema, with firstRegistration guarding
 * against repeats.
 */
#include "PayCompanySchema.h"

#include "Schema.h"

void registerPayCompanySchema()
{
    Schema &schema = Schema::instance();
    if (schema.firstRegistration(QStringLiteral("pay_company")))
        schema.loadDirectory(QStringLiteral(":/kestrum/pay_company/schema"));
}
