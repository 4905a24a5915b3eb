#include "uGlobPay.h"

#include "UnityId.h"

#include "Clock.h"
#include "ColumnCatalog.h"
#include "Database.h"
#include "Field.h"
#include "IniReadScope.h"
#include "SqlDialect.h"
#include "logfile.h"
#include "uBaseHR.h"
#include "uChangeEmail.h"
#include "uConnections.h"
#include "uEmpPay.h"
#include "uLocks.h"
#include "uMasterRowWrites.h"
#include "uMessages.h"
#include "uPayScale.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uPayFigures.h"
#include "uPayFormula.h"
#include "uPayTypes.h"

#include <QHash>
#include <QSet>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace globpay {

// What ReadPay read: the newest record of each listed employee, by upper-cased staff number.
struct PayRead
{
    // A row of a statement, its columns found by their upper-case names; the rows of one
    // statement share the table of names, so a bulk read builds no map per row.
    class Row
    {
    public:
        Row() = default;
        Row(std::shared_ptr<const QHash<QString, int>> columns, QVariantList values)
            : m_columns(std::move(columns))
            , m_values(std::move(values))
        {
        }
        QVariant value(const QString &name) const
        {
            if (!m_columns)
                return {};
            const auto it = m_columns->constFind(name);
            return it == m_columns->constEnd() ? QVariant() : m_values.value(*it);
        }
        // Where a column is in the row (-1: none), and the value there; rows of one statement
        // share their columns (`columns`).
        int indexOf(const QString &name) const { return m_columns ? m_columns->value(name, -1) : -1; }
        QVariant at(int index) const { return index < 0 ? QVariant() : m_values.value(index); }
        const void *columns() const { return m_columns.get(); }
        QVariantMap toMap() const
        {
            QVariantMap map;
            if (m_columns) {
                for (auto it = m_columns->cbegin(); it != m_columns->cend(); ++it)
                    map.insert(it.key(), m_values.value(it.value()));
            }
            return map;
        }

    private:
        std::shared_ptr<const QHash<QString, int>> m_columns;
        QVariantList m_values;
    };

    QHash<QString, QList<Row>> pays;
};

