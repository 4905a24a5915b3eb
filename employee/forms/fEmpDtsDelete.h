#pragma once

#include <QString>

#include <functional>

class QWidget;

// The confirmation that precedes deleting an employee: the user types the word "Delete".
// `title` names the employee ("Employee " + staff number + forenames + surname). A screen
// with a confirmation dialog of its own installs it here; until then the dialog service asks.
using EmployeeDeleteConfirmation = std::function<bool(QWidget *parent, const QString &title)>;
void SetEmployeeDeleteConfirmation(const EmployeeDeleteConfirmation &confirm);
bool ConfirmEmployeeDelete(QWidget *parent, const QString &title);
