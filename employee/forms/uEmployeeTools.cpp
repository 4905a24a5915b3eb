#include "uEmployeeTools.h"

#include "fConvert.h"
#include "fEmpApr.h"
#include "fEmpEdu.h"
#include "fEmpRec.h"
#include "fGroups.h"

void RegisterEmployeeTools()
{
    RegisterSepaCommands();
    RegisterRecruitmentPages();
    RegisterGroupCommands();
    RegisterEmployeeAppraisals();
    RegisterEmployeeEducation();
}