namespace { namespace KESTRUM_UNITY_ID {

const QString kPayLock = QStringLiteral("frmEmpPay");
constexpr int kBatch = 200;

using Row = PayRead::Row;

// Rows of a statement run over the staff numbers; per upper-cased staff number, the rows in
// statement order (`firstOnly`: the first row alone). `sql` holds "%1" where the condition on
// the staff number goes.
// A short list is bound as one IN list of the staff numbers as listed, which the key answers;
// only those it finds nothing for are then matched in any case (a scan of the table). A longer
// list reads the table in one pass and keeps the listed employees' rows, since a pass per batch
// would read the table again and again.
QHash<QString, QList<Row>> rowsByStaff(Database &db, const QString &sql, const QString &staffColumn, const QStringList &staffNos,
                                       bool firstOnly = false)
{
    QHash<QString, QList<Row>> out;
    QSet<QString> listed;
    for (const QString &s : staffNos)
        listed.insert(s.toUpper());
    const auto read = [&](const QString &condition, const QVariantMap &params) {
        ResultSet rows = db.select(sql.arg(condition), params);
        auto columns = std::make_shared<QHash<QString, int>>();
        for (int c = 0; c < rows.record.count(); ++c) {
            const QString name = rows.record.fieldName(c).toUpper();
            if (!columns->contains(name))
                columns->insert(name, c);
        }
        const int staff = columns->value(staffColumn.toUpper(), -1);
        for (QVariantList &values : rows.rows) {
            const QString key = values.value(staff).toString().toUpper();
            if (!listed.contains(key) || (firstOnly && out.contains(key)))
                continue;
            out[key] << Row(columns, std::move(values));
        }
    };
    if (staffNos.size() > kBatch) {
        read(QStringLiteral("1 = 1"), {});
        return out;
    }
    // `column` IN the values, bound.
    const auto inList = [](const QStringList &values, const QString &column, QVariantMap &params) {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i) {
            const QString name = QStringLiteral("s") + QString::number(i);
            marks << QLatin1Char(':') + name;
            params.insert(name, values.at(i));
        }
        return QStringLiteral("%1 IN (%2)").arg(column, marks.isEmpty() ? QStringLiteral("''") : marks.join(QStringLiteral(", ")));
    };
    QVariantMap params;
    read(inList(staffNos, staffColumn, params), params);
    QStringList missing;
    for (const QString &s : staffNos) {
        const QString key = s.toUpper();
        if (!out.contains(key) && !missing.contains(key))
            missing << key;
    }
    if (!missing.isEmpty()) {
        QVariantMap anyCase;
        read(inList(missing, QStringLiteral("upper(%1)").arg(staffColumn), anyCase), anyCase);
    }
    return out;
}

// Column names as their tables declare them, looked up once per name.
class DeclaredNames
{
public:
    const QString &of(const QString &table, const QString &column)
    {
        const QString key = table + QLatin1Char('.') + column;
        auto found = m_names.constFind(key);
        if (found == m_names.constEnd())
            found = m_names.insert(key, DeclaredColumnName(table, column));
        return *found;
    }

private:
    QHash<QString, QString> m_names;
};

// Releases the locks the run took, whatever ends it, in one transaction.
struct HeldLocks
{
    Database &db;
    QStringList staffNos;
    ~HeldLocks()
    {
        if (staffNos.isEmpty())
            return;
        try {
            TransactionGuard guard(db, TransactionGuard::JoinOpen);
            UnlockEmployeeRecords(staffNos, kPayLock);
            guard.commit();
        } catch (const DbError &) {
            // UnlockEmployeeRecord has shown what failed; a lock row left behind is cleared
            // with this user's leftover locks at the next start.
        }
    }
};

void execPrepared(Database &db, QSqlQuery &query, const QStringList &names, const QVariantMap &params)
{
    db.bindValues(query, names, params);
    if (!query.exec())
        throw DbError(query.lastError().text());
}

// The pay record columns copied from the newest record.
const char *const kCopied[] = {"PayPeriod", "PayBasis", "ContractualHours", "AllowOvertime", "AGrade", "Pension", "APoint",
                               "UserText1", "UserText2", "UserText3", "UserCurr1", "UserCurr2", "UserCurr3", "UserCurr4",
                               "UserCurr5", "UserCurr6", "UserCurr7", "ACurrency"};

// The columns of a row for its audit line, named as the table declares them.
QList<TLogFile::LoggedColumn> loggedColumns(DeclaredNames &declared, const QString &table, const QVariantMap &row)
{
    QList<TLogFile::LoggedColumn> columns;
    columns.reserve(row.size());
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        columns.append({declared.of(table, it.key()), QVariant(), it.value()});
    return columns;
}

// The columns of the Master table a run may set, and their stored values by stored staff
// number (the staff number, then the columns of kMasterSet), read in bound batches.
const char *const kMasterSet[] = {"NPAY", "NADJPAY", "PAYPERIOD", "PAYBASIS", "CONTRACTUALHOURS", "ALLOWOVERTIME", "AGRADE", "SPARE4"};

QHash<QString, QVariantList> storedMasters(Database &db, const QStringList &staffNos)
{
    QStringList columns{QStringLiteral("StaffNo")};
    for (const char *c : kMasterSet)
        columns << QString::fromLatin1(c);
    QHash<QString, QVariantList> out;
    out.reserve(staffNos.size());
    if (staffNos.isEmpty())
        return out;
    // One statement of a batch's marks, prepared once; a last short batch repeats its last
    // staff number in the marks left over.
    const int marksCount = qMin<int>(kBatch, staffNos.size());
    QStringList marks;
    for (int i = 0; i < marksCount; ++i)
        marks << QStringLiteral(":s") + QString::number(i);
    QSqlQuery query = db.newQuery();
    const QStringList names = db.prepare(query, QStringLiteral("SELECT %1 FROM Master WHERE StaffNo IN (%2)")
                                                    .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (int start = 0; start < staffNos.size(); start += kBatch) {
        QVariantMap params;
        for (int i = 0; i < marksCount; ++i)
            params.insert(QStringLiteral("s") + QString::number(i), staffNos.at(qMin<int>(start + i, int(staffNos.size()) - 1)));
        db.bindValues(query, names, params);
        if (!query.exec())
            throw DbError(query.lastError().text());
        const ResultSet rows = db.fetchAll(query);
        for (const QVariantList &values : rows.rows)
            out.insert(values.value(0).toString(), values);
    }
    return out;
}

// Thrown inside the write's transaction when the user cancels: the transaction is rolled back.
struct RunCancelled
{
};

// The columns of a new pay record, in the order of their upper-case names (the order its
// audit line names them in), and where the rules find each.
struct PayLayout
{
    QStringList names;
    QHash<QString, int> index;
    int at(const char *name) const { return index.value(QLatin1String(name), -1); }
    // Where the columns the run sets or reads are, found once.
    int iKey = -1, nPay = -1, lActive = -1, fromDate = -1, sDay = -1, sMonth = -1, sYear = -1, dayName = -1, reason = -1, basis = -1,
        period = -1, hours = -1, monthly = -1, hourly = -1, timeHalf = -1, doubleTime = -1, pension = -1;
};

PayLayout payLayout()
{
    QStringList names{QStringLiteral("STAFFNO"), QStringLiteral("NPAY"), QStringLiteral("LACTIVE"), QStringLiteral("FROMDATE"),
                      QStringLiteral("SDAY"), QStringLiteral("SMONTH"), QStringLiteral("SYEAR"), QStringLiteral("DAYNAME"),
                      QStringLiteral("AREASON"), QStringLiteral("MONTHLYPAY"), QStringLiteral("HOURLYRATE"), QStringLiteral("TIMEHALF"),
                      QStringLiteral("DOUBLETIME"), QStringLiteral("IKEY")};
    for (const char *name : kCopied)
        names << QString::fromLatin1(name).toUpper();
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    PayLayout layout;
    layout.names = names;
    for (int i = 0; i < names.size(); ++i)
        layout.index.insert(names.at(i), i);
    const std::pair<int PayLayout::*, const char *> found[] = {
        {&PayLayout::iKey, "IKEY"},         {&PayLayout::nPay, "NPAY"},         {&PayLayout::lActive, "LACTIVE"},
        {&PayLayout::fromDate, "FROMDATE"}, {&PayLayout::sDay, "SDAY"},         {&PayLayout::sMonth, "SMONTH"},
        {&PayLayout::sYear, "SYEAR"},       {&PayLayout::dayName, "DAYNAME"},   {&PayLayout::reason, "AREASON"},
        {&PayLayout::basis, "PAYBASIS"},    {&PayLayout::period, "PAYPERIOD"},  {&PayLayout::hours, "CONTRACTUALHOURS"},
        {&PayLayout::monthly, "MONTHLYPAY"}, {&PayLayout::hourly, "HOURLYRATE"}, {&PayLayout::timeHalf, "TIMEHALF"},
        {&PayLayout::doubleTime, "DOUBLETIME"}, {&PayLayout::pension, "PENSION"}};
    for (const auto &[member, name] : found)
        layout.*member = layout.at(name);
    return layout;
}

// The Master columns a run sets, in the order of their upper-case names: the pay and the
// adjusted pay, and unless the run follows the pay scales the newest record's terms.
QStringList masterSetColumns(bool scales)
{
    QStringList names{QStringLiteral("NPAY"), QStringLiteral("NADJPAY")};
    if (!scales)
        names << QStringLiteral("PAYPERIOD") << QStringLiteral("PAYBASIS") << QStringLiteral("CONTRACTUALHOURS")
              << QStringLiteral("ALLOWOVERTIME") << QStringLiteral("AGRADE") << QStringLiteral("SPARE4");
    std::sort(names.begin(), names.end());
    return names;
}

// An employee's planned writes. Their values lie one after another in one list of the run,
// allocated once, rather than in a list of their own each.
struct Planned
{
    QString staffNo;         // as stored on the master row (else as listed)
    qsizetype pay = 0;       // where its new PayHist row starts, in PayLayout order (its key set when written)
    qsizetype master = -1;   // where the Master columns to set start, in masterSetColumns order; -1 without a master row
    const Row *masterRow = nullptr; // the master row as read (for the e-mail)
};

QVariantMap payMap(const PayLayout &layout, const QVariant *values, bool withKey)
{
    QVariantMap map;
    for (int i = 0; i < layout.names.size(); ++i)
        if (withKey || layout.names.at(i) != QLatin1String("IKEY"))
            map.insert(layout.names.at(i), values[i]);
    return map;
}

// The first `count` staff numbers of a list, and how many more there are.
QString firstNamed(const QStringList &staffNos, int count)
{
    QString text = staffNos.mid(0, count).join(QStringLiteral(", "));
    if (staffNos.size() > count)
        text += QStringLiteral(" and %1 more").arg(staffNos.size() - count);
    return text;
}

// Of the pay records, the columns the new record copies or the rules read, as the table
// names them.
QStringList payReadColumns(Database &employee, const PayLayout &layout)
{
    QStringList out;
    for (const columncatalog::ColumnInfo &column : columncatalog::columns(employee, QStringLiteral("PayHist")))
        if (layout.index.contains(column.name.toUpper()) && SqlDialect::isIdentifier(column.name))
            out << column.name;
    return out;
}

// Only the newest record of each staff number is read (the first of its records by date and
// key, newest first; an undated record comes after every dated one), with how many records
// the employee has and their highest key: a record added or removed by anyone, whatever its
// date, changes those two. The records of the newest date are joined to each employee's
// count, highest key and newest date (the index on staff number and date finds them, the
// dates compared null-safe: an employee whose records are all undated has them all joined),
// the highest key first. The staff
// numbers in order, so that of numbers differing only in case the first keeps its record.
QHash<QString, QList<Row>> newestRecords(Database &employee, const QStringList &columns, const QStringList &staff)
{
    QStringList selected;
    for (const QString &column : columns)
        selected << QStringLiteral("p.") + column;
    return rowsByStaff(employee,
                       QStringLiteral("SELECT %1, c.NRECORDS, c.MAXKEY FROM PayHist p JOIN (SELECT StaffNo, COUNT(*) AS NRECORDS,"
                                      " MAX(IKey) AS MAXKEY, MAX(FromDate) AS NEWEST FROM PayHist WHERE ")
                               .arg(selected.join(QStringLiteral(", ")))
                           + QStringLiteral("%1 GROUP BY StaffNo) c ON p.StaffNo = c.StaffNo AND ")
                           + employee.dialect().nullSafeEqual(QStringLiteral("p.FromDate"), QStringLiteral("c.NEWEST"))
                           + QStringLiteral(" ORDER BY p.StaffNo, p.IKey DESC"),
                       QStringLiteral("StaffNo"), staff, true);
}

} } // namespace KESTRUM_UNITY_ID

