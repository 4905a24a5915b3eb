#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class Database;
class Query;
class TdmCensus;
class TLogFile;

// The census link of the Employee Details screen below the widgets: its Global.ini settings,
// the job of a census code, new post numbers and posts, and recording the post an employee
// holds after the employee's save (closing the previous post in the post history). Every
// value is bound; the census writes of one save run in one transaction of the census
// database through the change log.
namespace census {

struct Settings
{
    bool on = false;
    QString mainField;
    QString groupField = QStringLiteral("Department");
    QString titleField = QStringLiteral("JobTitle");
    QString jobNoField;
    QString wteField;
    QString regionField = QStringLiteral("alocation");
    QString contractField = QStringLiteral("ContractType");
    bool reportMissing = true;
    int padding = 0;
};
// Global.ini [Census] and [JobModule].
Settings ReadSettings();

struct JobCode
{
    bool found = false;
    QString name, groupDesc, groupCode;
};
JobCode ReadJobCode(Database &census, const QString &code);

// The next post number: the numeric maximum of the digits of every stored post number plus
// one ("10" beats "9"), zero-padded to `padding` digits.
QString NextPostNumber(Database &census, int padding);

// The master row's values by upper-case column name, for the columns the master has.
using MasterValues = QMap<QString, QVariant>;

// Inserts a post for the job code (number from NextPostNumber) through the census module's
// qryModule; empty when the code is unknown. Runs inside the caller's census transaction.
QString CreateCensusPost(TdmCensus &module, TLogFile &log, const Settings &settings, const QString &code,
                         const QString &contractType, const QString &gender);

enum class Outcome {
    Unchanged, // the post the employee holds matches: nothing written
    Recorded,  // the post was recorded (the previous one closed in TCHist)
    NoPost,    // no post matched and none could be created: nothing written
};
struct Result
{
    Outcome outcome = Outcome::Unchanged;
    QString postNumber;
    bool missingReported = false; // no post matched (the caller warns when reportmissing is on)
};
// Records the employee's post for the chosen job code after the employee's save: all in one
// census transaction; an error rolls every census write back and is raised. `storePostNumber`
// (when given) runs with the recorded post number after the census writes and before their
// commit, so that a failure to store it with the employee leaves the census unchanged.
Result RegisterCensusPost(TdmCensus &module, TLogFile &log, const Settings &settings, const QString &staffNo, const QString &code,
                          const MasterValues &master, const std::function<void(const QString &)> &storePostNumber = {});

// Writes the post number into the job-number `column` of the employee row `master` shows
// (browsing a stored row, nothing waiting to be written), through the row itself and the
// change log in a transaction of the employee database, so that the row then holds what is
// stored. Only that column is written, and only while the stored value is still the one the
// screen shows: a value another user stored meanwhile raises the "changed by another user"
// error instead of being overwritten, and the row stays as read. Nothing is written when the
// column already holds the number or the master lacks the column. Lines of an open census
// save are kept apart from this write's lines.
void StoreJobNumber(TLogFile &log, Query &master, const QString &column, const QString &postNumber);

// The columns the manager link fills from the picked person: Update from Updatefrom, Field
// from the picked grid row's first two columns joined by a blank, Field2 from Updatefrom1 and
// Field3 from Updatefrom2, each only when the master has the column; a source the picked row
// lacks gives an empty text. Settings from Global.ini [Manager].
struct ManagerSettings
{
    bool on = false;
    QString update, updateFrom, field, field2, updateFrom1, field3, updateFrom2, caption;
    // Componentleft, Componenttop, Componentwidth, Componentheight: -1 when not set (the
    // button keeps its design value); ComponentParent: the page the button moves onto.
    int left = -1, top = -1, width = -1, height = -1;
    QString parent;
    bool placed() const { return left >= 0 || top >= 0 || width >= 0 || height >= 0 || !parent.isEmpty(); }
};
ManagerSettings ReadManagerSettings();
QMap<QString, QString> ManagerValues(const ManagerSettings &settings, const QMap<QString, QVariant> &picked,
                                     const QString &firstTwoColumns, const QStringList &masterColumns);

// The census database the job module expects, made when missing: where Global.ini
// [JobModule] database names it, or (when it names none) in the folder "census" of the global
// folder of a site of embedded databases, or as census.fdb beside a server site's databases
// (made by the site's own database user), which is then written there. Every declared table
// of the census database (TCHist, TCStaff, tcpost, tccode) is created when missing; what is
// there stays. The census data module, when there is one, connects there from then on.
// Answers the location. Raises DbError (a server that the site does not name, or the database
// can be neither reached nor made) or IniFileError.
QString EnsureCensusDatabase();

// The entries of Settings > Site Switches for the census and manager links: [Census] IsOn
// (turned on, the census database is made as EnsureCensusDatabase says, and the census code
// replaces Division unless another field is named), [Manager] IsOn, and the texts of
// [JobModule] database, [Census] MainFieldname, [JobModule] JobNoField and [Manager] Update,
// Updatefrom and Field.
void RegisterSiteSwitches();

} // namespace census
