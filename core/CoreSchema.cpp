/*
 * Registers the core tables from the compiled-in schema files and gives the messages table its
 * English texts as seed rows. registerCoreSchema loads the declarations first, because the
 * messages table can only be looked up once they are in the Schema. It then hands that table a
 * function which gets the texts from EnglishMessageTexts and lays them out as rows.
 */
#include "CoreSchema.h"

#include "Aliases.h"
#include "Database.h"
#include "Schema.h"
#include "UnityId.h"

#include <QDir>
#include <QFile>

namespace { namespace KESTRUM_UNITY_ID {
const QString kResources = QStringLiteral(":/kestrum/core");
} } // namespace KESTRUM_UNITY_ID

QList<QPair<int, QString>> EnglishMessageTexts()
{
    QFile file(KESTRUM_UNITY_ID::kResources + QStringLiteral("/messages_en.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The message texts are missing from the program (%1)").arg(file.fileName()));
    QList<QPair<int, QString>> texts;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // The carriage return goes before the blank test, so an empty line with a Windows line
        // ending is skipped and not taken as malformed.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // Without a tab, or with one at position 0, ok stays false and the line is rejected.
        // "12<tab>Hello" gives 12 and "Hello"; further tabs stay in the text.
        const int number = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok)
            throw DbError(QStringLiteral("Malformed message line: %1").arg(line));
        texts.append({number, line.mid(tab + 1)});
    }
    return texts;
}

void registerCoreSchema()
{
    Schema &schema = Schema::instance();
    if (!schema.firstRegistration(QStringLiteral("core")))
        return;
    schema.loadDirectory(KESTRUM_UNITY_ID::kResources + QStringLiteral("/schema"));

    if (TableDef *messages = schema.find(aliases::GlobalProd(), QStringLiteral("messages"))) {
        int keyColumn = -1, englishColumn = -1;
        for (int i = 0; i < messages->columns.size(); ++i) {
            if (messages->columns.at(i).name.compare(QLatin1String("ikey"), Qt::CaseInsensitive) == 0)
                keyColumn = i;
            else if (messages->columns.at(i).name.compare(QLatin1String("messageEN"), Qt::CaseInsensitive) == 0)
                englishColumn = i;
        }
        const int columnCount = int(messages->columns.size());
        // If either column is not declared, the table simply gets no seed rows from here.
        if (keyColumn >= 0 && englishColumn >= 0) {
            // The positions are captured by value, so the function does not depend on this call's
            // locals.
            messages->seedFrom([keyColumn, englishColumn, columnCount] {
                QList<QVariantList> rows;
                for (const auto &[number, text] : EnglishMessageTexts()) {
                    // Sized to the whole table so that values line up with its columns; those not
                    // set below stay null.
                    QVariantList row(columnCount);
                    row[keyColumn] = number;
                    row[englishColumn] = text;
                    rows.append(row);
                }
                return rows;
            });
        }
    }
}