std::shared_ptr<const PayRead> ReadPay(Database &employee, const QStringList &staffNos)
{
    using namespace KESTRUM_UNITY_ID;
    auto read = std::make_shared<PayRead>();
    read->pays = newestRecords(employee, payReadColumns(employee, payLayout()), staffNos);
    return read;
}

QStringList KindTexts()
{
    return {QStringLiteral("% Increase of Pay"), QStringLiteral("% Increase of Pay with Rounding"), QStringLiteral("Fixed Increase of Pay"),
            QStringLiteral("Update as per Pay Scales"), QStringLiteral("New Pay Record")};
}

bool ShowsAmount(int kind)
{
    return kind >= PercentIncrease && kind <= FixedIncrease;
}

int CheckInput(int kind, const QString &amountText, const QDateTime &date)
{
    if (kind < PercentIncrease || kind > NewRecord)
        return 197;
    if (ShowsAmount(kind) && amountText.trimmed().isEmpty())
        return 785;
    if (!date.isValid())
        return 199;
    return 0;
}

QString ChangedMeanwhileText(const QStringList &staffNos)
{
    const QString named = KESTRUM_UNITY_ID::firstNamed(staffNos, 10);
    return QStringLiteral("The pay of %1 employee(s) (%2) was changed by another user after this update read it, for example "
                          "by another global update run at the same time: they were left alone. Run the update again to "
                          "include them.")
        .arg(staffNos.size())
        .arg(named);
}

