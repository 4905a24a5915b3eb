#pragma once

#include "uUserScreen.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DataSource;
class QTabWidget;
class QWidget;
class TExitNotifyDBEdit;

// Applies the user-defined overlay rows (see uUserScreen.h) to a screen's widgets.

// The screen the rows are applied to.
struct UserScreenTarget
{
    QWidget *form = nullptr;        // owner of the created controls; names are found below it
    QWidget *detailsPage = nullptr; // parent when a row names none (tbsEdit)
    QTabWidget *pages = nullptr;    // page control of a tab sheet that names none (pgcDetails)
    DataSource *mainSource = nullptr;
    // Hangs the formula recalculation on a data edit's exit (property 24).
    std::function<void(TExitNotifyDBEdit *edit)> attachFormula;
};

// Creates the extra controls, in order; a row that fails (unknown type, missing parent) is
// skipped.
void CreateUserScreenComponents(const UserScreenTarget &target, const QList<UserScreenComponent> &rows);
// Sets the property rows, in order; a row naming a missing control, a wrong type or an
// unreadable number is skipped.
void ApplyUserScreenProperties(const UserScreenTarget &target, const QList<UserScreenProperty> &rows);
// Labels the rows added lie beneath the input controls their captions run into, so that what
// is typed there stays readable (both steps above end with it; the designer after each change).
void KeepUserLabelsBeneathInputs(QWidget *form);
inline constexpr const char *UserLabelProperty = "kestrumUserLabel";

// A colour as the designer stores it: a name ("clRed", "clWindow", ...) or a number (decimal
// or "$" hex, blue in the high byte); nothing when unreadable.
std::optional<QColor> UserScreenColour(const QString &value);

// A control's kind as the designer writes it: "TDbEdit", "TDbMemo", "TDbCheckBox", "TLabel",
// "TKOPopupList", "TpageControl", "TRadioButton", else "TControl".
QString UserScreenKindOf(const QWidget *control);

// The screen's controls as the designer lists them: "<name>: <type>", in creation order.
QStringList UserScreenComponentList(QWidget *form);
