#pragma once

class QFrame;
class QHBoxLayout;
class QLabel;
class QWidget;

// The row above a base screen's pages: the screen's icon ("Image1") and its title ("Label2")
// in a larger bold face, with a rule beneath the row. The row's layout starts empty: each
// base lays out the icon, the title and its own controls in it.
struct ScreenTitleRow
{
    QWidget *row = nullptr;
    QHBoxLayout *layout = nullptr;
    QLabel *icon = nullptr;
    QLabel *title = nullptr;
    QFrame *rule = nullptr;

    // Puts the row (named rowName) and its rule (ruleName) first in the client area, whose
    // layout is a box layout; screen gives the icon its scale.
    static ScreenTitleRow insert(QWidget *screen, QWidget *clientArea, const char *rowName, const char *ruleName);
};
