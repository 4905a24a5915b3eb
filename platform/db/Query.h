#pragma once

#include "DataSetTypes.h"
#include "Field.h"
#include "Params.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class Database;
class DataSource;
class QSqlQuery;
class QSqlRecord;
class DbError;
class UpdateSql;

class Query;
using DataSetNotifyEvent = std::function<void(Query &)>;
using FilterRecordEvent = std::function<bool(Query &)>;
using UpdateRecordEvent = std::function<UpdateAction(Query &, UpdateKind)>;
using UpdateErrorEvent = std::function<UpdateAction(Query &, const DbError &, UpdateKind)>;

// A dataset over the result of one SQL statement, as the database engine's queries were:
// ":name" parameters, a row buffer with a cursor, fields by case-insensitive name, the
// browse / edit / insert states, locate, filters, bookmarks, master-detail parameters,
// events before and after every step, and cached updates applied through an update object.
//
// Opening reads the whole result once into memory; scrolling, locating and grids work on
// that buffer and issue no SQL. With packet records set, opening reads only the first packet
// and the rest is read on demand (see setPacketRecords). Changes are written:
//  - with cached updates on: by applyUpdates(), in the caller's transaction, through
//    onUpdateRecord (the change log's handler) or, for a dataset declared unaudited
//    (setUnaudited), the update object (statements with ":field" and ":OLD_field");
//  - otherwise at once on post() and deleteRecord(), through the update object.
// A query with no update object is read-only unless requestLive is set (then its statements
// are made for the one table it reads, keyed by the primary key) or it has cached updates
// and an onUpdateRecord handler.
//
// Errors are DbError; AbortError thrown by a handler cancels the operation silently.
class Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    explicit Query(Database *database, QObject *parent = nullptr);
    ~Query() override;

    // --- Statement ------------------------------------------------------------------------
    void setDatabase(Database *database);
    Database *database() const;
    // Setting the text closes the dataset; parameters of the same names keep their values.
    void setSql(const QString &sql);
    QString sql() const;
    Params &params();
    const Params &params() const;
    Param &paramByName(const QString &name); // throws DbError when absent
    // Checks the statement against the database (raises its error).
    void prepare();
    // Runs a statement that returns no rows; returns the rows affected.
    int execSql();
    int rowsAffected() const;
    // Narrows the statement: `condition` is joined to its WHERE clause (values bound from
    // `values` by their ":name"); clearSqlFilter() restores the statement. Takes effect at the
    // next open.
    void setSqlFilter(const QString &condition, const QVariantMap &values = {});
    void clearSqlFilter();
    QString sqlFilter() const;
    // The statement as it is run (with the SQL filter).
    QString effectiveSql() const;

    // --- Open and close -------------------------------------------------------------------
    void open();
    void close();
    bool active() const;
    void setActive(bool active);
    // Reads the rows again, staying on the same record (by key, else by position).
    void refresh();
    DataSetState state() const;
    bool readOnly() const;
    void setReadOnly(bool readOnly);
    bool requestLive() const;
    void setRequestLive(bool live);
    bool canModify() const;

    // --- Reading on demand ------------------------------------------------------------------
    // With n > 0, opening reads the first n rows of a large result on a read-only connection
    // of its own, so that this connection's transactions never meet it. The remaining rows are
    // read in packets only as the cursor or a grid reaches them (never in the background), and
    // at once by whatever needs every row (last, a filter's count, a locate or lookup not met
    // in the rows read whose key the database finds). append reads none: the new row comes
    // after the rows read, and once saved reading on passes over it where the statement gives
    // it (told by the update's key columns). recordCount is asked of the
    // database; a locate whose key the database does not find reads no row. The cursor is let
    // go when unused for cursorHoldTime, so that a list left open holds back no other user;
    // the next read runs the statement again past the rows read. Opened inside a transaction
    // of its connection, the dataset reads every row at once, as it sees that transaction's
    // changes only there. 0 (the default) reads every row at open.
    void setPacketRecords(int rows);
    int packetRecords() const;
    // How long (ms) an unused cursor of a dataset reading on demand stays open; 2000 by default.
    void setCursorHoldTime(int milliseconds);
    int cursorHoldTime() const;
    // Whether the statement's cursor is open now.
    bool cursorOpen() const;
    // Keeps the statement prepared after the rows are read, for the next open of the same text
    // on the same database (a dataset opened again and again with new parameters, as within one
    // transaction, while its tables' columns stay as they are). Off by default; a dataset
    // reading on demand prepares anew.
    void setKeepStatement(bool keep);
    bool moreRowsToFetch() const;
    // Reads the next packet, or every remaining row.
    void fetchMoreRows();
    void fetchAllRows();
    // The records read so far, without reading more.
    int fetchedRecordCount() const;
    // recordCount(), which reads no row while rows remain to be read (with no filter on and
    // no cached change): the database counts the statement's rows, once per open.
    int totalRecordCount() const;

    // --- Fields ---------------------------------------------------------------------------
    const QList<Field *> &fields() const;
    int fieldCount() const;
    Field &field(int index) const;
    Field &fieldByName(const QString &name) const; // throws DbError when absent
    Field *findField(const QString &name) const;   // nullptr when absent
    QStringList fieldNames() const;
    // Declares a calculated field (before opening); its value is set in onCalcFields.
    Field &addCalculatedField(const QString &name, FieldType type, int size = 0);

    // --- Cursor ---------------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance); // returns the distance moved
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recNo() const; // 1-based; 0 when empty
    void setRecNo(int recNo);
    int recordCount() const;

    // --- Editing --------------------------------------------------------------------------
    void insert();
    void append();
    void edit(); // on an empty dataset: insert()
    void post();
    void cancel();
    void deleteRecord();
    bool modified() const;
    // Posts a modified edit or cancels an unmodified one.
    void checkBrowseMode();

    // --- Searching and filtering ------------------------------------------------------------
    // keyFields "A;B"; keyValues a value, or a QVariantList with one value per field.
    bool locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {});
    // The value(s) of resultFields (a QVariantList when several) of the first record whose
    // keys match exactly; null when none. Does not move.
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) const;
    void setFilter(const QString &expression); // see FilterExpression
    QString filter() const;
    // Switching on (again) applies the filter text and onFilterRecord and goes to the first record.
    void setFiltered(bool filtered);
    bool filtered() const;
    void setFilterOptions(FilterOptions options);
    FilterOptions filterOptions() const;

    // --- Bookmarks ------------------------------------------------------------------------
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark &bookmark); // throws DbError when not valid
    bool bookmarkValid(const Bookmark &bookmark) const;
    void freeBookmark(Bookmark &bookmark);

    // --- Master-detail ----------------------------------------------------------------------
    // Parameters named as fields of the master's dataset take the master's current values when
    // this dataset opens, and it is reopened when the master moves to a record with other values.
    void setMasterSource(DataSource *source);
    DataSource *masterSource() const;

    // --- Controls ---------------------------------------------------------------------------
    // While disabled, data sources, grids and detail datasets are not told of changes; they
    // catch up when the last enableControls() runs.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // --- Cached updates --------------------------------------------------------------------
    void setCachedUpdates(bool on); // switching off cancels pending updates
    bool cachedUpdates() const;
    bool updatesPending() const;
    // Posts a pending edit, then writes every cached change in the order made. Keeps the cache
    // (commitUpdates() after the caller's commit, so a retry after a rollback writes it all again).
    void applyUpdates();
    void commitUpdates();
    void cancelUpdates();
    void revertRecord();
    UpdateStatus updateStatus() const;
    // The update object (not owned); nullptr detaches it.
    void setUpdateObject(UpdateSql *update);
    UpdateSql *updateObject() const;
    // An owned update object writing `table` keyed by `keyFields` (the primary key when empty).
    void setUpdateTable(const QString &table, const QStringList &keyFields = {});

    // Applies the cached updates of several datasets in one transaction of `database`,
    // commits, then clears their caches; on failure rolls back and raises, every cache
    // intact. Every dataset is checked (checkAudited) before anything is written.
    static void applyUpdates(Database &database, const QList<Query *> &dataSets);

    // Stored data changes leave an audit line: cached changes are written through
    // onUpdateRecord (the change log's handler). A dataset with neither that handler nor an
    // unaudited reason refuses to apply its changes (DbError naming it; nothing written).
    // A dataset whose rows need no audit line (a cache, a lock row, a journal, a work table)
    // says so where it is declared, with the reason; an empty reason makes it audited again.
    void setUnaudited(const QString &reason);
    QString unauditedReason() const;
    // Raises that refusal when the dataset has cached changes (or an edit to post) and
    // neither onUpdateRecord nor an unaudited reason.
    void checkAudited() const;

    // --- Events (handlers may throw; AbortError from a before-event cancels silently) -------
    DataSetNotifyEvent beforeOpen, afterOpen, beforeClose, afterClose;
    DataSetNotifyEvent beforeInsert, afterInsert, beforeEdit, afterEdit;
    DataSetNotifyEvent beforePost, afterPost, beforeCancel, afterCancel;
    DataSetNotifyEvent beforeDelete, afterDelete, beforeScroll, afterScroll;
    DataSetNotifyEvent beforeRefresh, afterRefresh;
    DataSetNotifyEvent onNewRecord, onCalcFields;
    FilterRecordEvent onFilterRecord;
    // During these two the fields give the record being applied (value / oldValue).
    UpdateRecordEvent onUpdateRecord;
    UpdateErrorEvent onUpdateError;

    // --- For grids and platform classes ---------------------------------------------------
    // Value of field `fieldIndex` in visible row `row` (0-based), in its plain form.
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    UpdateStatus updateStatusAt(int row) const;
    int currentRow() const; // 0-based, -1 when none
    Bookmark bookmarkAt(int row) const;
    // Moves to visible row `row` (posting a pending edit), with scroll events.
    void moveTo(int row);

