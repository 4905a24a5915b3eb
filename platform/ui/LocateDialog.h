#pragma once

#include "DataSource.h"

#include <QDialog>
#include <QPointer>

class Query;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// "Locate Field Value": finds the record whose field matches a value, from the first record
// (findFirst) or after the current one (findNext), and makes it current. The fields are
// offered sorted by their labels.
class LocateDialog : public QDialog
{
    Q_OBJECT
public:
    enum MatchType { MatchStart, MatchExact, MatchAnywhere };

    explicit LocateDialog(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setSearchField(const QString &fieldName);
    QString searchField() const { return m_field; }
    void setFieldValue(const QString &value);
    QString fieldValue() const { return m_value; }
    void setMatchType(MatchType type);
    MatchType matchType() const { return m_match; }
    void setCaseSensitive(bool on);
    bool caseSensitive() const { return m_caseSensitive; }

    // Shows the dialog; true when it found a record.
    bool execute();
    // Search without the dialog; true when a record was found (and made current).
    bool findFirst();
    bool findNext();

private:
    void fillFields();
    void takeInput();
    bool findFrom(int row);
    void search(bool fromStart);

    QPointer<DataSource> m_source;
    QString m_field;
    QString m_value;
    MatchType m_match = MatchStart;
    bool m_caseSensitive = false;
    bool m_found = false;

    QComboBox *m_fieldBox;
    QLineEdit *m_valueEdit;
    QRadioButton *m_matchButtons[3];
    QCheckBox *m_caseBox;
};
