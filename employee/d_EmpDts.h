#pragma once

#include <QObject>

// The employee master data module: the employee list and details with the time-and-attendance tables.
// One instance for the program (dmEmpDts), owned by the application and created at start.
class TdmEmpDts : public QObject
{
    Q_OBJECT
public:
    explicit TdmEmpDts(QObject *parent = nullptr);
    ~TdmEmpDts() override;
    TdmEmpDts(const TdmEmpDts &) = delete;
    TdmEmpDts &operator=(const TdmEmpDts &) = delete;
};

extern TdmEmpDts *dmEmpDts;
