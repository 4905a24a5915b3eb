/*
 * Reads field captions from the LABEL table, saves pending data set changes through the change
 * log, and keeps the LookUp pick lists and the TCmpPick button rows up to date. For captions, a
 * DictionaryRows value built by one of its factories says which labels are wanted;
 * DictionaryCaptions turns it into SQL, and two local helpers run the statement and convert its
 * rows. Saving first filters the data sets down to those with something to write, then hands them
 * to the log in one call. Pick buttons are registered one after another inside a single
 * transaction.
 */
#include "uBaseBas.h"

#include "Database.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "logfile.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

// ---------------------------------------------------------------------------------------
// Data dictionary

QString DictionaryCaptionColumn(const QString &languageCode)
{
    // Case and outer blanks don't matter: " de " gives captionDE.
    const QString code = languageCode.trimmed().toUpper();
    static const QRegularExpression wellFormed(QStringLiteral("^[A-Z]{2,3}$"));
    // The result is pasted into SQL as a column name and can't be bound, so only two or three
    // letters A to Z get through. A code such as "fr-CA" falls back to the English column.
    if (code.isEmpty() || code == QLatin1String("EN") || !wellFormed.match(code).hasMatch())
        return QStringLiteral("caption");
    return QStringLiteral("caption") + code;
}

// Sets no kind, so the rows keep the default one. The mandatory and masked variants start from
// this and add a condition.
DictionaryRows DictionaryRows::ofDataSet(const QString &dataSetName)
{
    DictionaryRows rows;
    rows.m_dataSetName = dataSetName;
    return rows;
}

// The condition uses the alias b that DictionaryCaptions gives LABEL, and is joined with AND to
// the data set query; the table and field number queries don't read it.
DictionaryRows DictionaryRows::mandatoryOf(const QString &dataSetName)
{
    DictionaryRows rows = ofDataSet(dataSetName);
    rows.m_condition = QStringLiteral("upper(b.LMandatory) = 'TRUE'");
    return rows;
}

DictionaryRows DictionaryRows::maskedOf(const QString &dataSetName)
{
    DictionaryRows rows = ofDataSet(dataSetName);
    rows.m_condition = QStringLiteral("b.AMask is not null");
    return rows;
}

// The order of the numbers decides only which batch each falls in, since every batch is sorted by
// AFIELD. A number without a label yields no entry.
DictionaryRows DictionaryRows::byFieldNumbers(const QVariantList &fieldNumbers)
{
    DictionaryRows rows;
    rows.m_kind = Kind::ByFieldNumber;
    rows.m_fieldNumbers = fieldNumbers;
    return rows;
}

DictionaryRows DictionaryRows::ofTable(const QString &tableName)
{
    DictionaryRows rows;
    rows.m_kind = Kind::Table;
    rows.m_tableName = tableName;
    return rows;
}

namespace { namespace KESTRUM_UNITY_ID {

// The most field numbers one statement asks for.
constexpr qsizetype kDictionaryBatch = 100;

// Columns 0-4 are AFIELD, FIELDNAME, TABLENAME, AMASK and the English CAPTION; column 5,
// when asked for, the caption in the language. `%1` in `sql` stands for the column list.
ResultSet dictionarySelect(Database &vezoza, const QString &sql, const QVariantMap &values, const QString &column,
                           bool &ownColumn)
{
    // The order of these columns is fixed: dictionaryRead picks them by position, and the language
    // caption must follow as column 5.
    const QString english = QStringLiteral("b.AFIELD, b.FIELDNAME, b.TABLENAME, b.AMASK, b.CAPTION");
    ownColumn = column != QLatin1String("caption");
    if (!ownColumn)
        return vezoza.select(sql.arg(english), values);
    // Any DbError leads to the second attempt, not just an unknown column. If the English
    // statement fails as well, that error reaches the caller.
    try {
        return vezoza.select(sql.arg(english + QStringLiteral(", b.") + column), values);
    } catch (const DbError &) {
        // The language has no caption column: the English captions serve.
        ownColumn = false;
        // ownColumn is already false here, so the reader takes column 4 and doesn't look for a
        // sixth column.
        return vezoza.select(sql.arg(english), values);
    }
}

// Appends to fields instead of replacing them, which lets the batches of a field number query
// build up one list.
void dictionaryRead(const ResultSet &rs, bool ownColumn, BlankCaption blank, QList<DictionaryField> &fields)
{
    for (const QVariantList &row : rs.rows) {
        DictionaryField f;
        f.fieldNo = row.value(0).toString().trimmed();
        f.fieldName = row.value(1).toString().trimmed();
        f.tableName = row.value(2).toString().trimmed();
        f.mask = row.value(3).toString();
        f.caption = ownColumn ? row.value(5).toString() : row.value(4).toString();
        // Only an empty or null caption is replaced by the English one; a caption made of blanks
        // is kept, because captions aren't trimmed.
        if (ownColumn && blank == BlankCaption::English && f.caption.isEmpty())
            f.caption = row.value(4).toString();
        fields << f;
    }
}

} } // namespace KESTRUM_UNITY_ID

