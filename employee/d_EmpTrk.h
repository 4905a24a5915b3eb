#pragma once

#include <QObject>

// The employee tracking data module: career, correspondence, cars, expenses, job evaluation and the employees' absence schemes.
// One instance for the program (dmEmpTrk), owned by the application and created at start.
class TdmEmpTrk : public QObject
{
    Q_OBJECT
public:
    explicit TdmEmpTrk(QObject *parent = nullptr);
    ~TdmEmpTrk() override;
    TdmEmpTrk(const TdmEmpTrk &) = delete;
    TdmEmpTrk &operator=(const TdmEmpTrk &) = delete;
};

extern TdmEmpTrk *dmEmpTrk;
