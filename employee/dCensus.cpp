#include "dCensus.h"

TdmCensus *dmCensus = nullptr;

TdmCensus::TdmCensus(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmCensus"));
    dmCensus = this;
}

TdmCensus::~TdmCensus()
{
    if (dmCensus == this)
        dmCensus = nullptr;
}