signals:
    void stateChanged();
    void dataSetAboutToChange(); // all rows are about to be replaced
    void dataSetChanged();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    // Rows read on demand joined the end of the dataset.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void fieldChanged(Field *field);      // a field of the current record got a value
    void currentChanged();                // the cursor moved or the current record was replaced
    void updateDataRequested();           // about to post: controls write their pending text
    void fieldLookChanged(Field *field);  // display label or visibility

private:
    friend class Field;
    friend class DataSource;
    friend class UpdateSql;
    struct Row;
    struct Private;
    std::unique_ptr<Private> d;

    // Field access.
    const QVariant &activeRaw(int index) const;
    QVariant activeOld(int index) const;
    void assignField(Field &field, const QVariant &value);
    void announceFieldLook(const Field *field);

    Database &requireDatabase() const;
    QString prefix() const;
    DbError queryError(Database &db, const QSqlQuery &query) const;
    void checkActive() const;
    void checkCanModify() const;
    Row *currentRowPtr() const;
    Row *activeRow() const;
    void openCursor();
    void readRows(QSqlQuery &query);
    // Reads up to `rows` more rows of the open cursor (every row when negative) into the
    // dataset; ends the cursor when it has no more.
    void fetchRows(int rows, bool announce = true) const;
    // Reads until the view holds `count` rows or the cursor has no more.
    void fetchUntil(int count) const;
    // Runs the statement again past the rows already read, after its cursor was let go.
    void resumeCursor();
    // Keeps the cursor for the hold time after its last use.
    void holdCursor() const;
    // Rows of the statement as opened, narrowed by `condition` ("?" bound from `values`).
    int countOverStatement(const QString &condition = {}, const QVariantList &values = {}) const;
    // False when the database has no row of the statement that the keys match.
    bool statementMayMatch(const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const;
    void setupFields(const QSqlRecord &record, const QString &sqlText, const QSqlQuery &query);
    void rebuildFieldIndex();
    void rebuildView();
    bool passesFilter(Row *row) const;
    void computeCalcFields(Row *row) const;
    void doInsert(bool append);
    void removeFromView(int pos, bool alsoFromAll);
    void addChange(Row *row);
    void dropChange(Row *row);
    void restoreRow(Row *row);
    bool matchRow(Row *row, const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const;
    int findRow(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const;
    void paramsFromMaster();
    void masterRecordChanged();
    void writeRow(Row *row, UpdateKind kind);
    void writeLive(Row *row, UpdateKind kind);
    UpdateAction applyCached(Row *row, UpdateKind kind);
    UpdateSql *effectiveUpdateObject();
    void releaseStatements();

    // Notifications to grids, data sources and details (held back while controls are disabled).
    bool notifying() const;
    void notifyState();
    void notifyRecord();
    void notifyReset();
    void notifyRowChanged(Row *row);
    void fire(const DataSetNotifyEvent &event);
    void registerSource(DataSource *source);
    void unregisterSource(DataSource *source);
};
