#pragma once

#include <QString>

// Program-wide variables: one instance each for the whole program, set and read directly.
// All start empty, false or 0; none is saved.
extern QString LanguageCode;      // language code in upper case ("EN")
extern QString CurrentUser;       // user name stamped on new rows
extern int CurrentLogin;          // lock id of this run's application lock
extern QString PrivateDirName;    // "main/Privdir" + number chosen at start
extern bool PickListsLocked;      // denied function 50010
extern bool LabelCaptionsLocked;  // denied function 50000
extern QString DefaultCurrency;   // ACurrency of the default TCurrncy row
extern int MainFormState;         // rights state to restore after a company screen
extern QString CurrentGroup;      // employee group restricting the employee list
extern QString EmployeeFilterField;
extern QString EmployeeFilterValue;
extern QString EmployeeFilterCaption;
extern bool EmployeeFilterPartial;
extern QString ActiveRecordFormName;
extern bool RecordScreenAllowed;
extern bool PickListEntryRejected;
extern bool PickListCheckFailed;
extern bool OpenedFromTrainingManager;
extern bool CompanyCarKilometres;
extern QString SavedPickListType;
extern bool EmbeddedStart;
// The employee screens: the main dataset of the screen opened or shown last, the screen's
// open flag (cleared when the user has no rights on one of its tables) and the handle of
// the loaded child-window plug-in library (0 when none).
extern QString CurrentDatasetName;
extern bool ScreenOpenAllowed;
extern quintptr PluginLibraryHandle;
