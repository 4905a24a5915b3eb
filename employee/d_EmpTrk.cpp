#include "d_EmpTrk.h"

TdmEmpTrk *dmEmpTrk = nullptr;

TdmEmpTrk::TdmEmpTrk(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmEmpTrk"));
    dmEmpTrk = this;
}

TdmEmpTrk::~TdmEmpTrk()
{
    if (dmEmpTrk == this)
        dmEmpTrk = nullptr;
}
