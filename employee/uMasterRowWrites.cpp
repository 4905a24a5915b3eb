/*
 * Sends word of a written Master row through one shared object.
 */
#include "uMasterRowWrites.h"

MasterRowWrites &MasterRowWrites::instance()
{
    static MasterRowWrites writes;
    return writes;
}

void MasterRowWrites::announce(const QString &staffNo)
{
    emit instance().written(staffNo);
}
