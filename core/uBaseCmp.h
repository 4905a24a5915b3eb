#pragma once

#include <QString>
#include <QVariant>

class Database;
class Query;

// Rules of the company set-up screens that need no window.

// The text that identifies the current record of a set-up dataset in TLock: the value of
// its field "ikey" when it has one, else the value of its first field cut to 20 characters.
// Empty when the dataset is closed or empty.
QString RecordLockTextOf(const Query &dataSet);

// The master button of a dependent pick-list button of a screen (TCmpPick, form caption
// and button name compared in upper case); false when the button is not dependent.
// Throws DbError.
bool DependentPickListMaster(Database &globalHR, const QString &formCaption, const QString &buttonName, QString &master);

// The dataset field name that the data dictionary (LABEL) gives a field key; empty when the
// key is not in the dictionary. Throws DbError.
QString DictionaryFieldName(Database &vezoza, const QVariant &fieldKey);