// Chooses one of three queries by the kind of rows: the labels of a data set's tables, of a single
// table, or of listed field numbers. The %1 left in each statement is filled with the column list
// by dictionarySelect.
QList<DictionaryField> DictionaryCaptions(Database &vezoza, const DictionaryRows &rows, const QString &languageCode,
                                          BlankCaption blank)
{
    const QString column = DictionaryCaptionColumn(languageCode);
    QList<DictionaryField> fields;
    bool ownColumn = false;
    if (rows.kind() == DictionaryRows::Kind::DataSet) {
        // The data set's tables are found first, then their labels in one pass over LABEL
        // (a join on the upper-cased names compared every label with every table).
        const SqlDialect &dialect = vezoza.dialect();
        // With IN, a table listed twice under the data set still gives each label once, where a
        // join would repeat it.
        QString sql = QStringLiteral("SELECT %1 FROM LABEL b WHERE ") + dialect.caseBlind(QStringLiteral("b.TABLENAME"))
                      + QStringLiteral(" IN (SELECT ") + dialect.caseBlind(QStringLiteral("a.TABLENAME"))
                      + QStringLiteral(" FROM TABLES a WHERE ") + dialect.caseBlind(QStringLiteral("a.DATASET"))
                      + QStringLiteral(" = :dataset)");
        // The condition must go in before ORDER BY is added.
        if (!rows.condition().isEmpty())
            sql += QStringLiteral(" AND ") + rows.condition();
        sql += QStringLiteral(" ORDER BY b.AFIELD");
        const QVariantMap values{{QStringLiteral("dataset"), rows.dataSetName().toUpper()}};
        const ResultSet rs = KESTRUM_UNITY_ID::dictionarySelect(vezoza, sql, values, column, ownColumn);
        KESTRUM_UNITY_ID::dictionaryRead(rs, ownColumn, blank, fields);
        return fields;
    }
    if (rows.kind() == DictionaryRows::Kind::Table) {
        const ResultSet rs = KESTRUM_UNITY_ID::dictionarySelect(
            vezoza,
            QStringLiteral("SELECT %1 FROM LABEL b WHERE ") + vezoza.dialect().caseBlind(QStringLiteral("b.TABLENAME"))
                + QStringLiteral(" = :t ORDER BY b.AFIELD"),
            {{QStringLiteral("t"), rows.tableName().toUpper()}}, column, ownColumn);
        KESTRUM_UNITY_ID::dictionaryRead(rs, ownColumn, blank, fields);
        return fields;
    }
    const QVariantList numbers = rows.fieldNumbers();
    // 250 numbers take three statements, for positions 0 to 99, 100 to 199 and 200 to 249; an
    // empty list runs none. The result is sorted within each batch, not across them.
    for (qsizetype start = 0; start < numbers.size(); start += KESTRUM_UNITY_ID::kDictionaryBatch) {
        QStringList marks;
        QVariantMap values;
        for (qsizetype i = start; i < std::min(numbers.size(), start + KESTRUM_UNITY_ID::kDictionaryBatch); ++i) {
            // Names use the position in the whole list, so the second batch starts at f100. The
            // marks and the bound values must share this name.
            const QString name = QStringLiteral("f%1").arg(i);
            marks << QLatin1Char(':') + name;
            values.insert(name, numbers.at(i));
        }
        const QString sql = QStringLiteral("SELECT %1 FROM LABEL b WHERE b.AFIELD IN (") + marks.join(QStringLiteral(", "))
                            + QStringLiteral(") ORDER BY b.AFIELD");
        const ResultSet rs = KESTRUM_UNITY_ID::dictionarySelect(vezoza, sql, values, column, ownColumn);
        KESTRUM_UNITY_ID::dictionaryRead(rs, ownColumn, blank, fields);
    }
    return fields;
}

