#include "d_EmpRec.h"

TdmEmpRec *dmEmpRec = nullptr;

TdmEmpRec::TdmEmpRec(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmEmpRec"));
    dmEmpRec = this;
}

TdmEmpRec::~TdmEmpRec()
{
    if (dmEmpRec == this)
        dmEmpRec = nullptr;
}
