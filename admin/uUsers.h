#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The two user lists of the administration menu (the user status report and the users
// report) and how their "allowed to log in" ticks are stored. Rows are the product's users of
// table USERS in the central database; a tick is written to the row of its user code and
// product, never to an administrator's row.
namespace users {

struct UserRow
{
    QString userCode;
    QString forename;
    QString surname;
    QString loggedIn;      // LLOGGEDIN as stored
    QString administrator; // LADMINISTRATOR as stored
    QString allowed;       // LALLOWLOGIN as stored
    QString securityCode;
};
// "TRUE" in any letter case.
bool IsTrueText(const QString &value);
// The product's users (asystem "Kestrum" in any case), in order of user code.
QList<UserRow> ProductUsers(Database &central);

// The user status report's cells: Login, Forename, Surname, "IN"/"OUT", "Yes"/"No", "Y"/"N",
// security code.
QStringList UserStatusCells(const UserRow &row);
// The users report's cells: Username, Forenames, Surname, "Yes"/"No", "Y"/"N", ADMIN as stored.
QStringList UsersReportCells(const UserRow &row);

// Writes LALLOWLOGIN ("True" or "False") of the product's user `userCode` (ignoring case) when
// that user is not an administrator. With `shown` (the permission the window read when it was
// filled), a row that another user has changed since is left as it is unless this user changed
// it too: a save never puts back the permission this user merely saw. False when no row was
// written.
bool SaveAllowLogin(Database &central, const QString &userCode, bool allowed, std::optional<bool> shown = std::nullopt);

} // namespace users

// HR advisor documents: the .pdf files (any letter case) under <global folder>advisors/ (the
// folder's name matched without case) and its subfolders.
namespace advisors {

struct Node
{
    QString name;  // a folder's name, or a document's name before its first ".pdf"
    bool folder = false;
    QList<Node> children;
};
// The advisors folder of the global folder, whatever its letter case; empty when missing.
QString AdvisorsFolder();
// The tree of a folder: its subfolders and documents, other files left out.
QList<Node> AdvisorTree(const QString &folder);
// The document file of a node given by the names from the top down; empty when no such
// file exists.
QString DocumentPath(const QStringList &namesFromTop);

} // namespace advisors
