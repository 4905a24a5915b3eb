#pragma once

#include "Database.h"
#include "Query.h"
#include "uHolCalc.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

class TLogFile;

// The library's data modules and its library-wide state. All objects of the library in one
// process share one state and one pair of data modules: OpenDatabase creates them, and an
// object whose own OpenDatabase was not called works on the pair another object opened.
namespace vasselin {

class TdmGlobal;
class TdmHolAbs;

struct LibraryState
{
    QString iniFile;        // the caller's settings file ("Reraru.Ini")
    QString product;        // caption of the library's boxes
    QString databaseName;   // D, the employee database ("Employee")
    QString employeeAlias;  // D + "Abs"
    QString globalAlias;    // "Vezoza-VUAbs" once a Database was written
    QString languageCode;   // Reraru.ini [Program] Language, upper case
    bool testMode = false;  // Reraru.ini [Program] TestModeHolAbs
    TdmGlobal *dmGlobal = nullptr;
    TdmHolAbs *dmHolAbs = nullptr;
    // Used while a global entry runs.
    int templateKey = 0;
    bool includeWeekends = false;
    bool includeExceptions = false;
    QString schemeType; // AType of the employee's scheme ("Days" or "Hours")
    bool partDay = false;
    bool firstDayIsPart = false;
    LeaveYear leaveYear;
    bool updateRunning = false;
};

// The one state of the process; the language and test mode are read at the first use (the
// library's load).
LibraryState &State();
// Sets D, the employee alias and the global alias, as every object's Database does.
void SetLibraryDatabase(const QString &name);

// Creates TdmGlobal and then TdmHolAbs and keeps them library-wide (freeing a pair opened
// before). A connection failure raises; modules created before it stay until CloseDatabase.
void OpenLibraryDatabase();
// Frees TdmGlobal and then TdmHolAbs.
void CloseLibraryDatabase();
// The open modules; raise when OpenDatabase was not called.
TdmGlobal &Global();
TdmHolAbs &HolAbs();

// The parameter list of a library connection for a driver type and location.
QStringList LibraryConnectionParams(const QString &driverType, const QString &location, bool enableBcd);

class TdmGlobal : public QObject
{
    Q_OBJECT
public:
    explicit TdmGlobal(QObject *parent = nullptr);
    ~TdmGlobal() override;

    Database dbsGlobal{this};     // the global alias: schemes, bands, rules, Params, SysNo
    Database dbsGlobalProd{this}; // "Global-ProdAbs": messages
    Query qryMessages{this};
    Query qryCmpHRes{this};       // bands of one paid-leave rule (:tiRulId)
    TLogFile *logFile = nullptr;

    // What an allowance reads besides the employee: a scheme with its bands, the leave of a
    // grade and Params' leave year. Each is read once while the modules are open (one
    // OpenDatabase, typically one run over many employees) and kept here; a new
    // OpenDatabase starts from nothing, so a caller that opens for each calculation reads
    // them afresh each time.
    struct SchemeFacts
    {
        std::optional<HolidayScheme> scheme; // empty: no such scheme
        QList<ServiceBand> bands;
    };
    QHash<int, SchemeFacts> schemeFacts;
    QHash<QString, std::optional<int>> gradeLeave;
    std::optional<LeaveYear> leaveYear;

    // dbsGlobal, connected on first use.
    Database &global();
};

class TdmHolAbs : public QObject
{
    Q_OBJECT
public:
    explicit TdmHolAbs(QObject *parent = nullptr);
    ~TdmHolAbs() override;

    Database dbsEmployee{this};
    Query qryEmpAbs{this};  // Absence of :EMPNO, newest first, cached
    Query QryEmpAbsD{this}; // tAbsDate of :EMPNO and :AbsNo, cached
    Query qryEmpDts{this};  // master rows, cached
    Query qryScheme{this};  // the paid-leave rule :TsRulName of scheme :tiSchemeId

    // What the service days of the employees rest on, read for all of them at the second
    // employee asked for while the modules are open (a run over many employees); a caller
    // that opens for each employee reads that employee alone.
    struct ServiceInputs
    {
        QHash<QString, QPair<QDateTime, QDateTime>> dates; // service start and leaving, by staff number
        QHash<QString, double> daysToDeduct;
    };
    std::optional<ServiceInputs> serviceInputs;
    int serviceCalls = 0;
    // An absence written by the library changes its employee's days to deduct: the next
    // employee asked for is read afresh.
    void forgetServiceInputs()
    {
        serviceInputs.reset();
        serviceCalls = 0;
    }
};

} // namespace vasselin
