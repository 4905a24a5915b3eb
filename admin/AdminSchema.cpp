/*
 * Loads the compiled-in admin table definitions into the shared Schema on the first call and adds
 * two text columns to EmailDetails where the definitions lack them.
 */
#include "AdminSchema.h"

#include "Aliases.h"
#include "Schema.h"

void registerAdminSchema()
{
    Schema &schema = Schema::instance();
    if (!schema.firstRegistration(QStringLiteral("admin")))
        return;
    schema.loadDirectory(QStringLiteral(":/kestrum/admin/schema"));
    // The e-mail sender keeps a failed mail's error text and its attached file on the queue row.
    if (TableDef *queue = schema.find(aliases::CentralGlobal(), QStringLiteral("EmailDetails"))) {
        // Ignores case, so a column declared as AERROR is not added a second time under another
        // spelling.
        auto has = [queue](const QString &name) {
            for (const ColumnDef &c : queue->columns) {
                if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        };
        if (!has(QStringLiteral("aError")))
            queue->column(QStringLiteral("aError"), QStringLiteral("A"), 255);
        if (!has(QStringLiteral("aAttach")))
            queue->column(QStringLiteral("aAttach"), QStringLiteral("A"), 255);
    }
}
