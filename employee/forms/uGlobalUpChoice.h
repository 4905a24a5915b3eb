#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The choice of employees for a global insert on an employee record screen: the global update
// dialog, shown modally by the screen, answers OK with the chosen staff numbers and the name
// of the chosen group (empty when none). The program installs the dialog that does the
// selection (by list, group or filter) at its start; without one (a test that scripts none) the button says the dialog
// is not available.
struct GlobalUpChoice
{
    QStringList staffNos;
    QString group;
};
using GlobalUpChooser = std::function<bool(QWidget *owner, GlobalUpChoice &choice)>;

// Installs the program's chooser (empty: none).
void SetGlobalUpChooser(GlobalUpChooser chooser);
bool GlobalUpChooserInstalled();
// Shows the installed chooser; true on OK (false without one).
bool ChooseGlobalUpEmployees(QWidget *owner, GlobalUpChoice &choice);

// A chooser for the life of the object (tests script the selection with it); the one before
// comes back afterwards.
class ScopedGlobalUpChooser
{
public:
    explicit ScopedGlobalUpChooser(GlobalUpChooser chooser);
    ~ScopedGlobalUpChooser();
    ScopedGlobalUpChooser(const ScopedGlobalUpChooser &) = delete;
    ScopedGlobalUpChooser &operator=(const ScopedGlobalUpChooser &) = delete;

private:
    GlobalUpChooser m_previous;
};
