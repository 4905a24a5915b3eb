#pragma once

#include <QString>

class QComboBox;
class QWidget;
class TfrmBaseHR;

// What the training pages and dialogs share.

// The user's right on a page's table (tSecTbl): "None" shows message 903 and the page does
// not open; "Read Only" hides Add, Edit, Save, Cancel and Delete; "Update Only" hides Delete
// and disables Add; "Data Entry" hides Delete.
void ApplyTrainingTableRights(TfrmBaseHR &page, const QString &table);
// When the page was opened by the Training Manager: brings every window named "frmTrnMan"
// (any case) to the front and closes the page.
void ReturnToTrainingManager(QWidget *page);
// StaffNo of the employee list's current row; empty without one.
QString CurrentEmployeeStaffNo();
// The Completed list: the user's language's "Yes" and "No", nothing chosen.
void FillCompletedList(QComboBox *combo);
