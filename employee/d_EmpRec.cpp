/*
 * Reads seven kinds of recruitment rows for one employee and generates the statements that write
 * them back. The constructor does all the wiring from one table of definitions: select text,
 * column list and keys become a query with its own update, insert and delete statements. Two
 * assessment lists hang on the interview and reference queries, whose scroll handlers reopen them
 * with new parameters. Applied changes leave through onUpdateRecord, which finds the change log by
 * the dataset's object name, so that name must be set.
 */
#include "d_EmpRec.h"

#include "Aliases.h"
#include "Database.h"
#include "Field.h"
#include "UnityId.h"
#include "UpdateSql.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSysNo.h"

// Set at the end of the constructor, so it never points to a module whose queries are not yet
// wired.
TdmEmpRec *dmEmpRec = nullptr;

namespace { namespace KESTRUM_UNITY_ID {

// Empty parts are dropped, so the trailing blanks where the long column lists are joined cannot
// produce a nameless column.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A detail's rows follow the current row of its master: the employee of the master row and
// the master's IKey as the link key.
void follow(Query &master, Query &detail, const QString &linkParam)
{
    // The queries are captured by reference and must outlive the handler; both are members of the
    // module. linkParam is copied because the caller passes a temporary.
    master.afterScroll = [&detail, linkParam](Query &m) {
        // Closed first, so that the reopening below runs with the new parameters.
        detail.close();
        const bool any = m.active() && !m.isEmpty();
        // Without a master row both parameters become null. In SQL a comparison with null matches
        // no row, so the detail opens empty but still has its columns.
        detail.paramByName(QStringLiteral("EmpNo")).setValue(any ? m.fieldByName(QStringLiteral("StaffNo")).value() : QVariant());
        detail.paramByName(linkParam).setValue(any ? m.fieldByName(QStringLiteral("IKey")).value() : QVariant());
        detail.open();
    };
}

// An assessment list shows its criteria and scores only, whichever driver named the columns.
void showAssessmentColumns(Query &q)
{
    // Everything is hidden first, so a column added to the table later stays out of the list until
    // it is named below.
    for (int i = 0; i < q.fieldCount(); ++i)
        q.field(i).setVisible(false);
    for (const char *name : {"Criteria", "Score"}) {
        if (Field *f = q.findField(QLatin1String(name))) {
            f->setVisible(true);
            // Fixes the heading to the spelling used here.
            f->setDisplayLabel(QLatin1String(name));
        }
    }
}

} } // namespace KESTRUM_UNITY_ID

