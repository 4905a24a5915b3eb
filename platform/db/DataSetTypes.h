#pragma once

#include <QFlags>
#include <QtGlobal>
#include <exception>

// Names shared by the dataset classes (Query, Table, Field, UpdateSql, DataSource). They keep
// the database engine's spelling so that a dataset rule reads straight into code.

// The type of a field. Column letters: A varchar -> ftString, I -> ftInteger, N numeric(15,2)
// -> ftBCD (money, kept to its scale), D/T timestamp -> ftDateTime, M text blob -> ftMemo,
// G blob -> ftBlob, L varchar(5) "TRUE"/"FALSE" -> ftString (asBoolean reads it).
enum FieldType {
    ftUnknown,
    ftString,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob
};

// What a dataset is doing. Calculated-field, filter and apply states are entered only while
// an onCalcFields, onFilterRecord or update handler runs.
enum DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter, dsApply };

// The kind of a cached change, in the engine's order; the change log numbers them differently
// (insert 0, modify 1, delete 2).
enum UpdateKind { ukModify, ukInsert, ukDelete };

// What an update handler or update-error handler decided: uaFail raises the error, uaAbort
// stops applying silently (AbortError), uaSkip leaves the change in the cache and goes on,
// uaRetry runs the change again, uaApplied counts it as written.
enum UpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };

// The cached state of a row.
enum UpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

enum LocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// foNoPartialCompare: a trailing "*" in a filter's text value is an ordinary character
// instead of "starts with".
enum FilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(FilterOptions, FilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FilterOptions)

// The silent exception: thrown from a before-event (or any handler) it cancels the operation,
// leaves the dataset as it was and reaches the caller, which shows nothing.
class AbortError : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// A remembered record position. It stays valid while the record is in the dataset; it
// becomes invalid when the record is deleted or the dataset is closed or reopened.
struct Bookmark
{
    quint64 id = 0;
    bool isNull() const { return id == 0; }
    friend bool operator==(const Bookmark &a, const Bookmark &b) { return a.id == b.id; }
    friend bool operator!=(const Bookmark &a, const Bookmark &b) { return a.id != b.id; }
};
