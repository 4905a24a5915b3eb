#pragma once

#include <QString>

class DataSource;
class QTabWidget;
class QWidget;

// Builds on an employee screen what the screen designer stored for it: the controls of
// tdvcomp (on the Details page or the control named as their parent) and then the property
// settings of tdvprop, calculations included. A row that cannot be carried out (a name in
// use, an unknown parent or object, a number that is not whole) is skipped.
// `pages`: the screen's main page control (for added pages without a parent).
// Returns the number of property rows applied.
int BuildUserControls(QWidget *screen, QWidget *details, QTabWidget *pages, DataSource *source, const QString &screenKey);
