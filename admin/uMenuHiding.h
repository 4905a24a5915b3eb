#pragma once

#include <QString>
#include <QStringList>

class Database;

// The main window's removed components (tcomSet): each row names a component that the form
// hides when it next starts.
namespace menuhiding {

// The component names of every row, in table order.
QStringList RemovedNames(Database &setup);

// Adds a row for a component of the main window; a name already listed for it adds nothing.
void Remove(Database &setup, const QString &componentName);

// Deletes one row whose component name equals the name, ignoring case. Answers whether one was deleted.
bool Restore(Database &setup, const QString &componentName);

} // namespace menuhiding
