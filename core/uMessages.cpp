#include "uMessages.h"

#include "Aliases.h"
#include "Common.h"
#include "CoreSchema.h"
#include "Database.h"
#include "DialogService.h"
#include "UnityId.h"
#include "uConnections.h"

#include <QHash>
#include <QPointer>
#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

// The messages table as read from Global-Prod: its key, English and current-language columns.
struct KestrumMessageCache
{
    QPointer<Database> db;
    int generation = -1;
    bool loaded = false;
    QString language;                  // the language code the rows were read for
    ResultSet rows;
    QHash<int, int> rowByNumber;       // first row of each number
    bool englishIndexed = false;       // rowByEnglish is made at the first translation
    QHash<QString, int> rowByEnglish;  // upper-cased English text -> first row
};

KestrumMessageCache &messageCache()
{
    static KestrumMessageCache cache;
    return cache;
}

// The user's language; before start-up has read it, English is the only sensible choice.
QString currentLanguage()
{
    const QString code = LanguageCode.trimmed();
    return code.isEmpty() ? QStringLiteral("EN") : code;
}

bool plainLanguageCode(const QString &code)
{
    return !code.isEmpty() && code.size() <= 8
           && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x80; });
}

// The rows of the messages table, with only the columns the lookups use: the key, the English
// text (translations match on it) and the language's own column. A language the table has no
// column for (or a code that is no plain name) reads every column, so that the lookup reports
// the missing column as it would on the whole table.
ResultSet messageRows(Database &db, const QString &language)
{
    if (plainLanguageCode(language)) {
        QString sql = QStringLiteral("select ikey, messageEN");
        if (language.compare(QLatin1String("EN"), Qt::CaseInsensitive) != 0)
            sql += QStringLiteral(", message") + language;
        try {
            return db.select(sql + QStringLiteral(" from messages"));
        } catch (const DbError &) {
            // read below as a whole
        }
    }
    return db.select(QStringLiteral("select * from messages"));
}

const KestrumMessageCache &loadedMessages()
{
    KestrumMessageCache &c = messageCache();
    Database &db = RequireSystemDatabase(aliases::GlobalProd());
    const QString language = currentLanguage();
    if (c.loaded && c.db == &db && c.generation == SystemDatabaseGeneration(aliases::GlobalProd()) && c.language == language)
        return c;
    ResultSet rows = messageRows(db, language);
    const int keyColumn = rows.columnIndex(QStringLiteral("ikey"));
    if (keyColumn < 0)
        throw DbError(QStringLiteral("Table messages has no column ikey"));
    c.rowByNumber.clear();
    c.rowByEnglish.clear();
    c.englishIndexed = false;
    c.rowByNumber.reserve(rows.rows.size());
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QVariant &key = rows.rows.at(r).at(keyColumn);
        if (!key.isNull() && !c.rowByNumber.contains(key.toInt()))
            c.rowByNumber.insert(key.toInt(), r);
    }
    c.rows = std::move(rows);
    c.db = &db;
    c.generation = SystemDatabaseGeneration(aliases::GlobalProd());
    c.language = language;
    c.loaded = true;
    return c;
}

// The first row of each English text, upper-cased; made when a translation is first asked for.
const QHash<QString, int> &rowsByEnglish()
{
    KestrumMessageCache &c = messageCache();
    if (!c.englishIndexed) {
        const int englishColumn = c.rows.columnIndex(QStringLiteral("messageEN"));
        if (englishColumn >= 0) {
            for (int r = 0; r < c.rows.rows.size(); ++r) {
                const QString english = c.rows.rows.at(r).at(englishColumn).toString().toUpper();
                if (!c.rowByEnglish.contains(english))
                    c.rowByEnglish.insert(english, r);
            }
        }
        c.englishIndexed = true;
    }
    return c.rowByEnglish;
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
    const QString name = QStringLiteral("message") + c.language;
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
    const QHash<QString, int> &byEnglish = KESTRUM_UNITY_ID::rowsByEnglish();
    const auto it = byEnglish.constFind(englishText.toUpper());
    if (it == byEnglish.constEnd())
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