QString LockRefusedText()
{
    return QStringLiteral("The employees could not be locked for this update, most likely because another user's update was "
                          "taking the same employees at the same moment. Nothing was changed; run the update again.");
}

QString HeldByOtherText(const QString &holder, const QStringList &staffNos)
{
    // The pay page's own words for one employee; for several, the first few and how many.
    QString text = MessageHeading(516) + MessageText(516) + QLatin1Char(' ') + KESTRUM_UNITY_ID::firstNamed(staffNos, 5) + MessageText(517)
                   + QLatin1Char(' ') + holder;
    if (staffNos.size() > 1)
        text += QStringLiteral(" (%1 employees)").arg(staffNos.size());
    return text;
}

QString ClosingText(const Outcome &outcome)
{
    if (outcome.cancelled)
        return QStringLiteral("The global pay update was cancelled before it was saved: no pay record was added or changed.");
    // Long lists are cut short: the first names, and how many more.
    constexpr int kNamed = 20;
    const auto names = [](const QStringList &staffNos) { return KESTRUM_UNITY_ID::firstNamed(staffNos, kNamed); };
    QString text = outcome.updated == 1 ? QStringLiteral("The global pay update added 1 new pay record.")
                                        : QStringLiteral("The global pay update added %1 new pay records.").arg(outcome.updated);
    QStringList left;
    if (!outcome.withoutPayRecord.isEmpty())
        left << QStringLiteral("%1 without a pay record to raise (%2): add their first record on their own Pay Details.")
                    .arg(outcome.withoutPayRecord.size())
                    .arg(names(outcome.withoutPayRecord));
    if (!outcome.withoutGradeOrPoint.isEmpty())
        left << QStringLiteral("%1 whose newest pay record has no grade or no point on scale (%2): the pay scales give them no pay.")
                    .arg(outcome.withoutGradeOrPoint.size())
                    .arg(names(outcome.withoutGradeOrPoint));
    left << outcome.skipped.mid(0, kNamed);
    if (outcome.skipped.size() > kNamed)
        left << QStringLiteral("... and %1 more left out for the same reasons.").arg(outcome.skipped.size() - kNamed);
    if (left.isEmpty())
        return text + QStringLiteral(" No chosen employee was left out.");
    return text + QStringLiteral("\n\nLeft out:\n") + left.join(QLatin1Char('\n'));
}

double NewPay(int kind, double old, double amount)
{
    switch (kind) {
    case PercentIncrease:
        return old + old * amount / 100;
    case PercentRounded:
        return payscale::RoundHalfEven(old + old * amount / 100);
    case FixedIncrease:
        return old + amount;
    default:
        return old;
    }
}

