#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Every message box, question, input box and file dialog of the system goes through
// this one service. The program installs the widget implementation (platform/ui);
// tests install ScriptedDialogService, which records each box and answers from a queue.
class DialogService
{
public:
    enum Icon { NoIcon, Information, Warning, Critical, Question };
    // Buttons and results, combinable as flags.
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Abort = 0x10, Retry = 0x20, Ignore = 0x40, YesToAll = 0x80, NoToAll = 0x100 };

    virtual ~DialogService();

    // Shows a box and returns the button pressed.
    virtual int messageBox(const QString &caption, const QString &text, Icon icon, int buttons, int defaultButton = 0) = 0;
    // Input box: true when the user accepted; value holds the default on entry and the text on exit.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    virtual QString getOpenFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QStringList getOpenFileNames(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString getSaveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString getExistingDirectory(const QString &caption, const QString &dir) = 0;

    // The installed service; a scripted service that answers Ok/defaults when none is installed.
    static DialogService &instance();
    static void install(std::unique_ptr<DialogService> service);
};

// Shorthands with the product's caption "Kestrum".
namespace dialogs {
inline const QString &productCaption()
{
    static const QString caption = QStringLiteral("Kestrum");
    return caption;
}
void showMessage(const QString &text); // information icon, OK, caption "Kestrum"
void showInformation(const QString &text, const QString &caption = productCaption());
void showWarning(const QString &text, const QString &caption = productCaption());
void showError(const QString &text, const QString &caption = productCaption());
bool askYesNo(const QString &text, const QString &caption = productCaption()); // question icon, Yes/No
} // namespace dialogs
