/*
 * Holds the storage behind the extern declarations in Common.h. The variables are plain objects
 * with no lock and no change notification, so two threads must not use one at the same time while
 * either writes it.
 */
#include "Common.h"

QString LanguageCode;
QString CurrentUser;
int CurrentLogin = 0;
QString PrivateDirName;
bool PickListsLocked = false;
bool LabelCaptionsLocked = false;
QString DefaultCurrency;
int MainFormState = 0;
QString CurrentGroup;
QString EmployeeFilterField;
QString EmployeeFilterValue;
QString EmployeeFilterCaption;
bool EmployeeFilterPartial = false;
QString ActiveRecordFormName;
bool RecordScreenAllowed = false;
bool PickListEntryRejected = false;
bool PickListCheckFailed = false;
bool OpenedFromTrainingManager = false;
bool CompanyCarKilometres = false;
QString SavedPickListType;
bool EmbeddedStart = false;
QString CurrentDatasetName;
bool ScreenOpenAllowed = false;
quintptr PluginLibraryHandle = 0;
