#pragma once

#include <QObject>

// The recruitment history data module.
// One instance for the program (dmEmpRec), owned by the application and created at start.
class TdmEmpRec : public QObject
{
    Q_OBJECT
public:
    explicit TdmEmpRec(QObject *parent = nullptr);
    ~TdmEmpRec() override;
    TdmEmpRec(const TdmEmpRec &) = delete;
    TdmEmpRec &operator=(const TdmEmpRec &) = delete;
};

extern TdmEmpRec *dmEmpRec;
