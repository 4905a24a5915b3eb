#include "d_EmpHst.h"

TdmEmpHst *dmEmpHst = nullptr;

TdmEmpHst::TdmEmpHst(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmEmpHst"));
    dmEmpHst = this;
}

TdmEmpHst::~TdmEmpHst()
{
    if (dmEmpHst == this)
        dmEmpHst = nullptr;
}
