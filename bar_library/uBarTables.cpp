/*
 * Reads and changes one user's bars in TBars and their buttons in TButtons. Every statement
 * selects the user by upper(AUser) against the upper-cased code from userParam, and buttons are
 * found by their upper-cased caption within a bar. Each changing function opens a TransactionGuard
 * first and commits last, so an early return or an exception leaves without the commit. Parameter
 * maps are filled step by step, so that each statement receives just the names it uses.
 */
#include "uBarTables.h"

#include "Database.h"
#include "UnityId.h"

namespace crandor {

namespace { namespace KESTRUM_UNITY_ID {

// The one place where the user code is upper-cased for binding; inserts take the same value, so
// new rows store it in upper case too.
QVariantMap userParam(const QString &user)
{
    return {{QStringLiteral("user"), user.toUpper()}};
}

} } // namespace KESTRUM_UNITY_ID

// "OLBBTNLSTSales" gives "Sales", and a text without the prefix comes back whole. The search isn't
// tied to the start: "xolbbtnlstSales" gives "xSales".
QString BarNameOfList(const QString &aList)
{
    QString name = aList;
    const int at = name.indexOf(BarListPrefix(), 0, Qt::CaseInsensitive);
    if (at >= 0)
        name.remove(at, BarListPrefix().size());
    return name;
}

bool IsVisibleText(const QString &lVisible)
{
    // Trimming makes " true" count as true. The empty test must come before at(0), which needs at
    // least one character; a blank text is therefore false.
    const QString t = lVisible.trimmed();
    return !t.isEmpty() && (t.at(0).toUpper() == QLatin1Char('T') || t.at(0).toUpper() == QLatin1Char('Y'));
}

QList<BarRow> ReadBars(Database &db, const QString &user)
{
    // Bar numbers order the result, and BarRow carries the raw AList; BarNameOfList turns it into
    // the shown name.
    const ResultSet rs = db.select(QStringLiteral("select IBarNo, AList from TBars where upper(AUser) = :user order by IBarNo"),
                                   KESTRUM_UNITY_ID::userParam(user));
    QList<BarRow> bars;
    for (int r = 0; r < rs.rows.size(); ++r)
        bars.append({rs.value(r, QStringLiteral("IBarNo")).toInt(), rs.value(r, QStringLiteral("AList")).toString()});
    return bars;
}

QList<ButtonRow> ReadButtons(Database &db, const QString &user, int barNo)
{
    QVariantMap params = KESTRUM_UNITY_ID::userParam(user);
    params.insert(QStringLiteral("bar"), barNo);
    // Only the order of IPosition matters to readers, so gaps in the numbering do no harm.
    const ResultSet rs = db.select(QStringLiteral("select AText, IPosition, IImageIndex, ITag, LVisible from TButtons "
                                                  "where IBarNo = :bar and upper(AUser) = :user order by IPosition"),
                                   params);
    QList<ButtonRow> buttons;
    for (int r = 0; r < rs.rows.size(); ++r) {
        ButtonRow b;
        b.text = rs.value(r, QStringLiteral("AText")).toString();
        b.position = rs.value(r, QStringLiteral("IPosition")).toInt();
        b.imageIndex = rs.value(r, QStringLiteral("IImageIndex")).toInt();
        b.tag = rs.value(r, QStringLiteral("ITag")).toInt();
        b.visible = IsVisibleText(rs.value(r, QStringLiteral("LVisible")).toString());
        buttons.append(b);
    }
    return buttons;
}

void SaveBarButtons(Database &db, const QString &user, int barNo, const QList<ButtonState> &buttons)
{
    TransactionGuard transaction(db);
    // The index becomes the position: a list of Mail, Tasks, Notes is stored as 0, 1, 2. Should
    // two entries differ only in case, both match the same row and the later one decides.
    for (int i = 0; i < buttons.size(); ++i) {
        QVariantMap params = KESTRUM_UNITY_ID::userParam(user);
        params.insert(QStringLiteral("bar"), barNo);
        params.insert(QStringLiteral("text"), buttons.at(i).text.toUpper());
        params.insert(QStringLiteral("position"), i);
        params.insert(QStringLiteral("visible"), LogicalText(buttons.at(i).visible));
        params.insert(QStringLiteral("image"), buttons.at(i).imageIndex);
        db.execute(QStringLiteral("update TButtons set IPosition = :position, LVisible = :visible, IImageIndex = :image "
                                  "where upper(AUser) = :user and IBarNo = :bar and upper(AText) = :text"),
                   params);
    }
    transaction.commit();
}

bool MoveBarButton(Database &db, const QString &user, int sourceBar, int targetBar, const QString &caption)
{
    TransactionGuard transaction(db);
    QVariantMap params = KESTRUM_UNITY_ID::userParam(user);
    params.insert(QStringLiteral("bar"), targetBar);
    const QVariant highest = db.scalar(QStringLiteral("select max(IPosition) from TButtons "
                                                      "where upper(AUser) = :user and IBarNo = :bar"),
                                       params);
    // max() over no rows is null, which counts as 0. A target with positions 0, 1, 2 gives 3; an
    // empty one gives 1.
    const int position = (highest.isNull() ? 0 : highest.toInt()) + 1;
    // Added only now, since the query for the highest position doesn't name these parameters.
    params.insert(QStringLiteral("source"), sourceBar);
    params.insert(QStringLiteral("text"), caption.toUpper());
    params.insert(QStringLiteral("position"), position);
    const int moved = db.execute(QStringLiteral("update TButtons set IPosition = :position, IBarNo = :bar "
                                                "where upper(AUser) = :user and IBarNo = :source and upper(AText) = :text"),
                                 params);
    transaction.commit();
    return moved > 0;
}

int AddBar(Database &db, const QString &user, const QString &name)
{
    TransactionGuard transaction(db);
    QVariantMap params = KESTRUM_UNITY_ID::userParam(user);
    const QVariant highest = db.scalar(QStringLiteral("select max(IBarNo) from TBars where upper(AUser) = :user"), params);
    // A user without bars gets number 1; one with bars 1 to 6 gets 7.
    const int barNo = (highest.isNull() ? 0 : highest.toInt()) + 1;
    params.insert(QStringLiteral("bar"), barNo);
    // The prefix goes in front so that BarNameOfList returns exactly this name again.
    params.insert(QStringLiteral("list"), BarListPrefix() + name);
    db.execute(QStringLiteral("insert into TBars (AUser, IBarNo, AList) values (:user, :bar, :list)"), params);
    transaction.commit();
    return barNo;
}

bool DeleteBar(Database &db, const QString &user, int barNo)
{
    TransactionGuard transaction(db);
    QVariantMap params = KESTRUM_UNITY_ID::userParam(user);
    params.insert(QStringLiteral("bar"), barNo);
    // Only an empty bar goes: its buttons would otherwise be left on a bar that no longer exists.
    if (db.scalar(QStringLiteral("select count(*) from TButtons where upper(AUser) = :user and IBarNo = :bar"), params).toInt() > 0)
        return false;
    // No deleted row means the bar doesn't exist, and nothing is renumbered.
    if (db.execute(QStringLiteral("delete from TBars where upper(AUser) = :user and IBarNo = :bar"), params) == 0)
        return false;
    // Walking upwards, each bar's new number is at most its old one, so no bar's buttons can
    // be mistaken for another's.
    const ResultSet rs = db.select(QStringLiteral("select IBarNo from TBars where upper(AUser) = :user order by IBarNo"),
                                   KESTRUM_UNITY_ID::userParam(user));
    for (int r = 0; r < rs.rows.size(); ++r) {
        const int old = rs.rows.at(r).at(0).toInt();
        // The number is the place in the sorted list, counted from 1. With bar 3 deleted from 1 to
        // 5, rows 1, 2, 4, 5 remain: the first two are skipped, then 4 becomes 3 and 5 becomes 4.
        const int n = r + 1;
        if (old == n)
            continue;
        QVariantMap renumber = KESTRUM_UNITY_ID::userParam(user);
        renumber.insert(QStringLiteral("n"), n);
        renumber.insert(QStringLiteral("old"), old);
        // Both tables change within the same step, because IBarNo is what ties a button to its
        // bar.
        db.execute(QStringLiteral("update TBars set IBarNo = :n where upper(AUser) = :user and IBarNo = :old"), renumber);
        db.execute(QStringLiteral("update TButtons set IBarNo = :n where upper(AUser) = :user and IBarNo = :old"), renumber);
    }
    transaction.commit();
    return true;
}

bool DeleteBarButton(Database &db, const QString &user, int barNo, const QString &caption)
{
    TransactionGuard transaction(db);
    QVariantMap params = KESTRUM_UNITY_ID::userParam(user);
    params.insert(QStringLiteral("bar"), barNo);
    params.insert(QStringLiteral("text"), caption.toUpper());
    // The other buttons keep their positions; the gap left behind doesn't alter their order.
    const int deleted = db.execute(QStringLiteral("delete from TButtons "
                                                  "where upper(AUser) = :user and IBarNo = :bar and upper(AText) = :text"),
                                   params);
    transaction.commit();
    return deleted > 0;
}

void RestoreTemplateLayout(Database &db, const QString &user)
{
    // The template user's own layout is the source of every copy: it is never emptied.
    if (user.toUpper() == TemplateUser())
        return;
    TransactionGuard transaction(db);
    QVariantMap params = KESTRUM_UNITY_ID::userParam(user);
    db.execute(QStringLiteral("delete from TButtons where upper(AUser) = :user"), params);
    db.execute(QStringLiteral("delete from TBars where upper(AUser) = :user"), params);
    // Bound after the deletes, which name only the user.
    params.insert(QStringLiteral("template"), TemplateUser());
    // The cast gives the bound user code a definite type in the select list, where no column
    // comparison supplies one. The code is already upper-cased, so the copies are stored that way.
    db.execute(QStringLiteral("insert into TBars (AUser, IBarNo, AList) "
                              "select cast(:user as varchar(20)), IBarNo, AList from TBars where upper(AUser) = :template"),
               params);
    // The bar numbers are copied unchanged in both inserts, so the copied buttons belong to the
    // matching copied bars.
    db.execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, AtextGA, IPosition, IImageIndex, ITag, "
                              "IOriginalPosition, IOriginalImage, IOriginalBar, LVisible) "
                              "select cast(:user as varchar(20)), IBarNo, AText, AtextGA, IPosition, IImageIndex, ITag, "
                              "IOriginalPosition, IOriginalImage, IOriginalBar, LVisible "
                              "from TButtons where upper(AUser) = :template"),
               params);
    transaction.commit();
}

} // namespace crandor