TdmEmpRec::TdmEmpRec(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmEmpRec"));
    m_employee = SystemDatabase(aliases::Employee());
    const QString emp = QStringLiteral(" where StaffNo = :EmpNo");
    const QStringList staffKey{QStringLiteral("StaffNo"), QStringLiteral("IKey")};
    // One line per dataset. The parameter after the second "and" in the assessment queries (:IKey,
    // :IntKey) must be the name given to follow() below.
    const struct
    {
        Query *q;
        const char *name;
        QString sql;
        const char *table;
        QStringList keys;
        const char *columns;
    } defs[] = {
        {&qryEmpApt, "qryEmpApt", "select * from aptdtls" + emp + " order by DateOfTest desc", "aptdtls", staffKey,
         "StaffNo IKey DateOfTest NameOfTest BenchMark StandardResult ApplicantResult Comments CallForResit"},
        {&qryEmpInt, "qryEmpInt", "select * from intview" + emp + " order by InterviewDate desc", "intview", staffKey,
         "StaffNo IKey InterviewDate InterviewTime Followupdate JobRefNo InterviewType Interviewer1 Interviewer2 Interviewer3 "
         "InterviewFormat InterviewLocation Comments AJobTitle Interviewer4 Interviewer5 Interviewer6"},
        {&qryEmpIAs, "qryEmpIAs", "select * from intass" + emp + " and InterviewKey = :IKey", "intass",
         {QStringLiteral("InterviewKey"), QStringLiteral("IKey")}, "InterviewKey IKey StaffNo Criteria Score IWeight"},
        {&qryEmpPrg, "qryEmpPrg", "select * from progress" + emp + " order by DDate desc", "progress", staffKey,
         "StaffNo IKey DDate TTime JobRef AEvent AJobTitle"},
        {&qryEmpRef, "qryEmpRef", "select * from refdtls" + emp + " order by DateContacted desc", "refdtls", staffKey,
         "StaffNo IKey JobrefNo AName Address1 Address2 Address3 CompanyName ContactNumber DateContacted AssociateType Comments "
         "AJobTitle"},
        {&qryEmpRAs, "qryEmpRAs", "select * from refass" + emp + " and ReferenceKey = :IntKey", "refass",
         {QStringLiteral("ReferenceKey"), QStringLiteral("IKey")}, "ReferenceKey IKey StaffNo Criteria Score IWeight"},
        {&qryEmpCVImgs, "qryEmpCVImgs", "select * from t_CVIMg" + emp + " order by DDate desc", "t_CVIMg", staffKey,
         "StaffNo IKey DDate CTiffFile CTextFile CNotes"},
    };
    for (const auto &def : defs) {
        Query &q = *def.q;
        q.setObjectName(QLatin1String(def.name));
        q.setDatabase(m_employee);
        q.setSql(def.sql);
        // Posted rows are held back until the updates are applied, which is when onUpdateRecord
        // runs.
        q.setCachedUpdates(true);
        // The statements write exactly the page's columns; rows are found by their old keys.
        const QString table = QLatin1String(def.table);
        // The same list feeds the update and the insert, so a column left out of it is read by
        // "select *" but not written back.
        const QStringList columns = KESTRUM_UNITY_ID::words(def.columns);
        // For intass, sets begins with "InterviewKey = :InterviewKey", values with
        // ":InterviewKey", and where becomes "InterviewKey = :OLD_InterviewKey" and "IKey =
        // :OLD_IKey". Using the old values finds the row even when a key column itself was
        // changed.
        QStringList sets, values, where;
        for (const QString &c : columns) {
            sets << c + QStringLiteral(" = :") + c;
            values << QLatin1Char(':') + c;
        }
        for (const QString &k : def.keys)
            where << k + QStringLiteral(" = :OLD_") + k;
        const QString condition = QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
        // The module owns the statements; the query gets a bare pointer, so m_updates must live at
        // least as long as the queries.
        m_updates.push_back(std::make_unique<UpdateSql>(
            QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) + condition,
            QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (")
                + values.join(QStringLiteral(", ")) + QLatin1Char(')'),
            QStringLiteral("delete from ") + table + condition));
        q.setUpdateObject(m_updates.back().get());
        q.onUpdateRecord = [](Query &ds, UpdateKind kind) { return LogAndApplyUpdate(RequireChangeLog(ds.objectName()), ds, kind); };
    }
    // The two assessment queries are left out because their new rows also need the link to a
    // master row; they get newDetail instead.
    for (Query *q : {&qryEmpApt, &qryEmpInt, &qryEmpPrg, &qryEmpRef, &qryEmpCVImgs})
        q->onNewRecord = [](Query &ds) { ds.fieldByName(QStringLiteral("IKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique"))); };
    // Builds a handler that keeps a reference to the master and reads its current row when a
    // detail row is added, not when the handler is made. Without a master row the new row gets its
    // IKey and no link. The link pointer may be kept because the callers pass string literals.
    const auto newDetail = [](Query &master, const char *link) {
        return [&master, link](Query &ds) {
            ds.fieldByName(QStringLiteral("IKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
            if (master.active() && !master.isEmpty()) {
                ds.fieldByName(QStringLiteral("StaffNo")).setValue(master.fieldByName(QStringLiteral("StaffNo")).value());
                ds.fieldByName(QLatin1String(link)).setValue(master.fieldByName(QStringLiteral("IKey")).value());
            }
        };
    };
    qryEmpIAs.onNewRecord = newDetail(qryEmpInt, "InterviewKey");
    qryEmpRAs.onNewRecord = newDetail(qryEmpRef, "ReferenceKey");
    // Runs after every open, so the columns are hidden again each time follow() reopens the list.
    qryEmpIAs.afterOpen = KESTRUM_UNITY_ID::showAssessmentColumns;
    qryEmpRAs.afterOpen = KESTRUM_UNITY_ID::showAssessmentColumns;
    KESTRUM_UNITY_ID::follow(qryEmpInt, qryEmpIAs, QStringLiteral("IKey"));
    KESTRUM_UNITY_ID::follow(qryEmpRef, qryEmpRAs, QStringLiteral("IntKey"));
    dmEmpRec = this;
}

TdmEmpRec::~TdmEmpRec()
{
    // A module that is no longer the registered one leaves the pointer alone.
    if (dmEmpRec == this)
        dmEmpRec = nullptr;
}

// The const_casts are needed because the method is const while the callers get queries they can
// change. Each master stands before its assessments.
QList<Query *> TdmEmpRec::DataSets() const
{
    return {const_cast<Query *>(&qryEmpApt), const_cast<Query *>(&qryEmpInt),    const_cast<Query *>(&qryEmpIAs),
            const_cast<Query *>(&qryEmpPrg), const_cast<Query *>(&qryEmpRef),    const_cast<Query *>(&qryEmpRAs),
            const_cast<Query *>(&qryEmpCVImgs)};
}
