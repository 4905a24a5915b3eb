#include "uEmployeeTools.h"

#include "fConvert.h"
#include "fEmpRec.h"

void RegisterEmployeeTools()
{
    RegisterSepaCommands();
    RegisterRecruitmentPages();
}
