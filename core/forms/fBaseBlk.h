#pragma once

#include <QWidget>
#include <functional>

class QEventLoop;

// The common ancestor of every screen: an empty form ("Blank Base Form", 625 x 452, centred
// on the screen) with the form life cycle of the original class library:
//  - FormCreate runs once, when the most derived constructor calls createForm() (or at the
//    first show when it did not), so that it sees the descendant's components and datasets;
//  - FormShow runs whenever the form itself turns visible, as OnShow did: at its first show
//    and at each show after the form itself was hidden or closed. The window system showing
//    it again (a window restored from minimised, or mapped late), its window or MDI frame
//    hidden and shown around it, and an MDI frame folding it away while minimised are no new
//    show, so that a screen in the middle of an edit keeps its state;
//  - FormCloseQuery may refuse a close; FormClose runs on close.
// Handlers may throw: the form shows the error (AbortError passes silently).
//
// Component Tags are the property "Tag" of widgets and actions (Tag(), SetTag()).
class TfrmBaseBlank : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmBaseBlank(QWidget *parent = nullptr);
    ~TfrmBaseBlank() override;

    // Runs FormCreate once; descendants call it at the end of their constructor.
    void createForm();
    bool formCreated() const { return m_created; }

    // Shows the form modally and returns its modal result when it closes.
    int showModal();
    void setModalResult(int result);
    int modalResult() const { return m_modalResult; }

    // The form's help context (0: none).
    int HelpContext = 0;
    // Asks the application's help at a context: the installed handler, or else the help
    // document of that context on the sender's form (ShowFormHelp).
    static void ShowHelpContext(QWidget *sender, int context);
    // Shows this form's help as F1 on it does.
    void RequestHelp();
    static void SetHelpHandler(std::function<void(QWidget *sender, int context)> handler);

    static int Tag(const QObject *component);
    static void SetTag(QObject *component, int tag);
    // The component with its Tag set, for building controls in one expression.
    template <class C>
    static C *Tagged(C *component, int tag)
    {
        SetTag(component, tag);
        return component;
    }

    // Event handlers; a descendant's handler calls the base handler inside it.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormClose() {}
    virtual void FormCloseQuery(bool &canClose) { Q_UNUSED(canClose); }

    // Runs a command as the application's error handling does: a database or other error is
    // shown in an error box, AbortError silently ends it. True when it succeeded.
    static bool runCommand(const std::function<void()> &command);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Help for this form (F1 and the Help commands); the base asks the application's help
    // handler at HelpContext, and without one ShowFormHelp with the form's name and caption.
    virtual void showHelp();

private:
    bool m_created = false;
    bool m_centred = false;
    bool m_shown = false; // FormShow ran since the form itself last turned visible
    int m_modalResult = 0;
    QEventLoop *m_modalLoop = nullptr;
};
