#pragma once

#include <QString>

// The database aliases of the system, in one place. An alias is the name a connection is
// opened by (aliases.ini, the connection rule of uConnect) and registered under
// (uConnections), and, for the system databases, the logical database a schema file
// declares its tables in ("table SYSNO @Vezoza-VU"). Units name a database only through
// these accessors, never by a string of their own.
namespace aliases {

// --- System databases -------------------------------------------------------------------

// The set-up tables: data dictionary, pick lists, locks, system numbers, the employee register.
inline const QString &VezozaVU()
{
    static const QString alias = QStringLiteral("Vezoza-VU");
    return alias;
}

// The product's global tables: messages, attendance set-up, the version number.
inline const QString &GlobalProd()
{
    static const QString alias = QStringLiteral("Global-Prod");
    return alias;
}

// Users, security functions and the e-mail queue, shared by the products.
inline const QString &CentralGlobal()
{
    static const QString alias = QStringLiteral("CentralGlobal");
    return alias;
}

// The current employee database.
inline const QString &Employee()
{
    static const QString alias = QStringLiteral("Employee");
    return alias;
}

// The shared list of employee databases.
inline const QString &TavrenDBlist()
{
    static const QString alias = QStringLiteral("Tavren-DBlist");
    return alias;
}

// The machine's local data folder.
inline const QString &TavrenLocaldat()
{
    static const QString alias = QStringLiteral("Tavren-Localdat");
    return alias;
}

// Logical databases of the schema files that are not aliases of their own: the local data
// folder's tables ("@Local") and the database list's ("@DBList").
inline const QString &Local()
{
    static const QString alias = QStringLiteral("Local");
    return alias;
}

inline const QString &DBList()
{
    static const QString alias = QStringLiteral("DBList");
    return alias;
}

// --- Connections of the libraries and tools --------------------------------------------

// The calculation library's global set-up connection (its employee connection is the
// employee alias with "Abs" added).
inline const QString &VezozaVUAbs()
{
    static const QString alias = QStringLiteral("Vezoza-VUAbs");
    return alias;
}

// The calculation library's messages connection.
inline const QString &GlobalProdAbs()
{
    static const QString alias = QStringLiteral("Global-ProdAbs");
    return alias;
}

// The report tool's central database.
inline const QString &CentralGlobalWork()
{
    static const QString alias = QStringLiteral("CentralGlobal-Work");
    return alias;
}

// The analysis screen's global and employee connections.
inline const QString &GlbAbsAnl()
{
    static const QString alias = QStringLiteral("GlbAbsAnl");
    return alias;
}

inline const QString &EmpAbsAnl()
{
    static const QString alias = QStringLiteral("EmpAbsAnl");
    return alias;
}

// The tool bar library's own database and its central database.
inline const QString &ToolBar()
{
    static const QString alias = QStringLiteral("ToolBar");
    return alias;
}

inline const QString &CentralGlobalOB()
{
    static const QString alias = QStringLiteral("CentralGlobalOB");
    return alias;
}

// The declared recovery connection of the global data module.
inline const QString &KoEmpRecover()
{
    static const QString alias = QStringLiteral("koEmpRecover");
    return alias;
}

// The rights module's own connection.
inline const QString &ZqSetDb()
{
    static const QString alias = QStringLiteral("zqSetDb");
    return alias;
}

// The census database (also the logical database of its schema tables, "@kcensus").
inline const QString &KCensus()
{
    static const QString alias = QStringLiteral("kcensus");
    return alias;
}

// The employee chooser's look-up connection.
inline const QString &TavrenLookup()
{
    static const QString alias = QStringLiteral("tavrenLookup");
    return alias;
}

// A sibling product's database, written when the company details are copied across.
inline const QString &DbsOtherProd()
{
    static const QString alias = QStringLiteral("dbsOtherProd");
    return alias;
}

} // namespace aliases
