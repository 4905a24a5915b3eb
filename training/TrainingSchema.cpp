/*
 * Loads the training table definitions into the shared schema, guarded by a registration name so
 * that repeated calls load them once.
 */
#include "TrainingSchema.h"

#include "Schema.h"

void registerTrainingSchema()
{
    Schema &schema = Schema::instance();
    if (schema.firstRegistration(QStringLiteral("training")))
        schema.loadDirectory(QStringLiteral(":/kestrum/training/schema"));
}
