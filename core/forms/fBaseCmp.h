#pragma once

#include "DropDownWidening.h"
#include "PickListButtons.h"
#include "RecordCountStatus.h"
#include "fBasePgc.h"
#include "uRecordSession.h"

#include <QList>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class TKOPopUpList;

// The base of the company set-up screens (MDI children of the main window, maximised,
// without their own menu bar). On top of TfrmBasePgc it keeps
//  - an advisory record lock per edited or deleted record: a TLock row in Vezoza-VU with the
//    screen's LockID (its component name), the record's lock text and the user, held until
//    the edit is saved or cancelled; Add takes none, and the screen releases only the lock
//    it holds;
//  - the main window's rights state 8 while a record is added or edited, and MainFormState
//    again afterwards;
//  - saving through the record session (one transaction of the screen's own connection for
//    the screen's rows and every follow-on write a descendant hands the session in its
//    applyUpdates), with messages 4 and 5 when the changes or a deletion cannot be written;
//  - the record count in the main window's status bar ("pnlSubCount");
//  - dependent pick lists (TCmpPick rows whose ASLAVE is a button of this screen);
//  - wider drop-down lists, the translation menu and the help through ShowFormHelp.
//
// A descendant builds its datasets and controls as for TfrmBasePgc, sets its objectName and
// caption, and calls createForm() at the end of its constructor.
class TfrmBaseCompany : public TfrmBasePgc
{
    Q_OBJECT
public:
    explicit TfrmBaseCompany(QWidget *parent = nullptr);

    // The screen's lock identifier (its component name), set when it is shown.
    QString LockID;

    QLabel *Label2;
    QLabel *Image1;
    QLabel *imgBack1;
    QLabel *imgBack2;
    QFrame *Shape1;
    QFrame *Bevel2;
    QWidget *xpPanel1;
    QMenu *popTranslate;
    QAction *mnuTranslate;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;
    virtual void FormActivate() {}
    virtual void mnuTranslateClick();

    // The navigator dataset's record count in the main window's status bar; from the first
    // show on it follows the dataset (saves, deletions, reopenings) until the screen closes.
    void ShowSubCount();
    void SetToolbarState(int state);
    bool IsRecordLocked(const QString &record, const QString &lockId, QString &holder);
    // Tests and takes the lock in one step; false with the holder when another row holds it.
    bool LockRecord(const QString &record, const QString &lockId, const QString &user, QString *holder = nullptr);
    bool UnlockRecord(const QString &record, const QString &lockId);
    QString RecordLockText();
    // The dependent pick lists, over the navigator's dataset, and the wider drop-down lists.
    PickListButtons &PickLists() { return m_pickLists; }
    DropDownWidening &DropDowns() { return m_dropDowns; }

    // The edit, lock and save of the current record.
    RecordSession &session() { return m_session; }

    // The control the translation menu was opened on (null before).
    QWidget *TranslationTarget() const { return m_translationTarget; }
    // Opens the screen-text translation window on a control; installed by the administration
    // forms at start. Unset (a test that installs none), the main window's "not available"
    // box is shown.
    static std::function<void(QWidget *target)> OpenTranslationWindow;

protected:
    // FormHelp: the form's help context and name go to ShowFormHelp.
    void showHelp() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Saves through the session on the navigator's connection.
    void applyUpdates() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showLockedBox(const QString &separator, const QString &holder);
    void hookControls();

    RecordSession m_session{RecordSession::LockTable::Global};
    PickListButtons m_pickLists{this, [this] { return NavigatorDataSet(); }};
    DropDownWidening m_dropDowns{this};
    RecordCountStatus m_recordCount{this};
    QWidget *m_translationTarget = nullptr;
    bool m_controlsHooked = false;
};