Outcome Run(Database &employee, Database &setup, TLogFile &log, const QStringList &staffNos, const Options &options)
{
    using namespace KESTRUM_UNITY_ID;
    Outcome outcome;
    // The settings the rules read (pay periods, adjusted pay, the site's pay types, the
    // e-mail templates) are read once for the whole run.
    const IniReadScope settings;
    emppay::AdjustedPaySettings adjustedPay = emppay::ReadAdjustedPaySettings();
    const QString user = CurrentUserName();
    const QString dayName = QLocale::system().dayName(options.date.date().dayOfWeek(), QLocale::ShortFormat);
    const auto progress = [&options](int message, int step, int count) {
        if (options.progress)
            options.progress(message, step, count);
    };

    // Phase 1: the newest record and the master row of every listed employee, and the lock rows.
    progress(560, 0, staffNos.size());
    // Of the pay records, the columns the new record copies or the rules read.
    const PayLayout layout = payLayout();
    // The decimals of each numeric column: the new record's numbers are stored rounded to them,
    // as the pay page's fields store what it saves.
    QHash<QString, int> payScales;
    for (const columncatalog::ColumnInfo &column : columncatalog::columns(employee, QStringLiteral("PayHist"))) {
        if (column.type == ftBCD)
            payScales.insert(column.name.toUpper(), column.scale);
    }
    const auto rounded = [&payScales](const char *column, double value) {
        const auto scale = payScales.constFind(QLatin1String(column));
        return scale == payScales.constEnd() ? value : fieldvalue::roundTo(value, *scale);
    };
    // The pay the user confirmed the update on, read before the dialog's OK; else read now.
    const std::shared_ptr<const PayRead> read = options.read ? options.read : ReadPay(employee, staffNos);
    const QHash<QString, QList<Row>> &pays = read->pays;
    // The whole master row only when the site mails the pay page's added record (its
    // template may name any column); otherwise the columns the adjusted pay reads.
    QString masterColumns = QStringLiteral("*");
    bool mailed = true;
    try {
        mailed = ComposeRowsChangeEmail(ChangeEmailKey(QStringLiteral("qryEmpPay"), true), {}, {}).has_value();
    } catch (const std::exception &) {
        // Read everything; the mails after the commit report their own error.
    }
    const QString masterField = adjustedPay.getAdjPay.on ? adjustedPay.getAdjPay.masterField.trimmed() : QString();
    if (!mailed && (masterField.isEmpty() || SqlDialect::isIdentifier(masterField)))
        masterColumns = QStringLiteral("StaffNo, NAdjPay, nWte") + (masterField.isEmpty() ? QString() : QStringLiteral(", ") + masterField);
    const auto masters = rowsByStaff(employee, QStringLiteral("SELECT %1 FROM Master WHERE ").arg(masterColumns) + QStringLiteral("%1"),
                                     QStringLiteral("StaffNo"), staffNos);
    QHash<QString, QString> lockedBy;
    for (const QVariantList &row : employee.select(QStringLiteral("SELECT ALockRecord, ALockUser FROM TLock WHERE ALockID = :id OR ALockID = :all"),
                                                   {{QStringLiteral("id"), kPayLock}, {QStringLiteral("all"), QStringLiteral("-ALL-")}})
                                       .rows)
        lockedBy.insert(row.value(0).toString().toUpper(), row.value(1).toString());

    QHash<QString, QVariantMap> grades;
    QHash<QString, QString> pointColumns;
    if (options.kind == PayScales) {
        const ResultSet scales = setup.select(QStringLiteral("SELECT * FROM PayScale"));
        for (int r = 0; r < scales.rows.size(); ++r) {
            QVariantMap row;
            for (int c = 0; c < scales.record.count(); ++c)
                row.insert(scales.record.fieldName(c).toUpper(), scales.rows.at(r).value(c));
            grades.insert(row.value(QStringLiteral("GRADE")).toString(), row);
        }
        for (const QVariantList &row : setup.select(QStringLiteral("SELECT Caption, FieldName FROM LABEL WHERE upper(TableName) = :t"),
                                                    {{QStringLiteral("t"), QStringLiteral("PAYSCALE")}})
                                           .rows)
            pointColumns.insert(row.value(0).toString().toUpper(), row.value(1).toString().toUpper());
    }

    if (options.listed)
        options.listed();

    // Phase 2: lock and plan each employee. Each lock is taken in one step; the steps share
    // one transaction, committed before the writes, so the run does not commit per employee.
    // The lock tables are brought up to date outside a transaction only; a release of a key
    // no lock has does that and removes nothing.
    UnlockEmployeeRecord(QString(), kPayLock);
    HeldLocks held{employee, {}};
    QList<Planned> plans;
    plans.reserve(staffNos.size());
    QVariantList planned; // the values of every plan, in one allocation
    std::optional<TransactionGuard> lockGuard(std::in_place, employee, TransactionGuard::JoinOpen);
    const int count = staffNos.size();
    // The employees to lock, taken together; each is then planned in list order.
    const auto passedOver = [&](const QString &key) {
        const auto records = pays.constFind(key);
        if (records == pays.constEnd() || records->isEmpty())
            return true; // no pay record: nothing to build on
        const Row &newest = records->first();
        return options.kind == PayScales
               && (newest.value(QStringLiteral("AGRADE")).toString().isEmpty() || newest.value(QStringLiteral("APOINT")).toString().isEmpty());
    };
    const QStringList masterSet = masterSetColumns(options.kind == PayScales);
    QList<int> masterFrom; // where the new record holds each Master column's value
    for (const QString &name : masterSet)
        masterFrom << layout.index.value(name, -1);
    const QDate day = options.date.date();
    QStringList toLock;
    for (const QString &staffNo : staffNos)
        if (!passedOver(staffNo.toUpper()) && !lockedBy.contains(staffNo.toUpper()))
            toLock << staffNo;
    QHash<QString, QString> holders;
    // The text of a run refused its locks (on a server, another user's update taking the same
    // employees' locks at the same moment refuses this one): nothing is written.
    // The server's own words go to the program's log, not into the user's box.
    const auto lockRefused = [&outcome](const QString &message) {
        qWarning("Global pay update: the locks were refused: %s", qPrintable(message));
        outcome.skipped.clear();
        outcome.lockedByOthers.clear();
        outcome.error = LockRefusedText();
        return outcome;
    };
    QString lockFailure;
    const QSet<QString> locked = LockEmployeeRecords(toLock, kPayLock, user, &holders, &lockFailure);
    if (!lockFailure.isEmpty())
        return lockRefused(lockFailure); // the lock transaction is rolled back
    // The check that another user has not changed an employee's pay since it was read (when the
    // user confirmed the update, before this run waited for anything)
    // (another global update or increment run, the pay page) is made under the locks just
    // taken, in their transaction: the employee's records must still be the ones read (as
    // many, the same highest key) and the newest unchanged. A record another run added is
    // seen also when it is dated before a future-dated newest one, which it leaves the newest.
    // A run that started together with another and read the same pay thus writes only the
    // employees the other has not, and never a second record computed from the same old pay.
    QStringList lockedList;
    for (const QString &staffNo : toLock)
        if (locked.contains(staffNo))
            lockedList << staffNo;
    const auto current = newestRecords(employee, {QStringLiteral("StaffNo"), QStringLiteral("IKey"), QStringLiteral("NPay"), QStringLiteral("FromDate")}, lockedList);
    const auto changedMeanwhile = [&](const QString &key) {
        const auto now = current.constFind(key);
        if (now == current.constEnd() || now->isEmpty())
            return true;
        const Row &read = pays.value(key).first();
        for (const QString &column : {QStringLiteral("IKEY"), QStringLiteral("NPAY"), QStringLiteral("FROMDATE"), QStringLiteral("NRECORDS"),
                                      QStringLiteral("MAXKEY")})
            if (now->first().value(column) != read.value(column))
                return true;
        return false;
    };
    QStringList changed;
    const void *readColumns = nullptr; // the columns of the rows read, as last seen
    QList<int> readAt;
    // The employees another user's lock kept from the run, by holder, holders in list order.
    QHash<QString, QStringList> heldByOthers;
    QStringList holderOrder;
    for (int i = 0; i < count; ++i) {
        const QString staffNo = staffNos.at(i);
        const QString key = staffNo.toUpper();
        progress(options.kind == PayScales ? 562 : 561, i + 1, count);
        if (options.cancelled && options.cancelled()) {
            outcome.cancelled = true;
            return outcome; // the locks go back with the lock transaction
        }
        if (passedOver(key)) { // no pay record, or for the scales no grade or point
            (pays.value(key).isEmpty() ? outcome.withoutPayRecord : outcome.withoutGradeOrPoint) << staffNo;
            continue;
        }
        const Row newest = pays.value(key).first();
        if (lockedBy.contains(key) || !locked.contains(staffNo)) {
            const QString holder = lockedBy.contains(key) ? lockedBy.value(key) : holders.value(staffNo);
            if (!heldByOthers.contains(holder))
                holderOrder << holder;
            heldByOthers[holder] << staffNo;
            outcome.lockedByOthers << staffNo;
            continue;
        }
        held.staffNos << staffNo;
        if (changedMeanwhile(key)) {
            changed << staffNo;
            continue; // its lock goes with the others
        }

        double old = newest.value(QStringLiteral("NPAY")).toDouble();
        double pay = NewPay(options.kind, old, options.amount);
        if (options.kind == PayScales) {
            const QString column = pointColumns.value(newest.value(QStringLiteral("APOINT")).toString().toUpper());
            const auto grade = grades.constFind(newest.value(QStringLiteral("AGRADE")).toString());
            if (column.isEmpty() || grade == grades.constEnd() || !grade->contains(column)) {
                outcome.skipped << MessageHeading(518) + MessageText(518) + QLatin1Char(' ') + staffNo + MessageText(519);
                continue; // its lock goes with the others
            }
            pay = grade->value(column).toDouble();
        }
        pay = rounded("NPAY", pay);

        Planned plan;
        const auto masterRows = masters.constFind(key);
        const Row *masterRow = masterRows == masters.constEnd() || masterRows->isEmpty() ? nullptr : &masterRows->first();
        plan.staffNo = masterRow ? masterRow->value(QStringLiteral("STAFFNO")).toString() : newest.value(QStringLiteral("STAFFNO")).toString();
        plan.masterRow = masterRow;
        if (planned.isEmpty())
            planned.reserve(qsizetype(count) * (layout.names.size() + masterSet.size()));
        plan.pay = planned.size();
        planned.resize(plan.pay + layout.names.size()); // within the reserve: `row` stays where it is
        QVariant *const row = planned.data() + plan.pay;
        if (newest.columns() != readColumns) { // where the layout's columns are in the rows read
            readColumns = newest.columns();
            readAt.clear();
            for (const QString &name : layout.names)
                readAt << newest.indexOf(name);
        }
        for (int c = 0; c < layout.names.size(); ++c)
            row[c] = newest.at(readAt.at(c)); // the copied columns and the pay figures as they were
        row[layout.iKey] = QVariant();
        row[layout.nPay] = pay;
        row[layout.lActive] = QStringLiteral("True");
        row[layout.fromDate] = options.date;
        row[layout.sDay] = day.day();
        row[layout.sMonth] = day.month();
        row[layout.sYear] = day.year();
        row[layout.dayName] = dayName;
        row[layout.reason] = options.reason;
        const QString basis = row[layout.basis].toString();
        const std::optional<PayFigures> standard = StandardPayFigures(basis, row[layout.period].toString(), pay,
                                                                      row[layout.hours].toDouble(), false);
        PayTypeFigures figures;
        bool figured = standard.has_value();
        if (standard) {
            figures.monthlyPay = standard->monthlyPay;
            figures.hourlyRate = standard->hourlyRate;
            figures.timeHalf = standard->timeHalf;
            figures.doubleTime = standard->doubleTime;
        } else { // a site's own type runs its payTypes.ini section over the new record
            figured = EvaluatePayType(basis, payMap(layout, row, false), figures);
        }
        if (figured) {
            row[layout.monthly] = rounded("MONTHLYPAY", figures.monthlyPay);
            row[layout.hourly] = rounded("HOURLYRATE", figures.hourlyRate);
            row[layout.timeHalf] = rounded("TIMEHALF", figures.timeHalf);
            row[layout.doubleTime] = rounded("DOUBLETIME", figures.doubleTime);
        }

        if (masterRow) {
            const PayColumn payColumn = [&](const QString &name) {
                const int at = layout.index.value(name.toUpper(), -1);
                return PayColumnNumber(at < 0 || layout.names.at(at) == QLatin1String("IKEY") ? QVariant() : row[at]);
            };
            const PayColumn masterColumn = [masterRow](const QString &name) { return PayColumnNumber(masterRow->value(name.toUpper())); };
            const double figure = AdjustedPay(adjustedPay.getAdjPay, adjustedPay.adjPay, basis,
                                              masterRow->value(QStringLiteral("NWTE")).toDouble(), payColumn, masterColumn);
            QVariant adjusted;
            if (std::isfinite(figure))
                adjusted = figure;
            else if (options.kind == FixedIncrease || options.kind == PayScales) {
                outcome.error = QStringLiteral("%1: the adjusted pay could not be calculated.").arg(staffNo);
                return outcome; // nothing written yet; the held locks go with `held`
            } else
                adjusted = masterRow->value(QStringLiteral("NADJPAY"));
            plan.master = planned.size();
            planned.resize(plan.master + masterSet.size());
            QVariant *const set = planned.data() + plan.master;
            for (int c = 0; c < masterSet.size(); ++c) {
                const QString &name = masterSet.at(c);
                set[c] = name == QLatin1String("NPAY")      ? QVariant(pay)
                         : name == QLatin1String("NADJPAY") ? adjusted
                         : name == QLatin1String("SPARE4")  ? row[layout.pension]
                                                            : row[masterFrom.at(c)];
            }
        }
        plans << plan;
    }

    try {
        lockGuard->commit();
    } catch (const DbError &error) {
        return lockRefused(error.message());
    }
    lockGuard.reset();
    // One line per holder of the locks that kept employees from the run, before the others.
    QStringList lockLines;
    for (const QString &holder : std::as_const(holderOrder))
        lockLines << HeldByOtherText(holder, heldByOthers.value(holder));
    outcome.skipped = lockLines + outcome.skipped;
    if (!changed.isEmpty())
        outcome.skipped << ChangedMeanwhileText(changed);

    // Phase 3: one block of keys, then every write in one transaction that carries the audit
    // lines of its rows (a record added, a master row changed): committed, the run is done,
    // whether or not the audit file can be written at that moment.
    if (plans.isEmpty())
        return outcome;
    try {
        const int firstKey = NextSystemNumbers(QStringLiteral("iUnique"), plans.size());
        log.WriteLogged(employee, [&] {
            const QString database = GetCurrentDatabaseName(); // as every screen's save names it
            const QDateTime moment = wallclock::now();
            const SqlDialect &dialect = employee.dialect();
            DeclaredNames declared;
            // Every new record has the layout's columns: one statement, bound by position.
            QStringList marks;
            for (const QString &c : layout.names)
                marks << QLatin1Char(':') + c;
            QSqlQuery insert = employee.newQuery();
            employee.prepare(insert, QStringLiteral("INSERT INTO PayHist (%1) VALUES (%2)").arg(layout.names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
            QList<TLogFile::LoggedColumn> payLogged;
            for (const QString &c : layout.names)
                payLogged.append({declared.of(QStringLiteral("PayHist"), c), QVariant(), QVariant()});
            const int keyAt = layout.iKey;
            // The master rows' stored values for their lines, read in the transaction that
            // changes them, in bound batches; kept up to date as the rows are changed.
            QStringList masterStaff;
            for (const Planned &plan : std::as_const(plans))
                if (plan.master >= 0)
                    masterStaff << plan.staffNo;
            QHash<QString, QVariantList> stored = storedMasters(employee, masterStaff);
            // Where each set column is among the stored ones, and the set columns in the order
            // of their declared names, as the master's line names them.
            QList<int> storedAt;
            QMap<QString, int> byDeclared;
            for (int c = 0; c < masterSet.size(); ++c) {
                int at = 1;
                for (const char *name : kMasterSet) {
                    if (masterSet.at(c) == QLatin1String(name))
                        break;
                    ++at;
                }
                storedAt << at;
                byDeclared.insert(declared.of(QStringLiteral("Master"), masterSet.at(c)), c);
            }
            QList<TLogFile::LoggedColumn> masterLogged;
            QSqlQuery update = employee.newQuery();
            {
                QStringList sets;
                for (const QString &c : masterSet)
                    sets << c + QStringLiteral(" = :") + c;
                employee.prepare(update, QStringLiteral("UPDATE Master SET %1 WHERE StaffNo = :staff_no").arg(sets.join(QStringLiteral(", "))));
            }
            const auto run = [](QSqlQuery &query) {
                if (!query.exec())
                    throw DbError(query.lastError().text());
            };
            for (int i = 0; i < plans.size(); ++i) {
                if (options.cancelled && options.cancelled())
                    throw RunCancelled();
                const Planned &plan = plans.at(i);
                QVariant *const pay = planned.data() + plan.pay;
                pay[keyAt] = firstKey + i;
                for (int c = 0; c < layout.names.size(); ++c) {
                    insert.bindValue(c, dialect.toDriver(pay[c]));
                    payLogged[c].value = pay[c];
                }
                run(insert);
                log.LogRow(ltInserted, user, database, QStringLiteral("frmEmpPay"), QStringLiteral("qryEmpPay"), payLogged, moment);
                if (plan.master < 0)
                    continue;
                const QVariant *const set = planned.constData() + plan.master;
                const auto row = stored.find(plan.staffNo);
                if (row != stored.end()) {
                    masterLogged.clear();
                    masterLogged.append({QStringLiteral("StaffNo"), row->value(0), row->value(0)});
                    for (auto it = byDeclared.cbegin(); it != byDeclared.cend(); ++it)
                        masterLogged.append({it.key(), row->value(storedAt.at(it.value())), set[it.value()]});
                    for (int c = 0; c < masterSet.size(); ++c)
                        (*row)[storedAt.at(c)] = set[c];
                    log.LogRow(ltModified, user, database, QStringLiteral("frmEmpPay"), QStringLiteral("Master"), masterLogged, moment);
                }
                for (int c = 0; c < masterSet.size(); ++c)
                    update.bindValue(c, dialect.toDriver(set[c]));
                update.bindValue(int(masterSet.size()), dialect.toDriver(plan.staffNo));
                run(update);
            }
            if (options.beforeCommit)
                options.beforeCommit();
            if (options.cancelled && options.cancelled())
                throw RunCancelled();
        });
    } catch (const RunCancelled &) {
        outcome.cancelled = true;
        return outcome;
    } catch (const DbError &error) {
        outcome.error = error.message();
        return outcome;
    }
    outcome.updated = plans.size();
    for (const Planned &plan : std::as_const(plans))
        if (plan.master >= 0)
            MasterRowWrites::announce(plan.staffNo);

    // So do the change e-mails: the pay page's mail of an added record, one per employee.
    try {
        const QString event = ChangeEmailKey(QStringLiteral("qryEmpPay"), true);
        for (const Planned &plan : plans) {
            QVariantMap masterRow = plan.masterRow ? plan.masterRow->toMap() : QVariantMap();
            for (int c = 0; plan.master >= 0 && c < masterSet.size(); ++c)
                masterRow.insert(masterSet.at(c), planned.at(plan.master + c));
            const auto mail = ComposeRowsChangeEmail(event, masterRow, payMap(layout, planned.constData() + plan.pay, true));
            if (!mail)
                break; // no templates: no mail for anyone
            QueueComposedEmail(RequireSystemDatabase(QStringLiteral("CentralGlobal")), *mail);
        }
    } catch (const std::exception &error) {
        // The pay is stored; only the notifications are lost, and the user is told.
        outcome.mailError = QString::fromUtf8(error.what());
    }
    return outcome;
}

int CopyRecordToAll(Database &employee, TLogFile &log, const QStringList &staffNos, const QVariantMap &record, const QString &user,
                    QString *mailError)
{
    using namespace KESTRUM_UNITY_ID;
    if (staffNos.isEmpty())
        return 0;
    QVariantMap row;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        row.insert(it.key().toUpper(), it.value());
    row.remove(QStringLiteral("STAFFNO"));
    row.remove(QStringLiteral("IKEY"));
    QStringList columns = row.keys();
    columns << QStringLiteral("STAFFNO") << QStringLiteral("IKEY");
    QStringList marks;
    for (const QString &c : columns)
        marks << QLatin1Char(':') + c;
    const int firstKey = NextSystemNumbers(QStringLiteral("iUnique"), staffNos.size());
    // One transaction with the audit lines of its rows: committed, the copies are made and
    // journalled, also when the audit file cannot be written at that moment.
    log.WriteLogged(employee, [&] {
        const QString database = GetCurrentDatabaseName(); // as every screen's save names it
        const QDateTime moment = wallclock::now();
        DeclaredNames declared;
        QSqlQuery insert = employee.newQuery();
        const QStringList names = employee.prepare(
            insert, QStringLiteral("INSERT INTO PayHist (%1) VALUES (%2)").arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (int i = 0; i < staffNos.size(); ++i) {
            row.insert(QStringLiteral("STAFFNO"), staffNos.at(i));
            row.insert(QStringLiteral("IKEY"), firstKey + i);
            execPrepared(employee, insert, names, row);
            log.LogRow(ltInserted, user, database, QStringLiteral("frmEmpPay"), QStringLiteral("qryEmpPay"), loggedColumns(declared, QStringLiteral("PayHist"), row),
                       moment);
        }
    });
    if (mailError)
        mailError->clear();
    try {
        const QString event = ChangeEmailKey(QStringLiteral("qryEmpPay"), true);
        std::optional<QHash<QString, QList<Row>>> masters;
        for (int i = 0; i < staffNos.size(); ++i) {
            if (!masters) // read only when the site mails this event
                masters = rowsByStaff(employee, QStringLiteral("SELECT * FROM Master WHERE %1"), QStringLiteral("StaffNo"), staffNos);
            const QList<Row> masterRows = masters->value(staffNos.at(i).toUpper());
            row.insert(QStringLiteral("STAFFNO"), staffNos.at(i));
            row.insert(QStringLiteral("IKEY"), firstKey + i);
            const auto mail = ComposeRowsChangeEmail(event, masterRows.isEmpty() ? QVariantMap() : masterRows.first().toMap(), row);
            if (!mail)
                break; // no templates: no mail for anyone
            QueueComposedEmail(RequireSystemDatabase(QStringLiteral("CentralGlobal")), *mail);
        }
    } catch (const std::exception &error) {
        if (mailError)
            *mailError = QString::fromUtf8(error.what());
    }
    return staffNos.size();
}

} // namespace globpay
