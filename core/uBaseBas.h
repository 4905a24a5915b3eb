#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;
class Query;
class TLogFile;

// Rules of the data-entry base forms that need no window: field captions from the data
// dictionary (LABEL, with TABLES naming the table of each dataset) and the components a site
// removed from a screen, the save of the datasets' cached changes, and the pick-list tables
// (LookUp entries, TCmpPick buttons).

// --- Data dictionary ------------------------------------------------------------------------

// A LABEL row of the data dictionary.
struct DictionaryField
{
    QString caption;   // in the user's language
    QString fieldName;
    QString tableName;
    QString mask;
    QString fieldNo;   // AFIELD as text
};

// The caption column of LABEL for a language code: "caption" for "EN" (or an empty or
// malformed code), else "caption" + code.
QString DictionaryCaptionColumn(const QString &languageCode);

// Which LABEL rows a look-up reads.
class DictionaryRows
{
public:
    // Every field of the table that TABLES registers for a dataset name (compared in upper
    // case), by field number.
    static DictionaryRows ofDataSet(const QString &dataSetName);
    // Only its mandatory fields (LMandatory "TRUE").
    static DictionaryRows mandatoryOf(const QString &dataSetName);
    // Only its fields with an input mask (AMask not null).
    static DictionaryRows maskedOf(const QString &dataSetName);
    // The rows of these field numbers, bound as given (AFIELD values), by field number.
    static DictionaryRows byFieldNumbers(const QVariantList &fieldNumbers);
    // Every field of a table (its name compared in upper case), by field number: for a dataset
    // that TABLES registers under another name.
    static DictionaryRows ofTable(const QString &tableName);

    enum class Kind { DataSet, ByFieldNumber, Table };
    Kind kind() const { return m_kind; }
    QString dataSetName() const { return m_dataSetName; }
    QString tableName() const { return m_tableName; }
    QString condition() const { return m_condition; }
    QVariantList fieldNumbers() const { return m_fieldNumbers; }

private:
    Kind m_kind = Kind::DataSet;
    QString m_dataSetName;
    QString m_tableName;
    QString m_condition;
    QVariantList m_fieldNumbers;
};

// What a row whose caption in the user's language is blank shows: the English caption, or
// the blank as it is.
enum class BlankCaption { English, Blank };

// The captions of the selected LABEL rows in a language. A language without its own caption
// column gives the English captions. Throws DbError.
QList<DictionaryField> DictionaryCaptions(Database &vezoza, const DictionaryRows &rows, const QString &languageCode,
                                          BlankCaption blank = BlankCaption::English);

// The names of the components a site removed from a screen (tcomSet, form name compared in
// upper case; blank names left out). Throws DbError (a site without the table).
QStringList RemovedComponentNames(Database &vezoza, const QString &formName);

// --- Saving cached changes ------------------------------------------------------------------

// The datasets with cached changes waiting to be written (open, cached updates on, changes
// pending, on a connection), in the given order.
QList<Query *> PendingDataSets(const QList<Query *> &dataSets);

// Writes the waiting changes of the datasets through the change log (TLogFile::ApplyAndLog
// on `database`; null: the connection of the first waiting dataset), so that the audit trail
// never misses a save. Without a change log the save is refused with DbError and nothing is
// written; the changes stay waiting. Errors of the write are raised as ApplyAndLog raises
// them, and every dataset keeps its waiting changes (the screen stays in its edit with what
// the user typed). Nothing waiting: nothing happens.
void SavePendingDataSets(TLogFile *changeLog, Database *database, const QList<Query *> &dataSets);

// --- Pick lists -----------------------------------------------------------------------------

// How many LookUp entries of a list have this text.
int PickEntryCount(Database &vezoza, const QString &listName, const QString &entry);
// Adds an entry to a list.
void AddPickEntry(Database &vezoza, const QString &listName, const QString &entry);
// Adds to a list each of these entries that it lacks (compared as the screens compare them,
// exactly; blank texts are left out); the number added. Runs in the caller's transaction
// when one is open on `vezoza`.
int AddMissingPickEntries(Database &vezoza, const QString &listName, const QStringList &entries);
// The master button of a dependent pick-list button (TCmpPick, compared in upper case);
// false when the button is not dependent.
bool PickListMaster(Database &vezoza, const QString &buttonName, QString &master);

// A pick-list button of a screen as TCmpPick records it.
struct PickButton
{
    QString buttonName;
    QString fieldNo;
    QString listName;
};
// Keeps TCmpPick in step with the pick-list buttons of a screen, in order: for each button
// the rows of its list that are not dependent go, then its row is added, or its field
// number and form name brought up to date. All in one transaction: a failure part way
// leaves TCmpPick as it was. Returns, for each button, whether its row existed. Throws DbError.
QList<bool> RegisterPickButtons(Database &vezoza, const QString &formCaption, const QString &formName,
                                const QList<PickButton> &buttons);
