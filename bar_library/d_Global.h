#pragma once

#include "Database.h"
#include "Query.h"
#include "UpdateSql.h"

#include <QString>

// The bar manager library's own data module (distinct from the main program's module of the
// same name, hence the namespace): the product's global system database "ToolBar" with the
// tool bar tables, numbered messages and translations, and the central database
// "CentralGlobalOB" with the users and their denied functions.
namespace crandor {

// The product's settings file (a bare name, so in the Windows folder) by product code,
// compared in upper case; empty for an unknown code.
QString ProductIniName(const QString &productCode);

// The user code as every comparison and parameter of the library uses it.
inline QString BarUser(const QString &user)
{
    return user.toUpper();
}

class TdmGlobal
{
public:
    TdmGlobal();
    ~TdmGlobal();
    TdmGlobal(const TdmGlobal &) = delete;
    TdmGlobal &operator=(const TdmGlobal &) = delete;

    // Connects "ToolBar" by the product settings file and "CentralGlobalOB" by Zelquor.INI,
    // reads the language code, points the users query at the product and opens the message
    // and translation datasets. Raises DbError (or IniFileError) on failure.
    void ConnectDatabases(const QString &productIniName);

    // The text of a numbered message in the language code's column ("message" + code; the
    // English column when the table has no column for the language); the number in decimal
    // when no row has it.
    QString MessageText(int number);

    // The driver type and parameter list a settings file gives a connection.
    struct ConnectionSettings
    {
        QString driver;
        QStringList params;
    };
    static ConnectionSettings ConnectionSettingsOf(const QString &settingsFile);

    // Upper case; set by the automation object's Product.
    QString ProductCode;
    // Zelquor.INI [Program] Language, upper case (set at connection).
    QString LanguageCode = QStringLiteral("EN");

    Database dbData;
    Database dbsCentGbl;
    UpdateSql updToolbars;
    UpdateSql updComponents;
    Query qryToolbars;
    Query qryComponents;
    Query qryUsers;
    Query qrySecAcc;
    Query qryMessages;
    // Form translations are read from lang on dbData (TranslateForm); kept as a query over
    // the whole table so that a missing table shows at connection.
    Query tbllang;

private:
    static void connectWith(Database &db, const QString &settingsFile);
};

} // namespace crandor
