#pragma once

#include "DataSource.h"
#include "Database.h"
#include "Query.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The census data module: the census database of posts and their holders (alias kcensus),
// used by the census and post fields of the Employee Details screen. One instance for the
// program (dmCensus), owned by the application and created at start right after the global
// data module. Creating it only prepares the connection (PrepareCensusConnection); the
// screen connects it when it uses it.
class TdmCensus : public QObject
{
    Q_OBJECT
public:
    explicit TdmCensus(QObject *parent = nullptr);
    ~TdmCensus() override;
    TdmCensus(const TdmCensus &) = delete;
    TdmCensus &operator=(const TdmCensus &) = delete;

    // Disconnects dbCensus and gives it the location of Global.INI [JobModule] database in
    // the global folder: a server database with the census user, or on a STANDARD site a
    // folder. An error is shown (information icon, no caption) and creation goes on.
    void PrepareCensusConnection();

    // The connection parameters of the census database for a driver type and location.
    static QStringList CensusConnectionParams(const QString &driverType, const QString &location);

    // qryCStaff's statement, the holder rows of one employee: `{staff}` stands for the staff
    // number's condition (staffkey::Statement).
    static QString CensusStaffSql() { return QStringLiteral("SELECT * FROM TCStaff where {staff}"); }

    Database dbCensus{this};
    Query qryCHistory{this};
    Query qryCStaff{this};
    Query qryModule{this};
    DataSource dsCHistory{this};
    DataSource dsCStaff{this};
    DataSource dsModule{this};
};

extern TdmCensus *dmCensus;
