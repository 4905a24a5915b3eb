#pragma once

#include <QObject>

// The employee history data module: absences and their day rows, pay history, groups, training, lateness, extra days and the year-end archive.
// One instance for the program (dmEmpHst), owned by the application and created at start.
class TdmEmpHst : public QObject
{
    Q_OBJECT
public:
    explicit TdmEmpHst(QObject *parent = nullptr);
    ~TdmEmpHst() override;
    TdmEmpHst(const TdmEmpHst &) = delete;
    TdmEmpHst &operator=(const TdmEmpHst &) = delete;
};

extern TdmEmpHst *dmEmpHst;
