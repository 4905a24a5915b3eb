#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Database;

// Screen texts in the user's language: table lang of Global-Prod holds one row per text of a
// form, keyed by Objeto ("<form>.<component>.<property>" or "<form>.<component>.<index>"),
// with one column per language.

// The language columns of lang: SP, EN, IT, DE, FR, PO, GA.
const QStringList &LanguageCodes();
// Whether a code names a language column, compared exactly (upper case).
bool IsLanguageCode(const QString &code);

// Line breaks as lang stores them in captions and hints: character 21 stands for a line
// feed and 22 for a carriage return.
QString LangLineBreaks(const QString &text);

// The texts of one form in one language, in the table's row order.
class LangEntries
{
public:
    // Reads the rows whose key begins with "<form>." in the language's column; an unknown
    // language reads nothing (every text keeps its design value). Throws DbError.
    static LangEntries Load(Database &globalProd, const QString &formName, const QString &language);

    // A row as read (later rows of the same key do not replace earlier ones).
    void add(const QString &key, const QString &text);
    bool isEmpty() const { return m_rows.isEmpty(); }

    // The text of a key: the row of exactly that key first; without one, the first row whose
    // key begins with it and goes on with neither a letter nor a digit (so "frmX.Memo1.1"
    // never takes the row of "frmX.Memo1.10"). Empty when no row matches.
    QString ReadLangEntry(const QString &key) const;
    // The row of exactly that key ignoring case (field names come back in the driver's case).
    QString ReadLangEntryIgnoringCase(const QString &key) const;

private:
    QList<QPair<QString, QString>> m_rows;
    QHash<QString, QString> m_exact;
    QHash<QString, QString> m_folded;
};