QStringList RemovedComponentNames(Database &vezoza, const QString &formName)
{
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT AcomName FROM tcomSet WHERE upper(aformname) = :form"),
                                       {{QStringLiteral("form"), formName.toUpper()}});
    QStringList names;
    for (const QVariantList &row : rs.rows) {
        const QString name = row.value(0).toString().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// ---------------------------------------------------------------------------------------
// Saving cached changes

QList<Query *> PendingDataSets(const QList<Query *> &dataSets)
{
    QList<Query *> pending;
    for (Query *q : dataSets) {
        // The null test comes first because the others call through the pointer. Requiring a
        // database here lets SavePendingDataSets dereference it.
        if (q && q->active() && q->cachedUpdates() && q->updatesPending() && q->database())
            pending << q;
    }
    return pending;
}

void SavePendingDataSets(TLogFile *changeLog, Database *database, const QList<Query *> &dataSets)
{
    const QList<Query *> pending = PendingDataSets(dataSets);
    // Checked before the log, so a save with nothing pending succeeds even when no log is open.
    if (pending.isEmpty())
        return;
    if (!changeLog)
        throw DbError(QStringLiteral("The changes cannot be saved: the change log is not open, so the save could "
                                     "not be audited. Nothing was written."));
    // Without a given database, that of the first pending data set is used for the whole call.
    changeLog->ApplyAndLog(database ? *database : *pending.first()->database(), pending, TLogFile::KeepFailedChanges);
}

// ---------------------------------------------------------------------------------------
// Pick lists

int PickEntryCount(Database &vezoza, const QString &listName, const QString &entry)
{
    return vezoza
        .scalar(QStringLiteral("SELECT COUNT(AType) FROM LookUp WHERE AType = :list AND AEntry = :entry"),
                {{QStringLiteral("list"), listName}, {QStringLiteral("entry"), entry}})
        .toInt();
}

// Inserts without looking for an equal entry; AddMissingPickEntries makes that check for its
// callers.
void AddPickEntry(Database &vezoza, const QString &listName, const QString &entry)
{
    vezoza.execute(QStringLiteral("INSERT INTO LookUp (AType, AEntry) VALUES (:list, :entry)"),
                   {{QStringLiteral("list"), listName}, {QStringLiteral("entry"), entry}});
}

// Reads the list once and compares in memory. With A listed and A, B, blank, B given, it adds one
// B and returns 1.
int AddMissingPickEntries(Database &vezoza, const QString &listName, const QStringList &entries)
{
    const ResultSet listed = vezoza.select(QStringLiteral("SELECT AEntry FROM LookUp WHERE AType = :list"), {{QStringLiteral("list"), listName}});
    // The comparison is exact: "Red", "red" and "Red " are three different entries.
    QSet<QString> present;
    for (const QVariantList &row : listed.rows)
        present.insert(row.value(0).toString());
    int added = 0;
    for (const QString &entry : entries) {
        if (entry.trimmed().isEmpty() || present.contains(entry))
            continue;
        AddPickEntry(vezoza, listName, entry);
        // Remembering the new entry stops a repeat later in entries from being inserted again.
        present.insert(entry);
        ++added;
    }
    return added;
}

// When no row names the button as slave, master is left untouched. True can still come with an
// empty master, if the column is blank.
bool PickListMaster(Database &vezoza, const QString &buttonName, QString &master)
{
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT AMASTER FROM TCmpPick WHERE upper(ASLAVE) = :button"),
                                       {{QStringLiteral("button"), buttonName.toUpper()}});
    if (rs.isEmpty())
        return false;
    master = rs.value(0, QStringLiteral("AMASTER")).toString().trimmed();
    return true;
}

