#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// Help documents: HTML pages or any file the desktop can open, kept in the folder "hHelp"
// of the global folder. kHelp.ini in the global folder maps each form and help context to
// a document: [<form>] <context> = document, [<form>] 0 = the form's document, [DEFAUL] 0 =
// every other form's document, [DEFAUL] Helpfile = the document shown when the chosen one
// does not exist, [DEFAUL] SetName = 1 lets the user choose the document at each request
// (the choice is remembered). Documents are names relative to the help folder or full paths.

// What the chooser is shown and, when it ends with OK, the chosen document.
struct HelpChoice
{
    QString formName;    // the form asking for help (the open-file dialog's title)
    QString formCaption; // shown after "Form:"
    QString helpFolder;  // the help folder, with a trailing "/"
    QString document;    // on entry help folder + document; on OK the chosen full path
};
// Shows the chooser; true when it ended with OK.
using HelpChooser = std::function<bool(HelpChoice &choice)>;
// Opens a document with the desktop's default program; false when that failed.
using HelpDocumentOpener = std::function<bool(const QString &path)>;

// Installs the chooser (the forms library's TfrmHelp; without one the chooser mode opens
// the document as found) and the opener (default: xdg-open, started detached). An empty
// function restores the default.
void SetHelpChooser(HelpChooser chooser);
void SetHelpDocumentOpener(HelpDocumentOpener opener);

// The global folder + "hHelp/".
QString HelpFolder();
// kHelp.ini in the global folder.
QString HelpIniFileName();

// The document of a context on a form: [form] context, else [form] "0", else [DEFAUL] "0".
// An empty form name reads section "DEFAUL".
QString HelpDocument(int helpContext, const QString &formName);

// Finds and opens the help document of a context on a form (the help folder is created
// when missing). In the chooser mode the user confirms or changes the document first; a
// chooser ended without OK opens and stores nothing. A document missing on disk falls
// back to [DEFAUL] Helpfile; a document that cannot be opened falls back to [DEFAUL] "0".
// When there is no document at all to open, a box (NoHelpDocumentText) names the screen
// and where its help is set up. formCaption is the caption of the active form, shown by the
// chooser and the box.
void ShowFormHelp(int helpContext, const QString &formName, const QString &formCaption = {});
// The text of that box: the screen (its caption, else "this screen"), the help folder, and
// the kHelp.ini section and key that would name its document.
QString NoHelpDocumentText(const QString &screen, const QString &section);

// The help documents that come with the program, compiled in: plain HTML pages written for the
// HR office (one stylesheet, no script) and the kHelp.ini that names one page for each screen,
// the contents page as [DEFAUL] 0 and Helpfile.
// The shipped pages' file names, and the shipped kHelp.ini as (section, key, document) rows.
QStringList ShippedHelpPages();
struct HelpEntry
{
    QString section;
    QString key;
    QString document;
};
QList<HelpEntry> ShippedHelpEntries();
// The text of a shipped page (empty when there is no such page).
QByteArray ShippedHelpPage(const QString &fileName);

// Gives the site in the global folder (ending in "/") the shipped pages its hHelp lacks and
// the shipped kHelp.ini entries its kHelp.ini lacks. A page or entry the site has (its own
// document, or one a site keeps in place of ours) is never replaced, so a site overrides any
// page by putting its own file in place or its own entry in kHelp.ini; only a page or entry
// still exactly as an earlier version shipped it (core/help-earlier/shipped-before.txt) gets
// this version's. A new site gets them all;
// the program's start gives an existing site what a new version brings. Returns what it added or
// replaced: page names and "section/key" of entries. Throws IniFileError when a file cannot be
// written.
QStringList InstallSiteHelp(const QString &globalFolder);

// The help context of a form from table Thelp of Vezoza-VU (form names compared ignoring
// case); 0 when the form has none. Throws DbError.
int FormHelpContext(Database &globalHR, const QString &formName);
int FormHelpContext(const QString &formName);
// A form's help context: its Thelp row's when it has one, else the form's own design context
// (also when the table cannot be read).
int FormHelpContextOr(const QString &formName, int designContext);
