#include "uMessages.h"

#include "Aliases.h"
#include "Common.h"
#include "CoreSchema.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "d_GblHR.h"
#include "uConnections.h"

#include <QHash>
#include <QPointer>
#include <QSqlField>

namespace { namespace KESTRUM_UNITY_ID {

// The messages table as read from Global-Prod.
struct KestrumMessageCache
{
    QPointer<Database> db;
    int generation = -1;
    bool loaded = false;
    ResultSet rows;
    QHash<int, int> rowByNumber;       // first row of each number
    QHash<QString, int> rowByEnglish;  // upper-cased English text -> first row
};

KestrumMessageCache &messageCache()
{
    static KestrumMessageCache cache;
    return cache;
}

// The rows of the messages table. The global data module reads the whole table when it is
// created and keeps its query open for the life of the program: its rows are taken rather
// than read a second time.
ResultSet messageRows(Database &db)
{
    const Query *held = dmGlobal ? &dmGlobal->qryMessages : nullptr;
    if (!held || !held->active() || held->database() != &db || held->filtered())
        return db.select(QStringLiteral("select * from messages"));
    ResultSet rows;
    for (int i = 0; i < held->fieldCount(); ++i)
        rows.record.append(QSqlField(held->field(i).fieldName()));
    rows.rows.reserve(held->recordCount());
    for (int r = 0; r < held->recordCount(); ++r) {
        QVariantList row;
        row.reserve(held->fieldCount());
        for (int i = 0; i < held->fieldCount(); ++i)
            row.append(held->valueAt(r, i));
        rows.rows.append(std::move(row));
    }
    return rows;
}

const KestrumMessageCache &loadedMessages()
{
    KestrumMessageCache &c = messageCache();
    Database &db = RequireSystemDatabase(aliases::GlobalProd());
    if (c.loaded && c.db == &db && c.generation == SystemDatabaseGeneration(aliases::GlobalProd()))
        return c;
    ResultSet rows = messageRows(db);
    const int keyColumn = rows.columnIndex(QStringLiteral("ikey"));
    if (keyColumn < 0)
        throw DbError(QStringLiteral("Table messages has no column ikey"));
    const int englishColumn = rows.columnIndex(QStringLiteral("messageEN"));
    c.rowByNumber.clear();
    c.rowByEnglish.clear();
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QVariant key = rows.rows.at(r).at(keyColumn);
        if (!key.isNull() && !c.rowByNumber.contains(key.toInt()))
            c.rowByNumber.insert(key.toInt(), r);
        if (englishColumn >= 0) {
            const QString english = rows.rows.at(r).at(englishColumn).toString().toUpper();
            if (!c.rowByEnglish.contains(english))
                c.rowByEnglish.insert(english, r);
        }
    }
    c.rows = std::move(rows);
    c.db = &db;
    c.generation = SystemDatabaseGeneration(aliases::GlobalProd());
    c.loaded = true;
    return c;
}

// The English texts shipped with the program, by number.
struct KestrumEnglishMessages
{
    QHash<int, QString> byNumber;
};

const KestrumEnglishMessages &englishMessages()
{
    static const KestrumEnglishMessages english = [] {
        KestrumEnglishMessages e;
        for (const auto &[number, text] : EnglishMessageTexts()) {
            if (!e.byNumber.contains(number))
                e.byNumber.insert(number, text);
        }
        return e;
    }();
    return english;
}

// The table as read, or nullptr when it cannot be read (the English texts stand in).
const KestrumMessageCache *readableMessages()
{
    try {
        return &loadedMessages();
    } catch (const DbError &) {
        // Said where the database was opened; the message must still be shown in words.
        return nullptr;
    }
}

// Column of the user's language; the table must have it.
int languageColumn(const KestrumMessageCache &c)
{
    // Before start-up has read the language, English is the only sensible choice.
    const QString code = LanguageCode.trimmed().isEmpty() ? QStringLiteral("EN") : LanguageCode.trimmed();
    const QString name = QStringLiteral("message") + code;
    const int column = c.rows.columnIndex(name);
    if (column < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(name));
    return column;
}

QString cellText(const KestrumMessageCache &c, int row, int column)
{
    const QVariant v = c.rows.rows.at(row).at(column);
    return v.isNull() ? QString() : v.toString();
}

} } // namespace KESTRUM_UNITY_ID

QString MessageText(int number)
{
    const KESTRUM_UNITY_ID::KestrumMessageCache *c = KESTRUM_UNITY_ID::readableMessages();
    if (!c)
        return EnglishMessageText(number);
    const auto it = c->rowByNumber.constFind(number);
    if (it == c->rowByNumber.constEnd())
        return QString::number(number);
    return KESTRUM_UNITY_ID::cellText(*c, it.value(), KESTRUM_UNITY_ID::languageColumn(*c));
}

QString MessageHeading(int number)
{
    const KESTRUM_UNITY_ID::KestrumMessageCache *c = KESTRUM_UNITY_ID::readableMessages();
    const bool exists = c ? c->rowByNumber.contains(number) : KESTRUM_UNITY_ID::englishMessages().byNumber.contains(number);
    if (exists)
        return MessageText(778) + QLatin1Char(' ') + QString::number(number) + MessageLineBreak();
    return MessageText(779) + MessageLineBreak();
}

QString TranslateMessage(const QString &englishText)
{
    const KESTRUM_UNITY_ID::KestrumMessageCache *c = KESTRUM_UNITY_ID::readableMessages();
    if (!c)
        return englishText;
    const auto it = c->rowByEnglish.constFind(englishText.toUpper());
    if (it == c->rowByEnglish.constEnd())
        return englishText;
    // A text composed on a screen keeps its English words until the site has translated them.
    const QString translated = KESTRUM_UNITY_ID::cellText(*c, it.value(), KESTRUM_UNITY_ID::languageColumn(*c));
    return translated.isEmpty() ? englishText : translated;
}

QString EnglishMessageText(int number)
{
    return KESTRUM_UNITY_ID::englishMessages().byNumber.value(number, QString::number(number));
}

QString GetMessageText(int number)
{
    return MessageText(number);
}

QString GetMessageHeading(int number)
{
    return MessageHeading(number);
}

QString NumberedErrorText(int number, const QString &errorText)
{
    return MessageHeading(number) + MessageText(number) + MessageLineBreak() + errorText;
}

void ShowNumberedError(int number, const QString &errorText)
{
    QString text;
    try {
        text = NumberedErrorText(number, errorText);
    } catch (const DbError &) {
        // The table has no column for the user's language: the error must still be seen.
        text = EnglishMessageText(778) + QLatin1Char(' ') + QString::number(number) + MessageLineBreak()
               + EnglishMessageText(number) + MessageLineBreak() + errorText;
    }
    dialogs::showInformation(text, dialogs::productCaption());
}

bool AskNumberedQuestion(int number)
{
    return DialogService::instance().messageBox(dialogs::productCaption(), MessageText(number), DialogService::Question,
                                                DialogService::Yes | DialogService::No)
        == DialogService::Yes;
}

void ReloadMessages()
{
    KESTRUM_UNITY_ID::messageCache().loaded = false;
}
