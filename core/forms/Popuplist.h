#pragma once

#include <QPushButton>
#include <QStringList>
#include <functional>

class Query;
class TfrmGenList;

// The small "..." button beside an edit that opens the pick list of its field (table LookUp,
// list Table) and keeps the entry chosen in ValueOut. After the list has closed, OnClick runs
// (the base forms set it to copy the entry into the partner edit).
class TKOPopUpList : public QPushButton
{
    Q_OBJECT
public:
    explicit TKOPopUpList(QWidget *parent = nullptr);

    QString Table;        // the list name (LookUp type)
    int GridWidth = 0;    // design width hint; the list window sizes itself
    QString ValueOut;     // the entry chosen at the last use
    QString Title;        // window caption when FieldNo is empty
    QString Database;     // a registered connection's alias; empty = system database of IniFile
    QString FieldNo;      // LABEL field number: window caption and the longest entry
    QString IniFile;      // settings file: selects the column names and the database
    bool PreventChange = false;

    std::function<void(TKOPopUpList *sender)> OnClick;

    // What a click does: shows the list, then runs OnClick. Raises DbError when the list's
    // database cannot be reached.
    void Execute();
    // The longest new entry, from LABEL IFieldSize of FieldNo (0 until known).
    int FieldSize() const { return m_fieldSize; }

    // Column names of the list table for a settings file: {type column, entry column}.
    static QStringList ColumnNames(const QString &iniFile);

protected:
    // Shows the prepared list window modally (tests replace nothing: they answer the window).
    virtual int runList(TfrmGenList &list);

private:
    int m_fieldSize = 0;
};

// A new pick-list button `name` in parent for the list `table` of the program's settings file
// (Reraru.Ini), its window captioned `title`, or by the caption of the label `fieldNo` when that
// is given. preventChange: the user may only pick, not add entries (forms pass PickListsLocked
// where the user's rights decide). The form gives the button its Tag, width and OnClick.
TKOPopUpList *NewPickListButton(QWidget *parent, const char *name, const QString &table, const QString &title = QString(),
                                const QString &fieldNo = QString(), bool preventChange = false);

// The pick list a dependent pick-list button of `screen` opens: "<button>_<value>", the value
// being the master button's field in `data`; the button's own list (OwnPickListTable) when that
// value is empty (`data` closed, the field missing or blank); `fallback` when the button depends
// on none; empty when its master button is not on the screen. Throws DbError.
QString DependentPickListTable(QWidget *screen, const QString &buttonName, const Query *data, const QString &fallback);
// The list a button was made for, before a dependent list's name replaced its Table.
QString OwnPickListTable(const TKOPopUpList *button);
