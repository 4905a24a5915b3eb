#pragma once

#include "Query.h"

#include <QList>
#include <QObject>
#include <memory>
#include <vector>

class Database;
class UpdateSql;

// The recruitment history data module: aptitude tests, interviews with their assessments,
// progress events, references with their assessments and scanned CVs of the current employee
// (parameter EmpNo). The tables are filled outside the program; the pages only browse them.
// Every dataset reads the employee database registered as "Employee" with cached updates and
// writes, where a change is applied, through its update table with one change-log line.
// One instance for the program (dmEmpRec), owned by the application and created at start.
class TdmEmpRec : public QObject
{
    Q_OBJECT
    // Declared before the queries, which use them until they are destroyed.
    std::vector<std::unique_ptr<UpdateSql>> m_updates;

public:
    explicit TdmEmpRec(QObject *parent = nullptr);
    ~TdmEmpRec() override;
    TdmEmpRec(const TdmEmpRec &) = delete;
    TdmEmpRec &operator=(const TdmEmpRec &) = delete;

    Query qryEmpApt{this};
    Query qryEmpInt{this};
    // The assessments of the current interview (InterviewKey = its IKey); re-opened after
    // every scroll of qryEmpInt.
    Query qryEmpIAs{this};
    Query qryEmpPrg{this};
    Query qryEmpRef{this};
    // The assessments of the current reference; re-opened after every scroll of qryEmpRef.
    Query qryEmpRAs{this};
    Query qryEmpCVImgs{this};

    QList<Query *> DataSets() const;

private:
    Database *m_employee = nullptr;
};

extern TdmEmpRec *dmEmpRec;
