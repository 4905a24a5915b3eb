#include "d_EmpDts.h"

TdmEmpDts *dmEmpDts = nullptr;

TdmEmpDts::TdmEmpDts(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmEmpDts"));
    dmEmpDts = this;
}

TdmEmpDts::~TdmEmpDts()
{
    if (dmEmpDts == this)
        dmEmpDts = nullptr;
}
