#pragma once

#include "AutomationObject.h"

#include <QString>

// Stand-in of the maker's file-synchronisation component "Vontrel.Vontrel". It accepts the
// properties IniFile, Product, DBName, DBLocation, DBType, DBBackup and SysBackup and the
// methods OpenDatabase, RunSyncOption, CloseDatabase and Corrupt. There are no files of
// another engine to synchronise here, so RunSyncOption only records that the run took place
// (Global.ini [Database] DBName + DBType = today, which is what makes the next run due
// tomorrow); Corrupt always answers false, and the database is left closed.
class TVontrel : public AutomationObject
{
public:
    TVontrel();

    QString iniFile() const { return m_iniFile; }
    QString dbName() const { return m_dbName; }
    QString dbLocation() const { return m_dbLocation; }
    QString dbType() const { return m_dbType; }

private:
    void runSyncOption();

    QString m_iniFile;
    QString m_product;
    QString m_dbName;
    QString m_dbLocation;
    QString m_dbType;
    QString m_dbBackup;
    QString m_sysBackup;
    bool m_open = false;
};

// Registers the stand-in's factory under "Vontrel.Vontrel".
void RegisterVontrelStandIn();