namespace { namespace KESTRUM_UNITY_ID {

// Returns true when a row for the form and button was found and brought up to date, false when one
// had to be inserted.
bool registerPickButton(Database &db, const QString &formCaption, const QString &formName, const PickButton &button)
{
    // Runs before the lookup, so rows of this form and list without a slave are already gone when
    // the button is searched for. Both tests are needed because some databases keep '' apart from
    // null.
    db.execute(QStringLiteral("DELETE FROM TCmpPick WHERE upper(AFORMNAME) = :form AND upper(ATYPE) = :list "
                              "AND (ASLAVE = '' OR ASLAVE IS NULL)"),
               {{QStringLiteral("form"), formCaption.toUpper()}, {QStringLiteral("list"), button.listName.toUpper()}});
    const QVariantMap key{{QStringLiteral("form"), formCaption.toUpper()},
                          {QStringLiteral("button"), button.buttonName.toUpper()}};
    const ResultSet rs = db.select(QStringLiteral("SELECT ADEFAULT, ADELPHIFORM FROM TCmpPick "
                                                  "WHERE upper(AFORMNAME) = :form AND upper(AMASTER) = :button"),
                                   key);
    if (rs.isEmpty()) {
        db.execute(QStringLiteral("INSERT INTO TCmpPick (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                                  "VALUES (:form, :button, :list, '', :fieldno, :delphiform)"),
                   {{QStringLiteral("form"), formCaption},
                    {QStringLiteral("button"), button.buttonName},
                    {QStringLiteral("list"), button.listName},
                    {QStringLiteral("fieldno"), button.fieldNo},
                    {QStringLiteral("delphiform"), formName}});
        return false;
    }
    // Starts from the key so both updates have their form and button values; the second insert of
    // "value" replaces the first.
    QVariantMap update = key;
    // The first row found decides whether to write, but the update reaches every row of the form
    // and button.
    if (rs.value(0, QStringLiteral("ADEFAULT")).toString() != button.fieldNo) {
        update.insert(QStringLiteral("value"), button.fieldNo);
        db.execute(QStringLiteral("UPDATE TCmpPick SET ADEFAULT = :value WHERE upper(AFORMNAME) = :form AND upper(AMASTER) = :button"),
                   update);
    }
    if (rs.value(0, QStringLiteral("ADELPHIFORM")).toString() != formName) {
        update.insert(QStringLiteral("value"), formName);
        db.execute(QStringLiteral("UPDATE TCmpPick SET ADELPHIFORM = :value WHERE upper(AFORMNAME) = :form AND upper(AMASTER) = :button"),
                   update);
    }
    return true;
}

} } // namespace KESTRUM_UNITY_ID

// The result holds one flag per button, in the order given. An empty list returns before a
// transaction is opened.
QList<bool> RegisterPickButtons(Database &vezoza, const QString &formCaption, const QString &formName,
                                const QList<PickButton> &buttons)
{
    QList<bool> existed;
    if (buttons.isEmpty())
        return existed;
    TransactionGuard transaction(vezoza);
    for (const PickButton &button : buttons)
        existed << KESTRUM_UNITY_ID::registerPickButton(vezoza, formCaption, formName, button);
    // Reached only when every button went through; an error in any of them leaves the function
    // before the commit.
    transaction.commit();
    return existed;
}
