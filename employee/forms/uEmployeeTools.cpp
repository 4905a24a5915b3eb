/*
 * Calls the registration functions of the employee modules one after another, then installs the
 * chooser for the global insert and the employee delete form.
 */
#include "uEmployeeTools.h"

#include "fConvert.h"
#include "fDelete.h"
#include "fEmpApr.h"
#include "fEmpEdu.h"
#include "fEmpRec.h"
#include "fGlobUp.h"
#include "fGroups.h"
#include "uEmployeeListCommands.h"
#include "uGlobalUpChoice.h"

void RegisterEmployeeTools()
{
    RegisterSepaCommands();
    RegisterRecruitmentPages();
    RegisterGroupCommands();
    RegisterEmployeeListCommands();
    RegisterEmployeeAppraisals();
    RegisterEmployeeEducation();
    // The global insert chooses its employees by list, group or filter.
    SetGlobalUpChooser([](QWidget *owner, GlobalUpChoice &choice) {
        // Cleared first, so that staff numbers or a group from an earlier choice do not mix with
        // this one.
        choice = {};
        return RunGlobalUpdateSelection(owner, choice.staffNos, choice.group);
    });
    InstallEmployeeDeleteForm();
}
