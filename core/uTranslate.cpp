/*
 * Reads one form's texts in one language from the table lang and finds them again by key. Load
 * checks the language code, selects the rows and passes each to add(), which keeps them in table
 * order and also in an exact and a case-folded index. The two lookups try the exact index first
 * and differ only in their fallback.
 */
#include "uTranslate.h"

#include "Database.h"

const QStringList &LanguageCodes()
{
    static const QStringList codes{QStringLiteral("SP"), QStringLiteral("EN"), QStringLiteral("IT"), QStringLiteral("DE"),
                                   QStringLiteral("FR"), QStringLiteral("PO"), QStringLiteral("GA")};
    return codes;
}

bool IsLanguageCode(const QString &code)
{
    // Load puts the code into its SQL as a column name, so this exact match is what keeps other
    // text out of the statement.
    return LanguageCodes().contains(code, Qt::CaseSensitive);
}

QString LangLineBreaks(const QString &text)
{
    QString result = text;
    result.replace(QChar(21), QChar(10));
    result.replace(QChar(22), QChar(13));
    return result;
}

LangEntries LangEntries::Load(Database &globalProd, const QString &formName, const QString &language)
{
    LangEntries entries;
    if (!IsLanguageCode(language))
        return entries;
    const QString prefix = formName + QLatin1Char('.');
    // The language is one of the fixed column names above, never user text. LIKE may
    // over-match (wildcards in the name, case on SQLite); the prefix is checked exactly below.
    const ResultSet rs = globalProd.select(QStringLiteral("SELECT Objeto, %1 FROM lang WHERE Objeto LIKE :pattern").arg(language),
                                           {{QStringLiteral("pattern"), prefix + QLatin1Char('%')}});
    for (const QVariantList &row : rs.rows) {
        const QString key = row.at(0).toString();
        if (key.startsWith(prefix, Qt::CaseSensitive))
            entries.add(key, row.at(1).toString());
    }
    return entries;
}

void LangEntries::add(const QString &key, const QString &text)
{
    m_rows.append({key, text});
    // The indexes hold trimmed keys while m_rows keeps the key as read.
    const QString exact = key.trimmed();
    if (!m_exact.contains(exact))
        m_exact.insert(exact, text);
    // Keys that differ only in case share one folded entry, and the first row keeps it.
    const QString folded = exact.toCaseFolded();
    if (!m_folded.contains(folded))
        m_folded.insert(folded, text);
}

QString LangEntries::ReadLangEntryIgnoringCase(const QString &key) const
{
    if (const auto it = m_exact.constFind(key); it != m_exact.constEnd())
        return it.value();
    return m_folded.value(key.toCaseFolded());
}

QString LangEntries::ReadLangEntry(const QString &key) const
{
    if (const auto it = m_exact.constFind(key); it != m_exact.constEnd())
        return it.value();
    for (const auto &[rowKey, text] : m_rows) {
        // The size test comes first because at(key.size()) needs a character there. For
        // "frmA.Edit", the row "frmA.Edit.Hint" has a point at position 9 and matches;
        // "frmA.Edit2" has a digit there and does not.
        if (rowKey.size() > key.size() && rowKey.startsWith(key, Qt::CaseSensitive) && !rowKey.at(key.size()).isLetterOrNumber())
            return text;
    }
    return {};
}
