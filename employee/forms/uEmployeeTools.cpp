#include "uEmployeeTools.h"

#include "fConvert.h"

void RegisterEmployeeTools()
{
    RegisterSepaCommands();
}
