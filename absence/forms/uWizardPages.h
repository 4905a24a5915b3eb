#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// What the absence wizards' windows share: their pages and their button row.

// Adds a page named `name` to the stack: its title in bold, larger type, then its text
// (word-wrapped, left out when empty). Returns the page's layout for the rest of it.
QVBoxLayout *AddWizardPage(QStackedWidget *stack, const char *name, const QString &title, const QString &text);

// The button row under the pages: Help at the left, "< Back", "Next >" and Cancel at the
// right. Cancel rejects the dialog, Help shows the dialog's help (F1 does too).
struct WizardButtons
{
    QPushButton *help;
    QPushButton *back;
    QPushButton *next;
    QPushButton *cancel;
};
WizardButtons AddWizardButtons(QDialog *dialog, QBoxLayout *outer);
