/*
 * Holds the datasets the library works on and turns settings files into two open connections. The
 * constructor only wires queries, update statements and databases together; ConnectDatabases then
 * gives dbData and dbsCentGbl their driver and parameters through connectWith and
 * ConnectionSettingsOf, and opens them. ProductCode has to be set before that call, because the
 * users query takes its value there. The toolbar, button, user and denied-function queries are
 * left closed for their callers to bind and open, while messages and translations are opened at
 * once.
 */
#include "d_Global.h"

#include "Aliases.h"
#include "Field.h"
#include "IniFile.h"
#include "uConnect.h"
#include "uSqlPass.h"

namespace crandor {

// The empty result for an unknown code is still usable: ConnectionSettingsOf reads no file for it
// and falls back to the STANDARD driver with an empty path.
QString ProductIniName(const QString &productCode)
{
    const QString code = productCode.toUpper();
    // Kestrum's settings file on this system is Reraru.Ini: the library must read the same
    // global folder and database type the main program reads.
    if (code == QLatin1String("KESTRUM"))
        return QStringLiteral("Reraru.Ini");
    if (code == QLatin1String("BRANNIC"))
        return QStringLiteral("brannic.ini");
    if (code == QLatin1String("OMBRISK"))
        return QStringLiteral("recruit.ini");
    if (code == QLatin1String("DRAVOLT"))
        return QStringLiteral("dravolt.ini");
    if (code == QLatin1String("SOLLUND"))
        return QStringLiteral("sollund.ini");
    return {};
}

// The update statements set the plain parameters but find the row by the OLD_ ones, so a row whose
// key fields were edited is still addressed by its former key. The queries take the addresses of
// dbData and dbsCentGbl, which the class declares first so that they are constructed before the
// queries and destroyed after them.
TdmGlobal::TdmGlobal()
    : updToolbars(QStringLiteral("update TBars set AUser = :AUser, IBarNo = :IBarNo, AList = :AList "
                                 "where AUser = :OLD_AUser and IBarNo = :OLD_IBarNo"),
                  QStringLiteral("insert into TBars (AUser, IBarNo, AList) values (:AUser, :IBarNo, :AList)"),
                  QStringLiteral("delete from TBars where AUser = :OLD_AUser and IBarNo = :OLD_IBarNo"))
    , updComponents(QStringLiteral("update TButtons set AUser = :AUser, IBarNo = :IBarNo, AText = :AText, "
                                   "AtextGA = :AtextGA, IPosition = :IPosition, IImageIndex = :IImageIndex, "
                                   "ITag = :ITag, IOriginalPosition = :IOriginalPosition, "
                                   "IOriginalImage = :IOriginalImage, IOriginalBar = :IOriginalBar, "
                                   "LVisible = :LVisible "
                                   "where AUser = :OLD_AUser and IBarNo = :OLD_IBarNo and AText = :OLD_AText"),
                    QStringLiteral("insert into TButtons (AUser, IBarNo, AText, AtextGA, IPosition, IImageIndex, "
                                   "ITag, IOriginalPosition, IOriginalImage, IOriginalBar, LVisible) "
                                   "values (:AUser, :IBarNo, :AText, :AtextGA, :IPosition, :IImageIndex, :ITag, "
                                   ":IOriginalPosition, :IOriginalImage, :IOriginalBar, :LVisible)"),
                    QStringLiteral("delete from TButtons where AUser = :OLD_AUser and IBarNo = :OLD_IBarNo "
                                   "and AText = :OLD_AText"))
    , qryToolbars(&dbData)
    , qryComponents(&dbData)
    , qryUsers(&dbsCentGbl)
    , qrySecAcc(&dbsCentGbl)
    , qryMessages(&dbData)
    , tbllang(&dbData)
{
    dbData.setDatabaseName(aliases::ToolBar());
    dbsCentGbl.setDatabaseName(aliases::CentralGlobalOB());
    // Reads on the central database may see changes other connections have not committed yet, in
    // exchange for not waiting on their locks.
    dbsCentGbl.setTransIsolation(Database::TransIsolation::DirtyRead);

    qryToolbars.setObjectName(QStringLiteral("qryToolbars"));
    // Only the column is put in upper case, so the value bound to AUser must be upper case
    // already, as BarUser gives it. With 'abc' bound, no row would match.
    qryToolbars.setSql(QStringLiteral("SELECT * FROM TBars Where upper(aUser) = :AUser order by IbarNo"));
    qryToolbars.setCachedUpdates(true);
    qryToolbars.setUpdateObject(&updToolbars);
    // A user's own toolbar layout: a preference, not HR data.
    qryToolbars.setUnaudited(QStringLiteral("user's toolbar layout"));

    qryComponents.setObjectName(QStringLiteral("qryComponents"));
    qryComponents.setSql(QStringLiteral("SELECT * FROM TButtons WHERE IBarNo = :tiBarNo and upper(AUser) = :Auser "
                                        "ORDER BY IPosition"));
    qryComponents.setCachedUpdates(true);
    qryComponents.setUpdateObject(&updComponents);
    qryComponents.setUnaudited(QStringLiteral("user's toolbar layout"));

    qryUsers.setObjectName(QStringLiteral("qryUsers"));
    qrySecAcc.setObjectName(QStringLiteral("qrySecAcc"));
    // Here both sides are put in upper case, so the user code can be bound in any case.
    qrySecAcc.setSql(QStringLiteral("SELECT * FROM tsecAcc where upper(cusercode) = upper(:usercode)"));
    qryMessages.setObjectName(QStringLiteral("qryMessages"));
    qryMessages.setSql(QStringLiteral("select * from messages"));
    tbllang.setObjectName(QStringLiteral("tbllang"));
    tbllang.setSql(QStringLiteral("select * from lang"));
}

TdmGlobal::~TdmGlobal()
{
    // Datasets are closed before the databases they read from.
    qryToolbars.close();
    qryComponents.close();
    qryUsers.close();
    qrySecAcc.close();
    qryMessages.close();
    tbllang.close();
    dbData.close();
    dbsCentGbl.close();
}

TdmGlobal::ConnectionSettings TdmGlobal::ConnectionSettingsOf(const QString &settingsFile)
{
    ConnectionSettings s;
    // An empty name (unknown product) reads no file: every key takes its default.
    const auto read = [&settingsFile](const QString &section, const QString &key, const QString &def = {}) {
        return settingsFile.isEmpty() ? def : IniFile(settingsFile).readString(section, key, def);
    };
    s.driver = read(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD")).toUpper();
    const QString directory = read(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"));
    const QString file = read(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"));
    if (s.driver == QLatin1String("STANDARD")) {
        s.params = {QStringLiteral("PATH=") + directory, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                    QStringLiteral("ENABLE BCD=FALSE")};
    } else if (s.driver == QLatin1String("MSSQL")) {
        const QString separator = QStringLiteral(" - ");
        // The first hyphen with a blank on each side splits the value: for 'SRV1 - Global' at is
        // 4, the server is 'SRV1' and the database name starts at 4 + 3 = 7. Without that
        // separator, as in 'SRV-1', the whole value is the server and the database name stays
        // empty.
        const int at = file.indexOf(separator);
        const QString server = at < 0 ? file : file.left(at);
        const QString database = at < 0 ? QString() : file.mid(at + separator.size());
        s.params = {QStringLiteral("Server Name=") + server, QStringLiteral("Database Name=") + database,
                    QStringLiteral("User Name=") + GetSqlUser(), QStringLiteral("PASSWORD=") + GetSqlPassword(),
                    QStringLiteral("ENABLE BCD=FALSE")};
    } else {
        // The login is the site's own, kept beside the machine's site settings: the central
        // database's file names a folder of its own, which holds no login.
        s.params = ServerConnectionParams(file);
    }
    return s;
}

void TdmGlobal::connectWith(Database &db, const QString &settingsFile)
{
    // The connection is closed before its driver and parameters change, and it is left closed for
    // ConnectDatabases to open. The old parameters are replaced as a whole, so nothing of an
    // earlier settings file stays behind.
    db.close();
    db.params().clear();
    const ConnectionSettings s = ConnectionSettingsOf(settingsFile);
    db.setDriverName(s.driver);
    db.setParams(s.params);
    db.setLoginPrompt(false);
}

void TdmGlobal::ConnectDatabases(const QString &productIniName)
{
    connectWith(dbData, productIniName);
    connectWith(dbsCentGbl, QStringLiteral("Zelquor.INI"));
    LanguageCode = IniFile(QStringLiteral("Zelquor.INI"))
                       .readString(QStringLiteral("Program"), QStringLiteral("Language"), QStringLiteral("en"))
                       .toUpper();
    // Both connections are configured before either is opened. A failure leaves by exception, so
    // the datasets below are opened only on working connections.
    dbData.open();
    dbsCentGbl.open();
    // The product code is bound, never pasted into the statement.
    qryUsers.setSql(QStringLiteral("select * from users where upper(asystem) = :product"));
    // The value is taken at this moment: a later change of ProductCode does not reach the query
    // until it is bound again.
    qryUsers.paramByName(QStringLiteral("product")).setValue(ProductCode.toUpper());
    qryMessages.setDatabase(&dbData);
    tbllang.setDatabase(&dbData);
    qryMessages.open();
    tbllang.open();
}

QString TdmGlobal::MessageText(int number)
{
    if (!qryMessages.active())
        qryMessages.open();
    QString column = QStringLiteral("message") + LanguageCode;
    if (!qryMessages.findField(column))
        column = QStringLiteral("messageEN");
    // The search moves the cursor of the shared qryMessages, so a loop over that dataset must not
    // call MessageText. If no row has key 803, the result is the text '803'.
    if (!qryMessages.locate(QStringLiteral("ikey"), number))
        return QString::number(number);
    return qryMessages.fieldByName(column).asString();
}

} // namespace crandor
