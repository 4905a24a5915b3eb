#pragma once

#include <QString>
#include <memory>

class QLibrary;

// The calling interface of the child-window plug-in libraries: shared libraries that open
// their own window inside the main window. A library exports these functions with C
// linkage; a text argument is a zero-terminated UTF-8 text:
//
//   void SetDLLApplication(void *application, void *screen); // right after loading
//   void Set_Inifile(const char *fileName);                   // "Reraru.Ini"
//   void Set_Product(const char *product);                    // "Kestrum"
//   void Set_Employee(const char *staffNo);                   // the current employee
//   void Set_Version(const char *version);                    // "8.5.0.6"
//   void Set_Group(const char *group);                        // the current employee group
//   void ShowChild(bool show);                                // opens the library's window
//   void ResetDLLApplication();                               // before unloading
//
// The host passes its QApplication as the application and its main window ("frmMainForm",
// whose QMdiArea "MDIArea" takes the library's window) as the screen. The library and the
// program are built by the same compiler with the same Qt, so a C++ exception thrown by an
// export reaches the host, which reports it (see each call). ResetDLLApplication must free
// every window and object the library made, because its code is unloaded afterwards.
extern "C" {
using ChildSetApplicationFn = void (*)(void *application, void *screen);
using ChildSetTextFn = void (*)(const char *text);
using ChildShowFn = void (*)(bool show);
using ChildResetFn = void (*)();
}

// The one child-window library the main window holds (at most one is loaded at a time).
class TChildLibrary
{
public:
    // The two host objects passed to SetDLLApplication.
    TChildLibrary(void *application = nullptr, void *screen = nullptr);
    ~TChildLibrary();
    TChildLibrary(const TChildLibrary &) = delete;
    TChildLibrary &operator=(const TChildLibrary &) = delete;

    void setHostObjects(void *application, void *screen);

    // Loads the library when none is loaded (true when that worked; true also when one was
    // loaded already) and then calls SetDLLApplication. When false, LastError() says why.
    bool LoadChildLibrary(const QString &fileName);
    // When a library is loaded: ResetDLLApplication, unload, forget the handle.
    void UnloadChildLibrary();
    bool IsLoaded() const;
    QString FileName() const;
    QString LastError() const { return m_lastError; }

    // ShowChild(show). An error shows a box with its text (caption "Kestrum", information
    // icon) and the caller goes on.
    void ShowChildWindow(bool show);
    // Set_Inifile("Reraru.Ini"), Set_Product("Kestrum"): an error shows its text in a plain
    // message and the caller goes on.
    void SetChildIniFile();
    void SetChildProduct();
    // Set_Version("8.5.0.6"), Set_Employee(staffNo), Set_Group(group): an error reaches the
    // caller.
    void SetChildVersion();
    void SetChildEmployee(const QString &staffNo);
    void SetChildGroup(const QString &group);

    // The fixed texts the library is given.
    static QString IniFileText();
    static QString ProductText();
    static QString VersionText();

private:
    // The export of the loaded library; a missing library or export raises std::runtime_error
    // naming it (the calls then have nothing to run).
    void *resolve(const char *name) const;
    void callText(const char *name, const QString &text);

    std::unique_ptr<QLibrary> m_library;
    void *m_application = nullptr;
    void *m_screen = nullptr;
    QString m_lastError;
};
