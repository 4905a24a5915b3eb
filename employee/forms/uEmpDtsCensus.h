#pragma once

class TfrmEmpDts;

// The census and manager links of the Employee Details screen (Global.ini [Census],
// [JobModule], [Manager]): the job-code drop-down in place of the main column's edit with
// the job title and group derived from the code, the census post recorded after each save
// that stored the employee, and the manager button copying a picked person's columns.
void SetUpCensusCode(TfrmEmpDts &screen);
void CensusCodeChanged(TfrmEmpDts &screen);
// After the employee's save committed: records the post in one census transaction.
void RegisterCensusPost(TfrmEmpDts &screen);
void SetUpManagerButton(TfrmEmpDts &screen);
void ManagerClicked(TfrmEmpDts &screen);
