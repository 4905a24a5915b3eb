#pragma once

#include <QDialog>
#include <QString>

class Database;
class DataSource;
class DBGrid;
class Query;
class QPushButton;

// The pick-list window: the entries of one list of table LookUp (type column = the list name),
// in entry order. OK (or a double-click) returns the current entry; a permitted user adds and
// deletes entries, which are written at once. Typing a letter in the grid moves to the
// entries that begin with it, stepping through them when the letter is repeated.
class TfrmGenList : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGenList(QWidget *parent = nullptr);
    ~TfrmGenList() override;

    // Set by the caller before showing.
    QString ListName;
    QString DatabaseName;  // a registered connection's alias; empty = the system database
    QString EntryColumn = QStringLiteral("AEntry");
    QString TypeColumn = QStringLiteral("AType");
    int MaxEntryLength = 0; // 0 = 50 characters
    // The chosen entry (empty after Cancel).
    QString Result;

    DBGrid *grdList;
    QPushButton *cmdOK;
    QPushButton *BitBtn5;
    QPushButton *bbnAdd;
    QPushButton *bbnDelete;
    QPushButton *cmdHelp;
    Query *Table1;
    DataSource *DataSource1;

    // Handlers.
    void FormShow();
    void FormClose();
    void cmdOKClick();
    void grdListDblClick();
    void BitBtn5Click();
    void bbnAddClick();
    void bbnDeleteClick();
    void grdListKeyPress(QChar key);
    void cmdHelpClick();

    // The first n characters of a text.
    static QString LeftStr(const QString &text, int n);
    // The letter typed last in any list window (program-wide).
    static QChar LastKey();
    static void SetLastKey(QChar key);
    // The entries shown, in order.
    QStringList Entries() const;
    QString CurrentEntry() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ::Database &listDatabase() const;
    void gotoNearest(const QString &key);
    bool m_shownOnce = false;
};
