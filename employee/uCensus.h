#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

class Database;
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
// census transaction; an error rolls every census write back and is raised.
Result RegisterCensusPost(TdmCensus &module, TLogFile &log, const Settings &settings, const QString &staffNo, const QString &code,
                          const MasterValues &master);

// The columns the manager link fills from the picked person: Update from Updatefrom, Field
// from the picked grid row's first two columns joined by a blank, Field2 from Updatefrom1 and
// Field3 from Updatefrom2, each only when the master has the column; a source the picked row
// lacks gives an empty text. Settings from Global.ini [Manager].
struct ManagerSettings
{
    bool on = false;
    QString update, updateFrom, field, field2, updateFrom1, field3, updateFrom2, caption;
};
ManagerSettings ReadManagerSettings();
QMap<QString, QString> ManagerValues(const ManagerSettings &settings, const QMap<QString, QVariant> &picked,
                                     const QString &firstTwoColumns, const QStringList &masterColumns);

} // namespace census
