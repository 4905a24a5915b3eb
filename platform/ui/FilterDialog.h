#pragma once

#include "DataSource.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class Field;
class Query;
class QCheckBox;
class QRadioButton;
class QTableWidget;

// "Filter by What...": narrows a dataset by a value per field. The dataset's statement gets
// the conditions in its WHERE clause (Query::setSqlFilter), every value bound as a parameter,
// and is opened again; clearFilter() restores the statement.
//
// A value is one or more terms joined by "or" / "and" (words between blanks); a term is
//  - "null" or "not null";
//  - for text: matched at the start (or exactly, or anywhere, by matchType()), without case
//    unless caseSensitive(); "%" in the text is a wildcard and turns the term into a pattern;
//  - for numbers and dates: an optional operator (=, <>, <, <=, >, >=) and the value, dates
//    written "dd/mm/yyyy" (a date stands for its whole day).
class FilterDialog : public QDialog
{
    Q_OBJECT
public:
    enum MatchType { MatchStart, MatchExact, MatchAnywhere };

    explicit FilterDialog(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    Query *dataSet() const;
    // The fields offered (names of the dataset's fields); empty = every field.
    void setFields(const QStringList &fieldNames);
    QStringList fields() const { return m_fields; }
    void setFieldValue(const QString &fieldName, const QString &value);
    QString fieldValue(const QString &fieldName) const;
    void clearFieldValues();
    void setMatchType(MatchType type) { m_match = type; }
    MatchType matchType() const { return m_match; }
    void setCaseSensitive(bool on) { m_caseSensitive = on; }
    bool caseSensitive() const { return m_caseSensitive; }
    // true: a record must meet the value of every field; false: of any field.
    void setMatchAll(bool on) { m_matchAll = on; }
    bool matchAll() const { return m_matchAll; }

    struct Condition
    {
        QString sql;        // empty when no field has a value
        QVariantMap values; // the parameters of sql
    };
    // The condition of the present values; throws DbError for a value that is no number or
    // date of its field.
    Condition buildCondition() const;
    // Puts the condition into the dataset's statement and opens it again. Throws DbError.
    void applyFilter();
    // Restores the dataset's own statement (the dataset is left closed). The values stay
    // for the next run of the dialog.
    void clearFilter();
    bool filterActive() const;

    // Shows the dialog; on OK applies the filter (an error is shown and the dialog stays).
    bool execute();

private:
    QString termSql(const Field &field, const QString &column, const QString &term, int &counter,
                    QVariantMap &values) const;
    void fillTable();
    void takeInput();

    QPointer<DataSource> m_source;
    QStringList m_fields;
    QMap<QString, QString> m_values; // by upper-case field name
    MatchType m_match = MatchStart;
    bool m_caseSensitive = false;
    bool m_matchAll = true;

    QTableWidget *m_table;
    QRadioButton *m_matchButtons[3];
    QRadioButton *m_allButton;
    QRadioButton *m_anyButton;
    QCheckBox *m_caseBox;
};
