#pragma once

#include "forms/DropDownWidening.h"
#include "forms/PickListButtons.h"
#include "forms/RecordCountStatus.h"
#include "forms/fBasePgc.h"
#include "uCareerEvents.h"
#include "uChangeEmail.h"
#include "uGlobalInsert.h"
#include "uArchive.h"
#include "uUserScreen.h"
#include "uRecordSession.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class DataSource;
class DBGrid;
class QAction;
class QComboBox;
class TKOPopUpList;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Query;

// The base of every per-employee record screen. It always shows the records of one
// employee, the current row of the employee list (dmEmpDts->qryEmpDts): the main query is
// opened with its parameter EmpNo set to that StaffNo, the small navigator navEmpDetails
// moves the list to the previous or next employee, the record count goes to the main
// window's status bar, and the main window's rights state is 8 while a record is added or
// edited. Edit takes a record lock (TLock of the employee database) on the employee and
// holds it until the edit is saved or cancelled (a save that fails keeps it and stays in
// edit); Add takes none. The screen releases only the lock it holds. Save and Delete run
// through the record session: the screen's rows and every follow-on write (career rows, and
// what a descendant hands the session in its applyUpdates) in one transaction of the
// employee database; the change e-mails are queued only once that has committed.
//
// A descendant, in its constructor: sets its objectName and caption, builds its controls on
// tbsEdit, puts its main query (cached updates, update object, parameter EmpNo, owned by a
// data module) first in DataSets, binds DBNavigator to that query's data source and calls
// createForm().
//
// The services that other units provide (diary reminders, career-event prompts, global
// insert and batch entry, extension hooks, attachments, archive, table rights, user-defined
// overlay, printing, change-notification e-mails) are the virtual seams and installed hooks
// below; the program installs the hooks at start. A hook left unset (a test that installs
// none) does nothing, or shows the main window's "not available" box when a button asks for
// it.
class TfrmBaseHR : public TfrmBasePgc
{
    Q_OBJECT
public:
    explicit TfrmBaseHR(QWidget *parent = nullptr);
    ~TfrmBaseHR() override;

    // --- Fields ------------------------------------------------------------------------------
    bool BatchEntryMode = false;
    QString LockId;
    QString LockTestId;
    bool ArchiveViewOn = false;
    QString SavedSql;
    // What the last global insert stored, skipped and failed.
    GlobalInsertResult LastGlobalInsert;

    // --- The global-update button ------------------------------------------------------------
    // One rule for every employee screen: the button shows on a screen that offers it
    // (OfferGlobalUpdate, called while the screen is built) unless GlobUp.ini switches it off
    // for the user and the screen or the table rights take it away; it is usable exactly when
    // Add is.
    void OfferGlobalUpdate();
    // Shows Batch Entry (typing a staff number per new row); it then follows Add.
    void OfferBatchEntry();
    void SetGlobalUpdateAllowedByRights(bool allowed);
    bool GlobalUpdateShown() const;

    // --- Components --------------------------------------------------------------------------
    QWidget *tbsAttach;
    QLabel *Label2;
    QLabel *Label3;
    QLineEdit *edtPostName;
    QToolButton *sbnPostName;
    QToolButton *sbnQuickFind;
    ::DBNavigator *navEmpDetails;
    QToolButton *cmdGlobalUp;
    QToolButton *spnArchive;
    QPushButton *cmdBatchEntry;
    QLineEdit *edtCurSel;
    QLineEdit *edtCurPostName;
    QLabel *lblselected;
    QToolButton *spdSelect;
    QToolButton *cmdAddatt;
    QToolButton *cmdEditatt;
    QToolButton *cmdDeleteatt;
    QToolButton *cmdAttOpen;
    QToolButton *spnScan;
    QToolButton *cmdEmail;
    // Made when the Attachments tab first shows (attachGrid); null until then.
    DBGrid *grdattach = nullptr;
    QMenu *popTranslate;
    QAction *mnuTranslate;
    QAction *mnuTranslateForm;
    QAction *mnuAllBlank;
    // Opens the translation editor on a component or the screen (blankLabels: the screen's
    // untranslated field labels). Installed by the administration forms at start; without
    // them the items say they are not available.
    static std::function<void(QWidget *target, bool blankLabels)> OpenTranslationWindow;
    // The component the translation menu was last opened on.
    QWidget *TranslationTarget() const { return m_translationTarget; }
    QLabel *imgBack1;
    QLabel *imgBack2;
    QLabel *imgBack3;
    QLabel *Image1;
    QFrame *Bevel1;
    QFrame *Bevel2;
    QWidget *xpWindow1;

    // --- Handlers ----------------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    virtual void FormActivate();
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;
    void cmdFilterClick() override;
    void MenuViewFilterClick() override;
    void cmdHelpClick() override;
    void cmdExitClick() override;
    virtual void cmdPrintClick();
    virtual void cmdGlobalUpClick();
    virtual void cmdBatchEntryClick();
    virtual void spdSelectClick();
    // Fills edtCurPostName with the post name of the staff number typed in edtCurSel.
    virtual void edtCurSelExit();
    // In batch entry, gives the new row the employee typed in edtCurSel, before anything checks
    // the row; a number not in the employee list shows message 27 and gives false.
    bool TakeBatchEntryStaffNo();
    virtual void spnArchiveClick();
    virtual void navEmpDetailsClick();
    virtual void sbnPostNameClick();
    virtual void sbnQuickFindClick();
    virtual void DBNavigatorRefreshClick();
    virtual void mnuTranslateClick();
    virtual void mnuTranslateFormClick();
    virtual void mnuAllBlankClick();
    virtual void cmdAddattClick();
    virtual void cmdEditattClick();
    virtual void cmdDeleteattClick();
    virtual void cmdAttOpenClick();
    virtual void spnScanClick();
    virtual void cmdEmailClick();

    // --- Operations --------------------------------------------------------------------------
    // The edit, lock and save of the current record.
    RecordSession &session() { return m_session; }
    // Re-opens the screen for the current employee of the employee list.
    void ReloadForEmployee();
    // The record count in the main window's status bar.
    void ShowRecordCounts();
    // The main window's rights state.
    void SetMainFormState(int state);
    // The main dataset (DataSets entry 0); null when none.
    Query *MainDataSet() const;
    // The record key the lock is taken on: the employee's StaffNo when the employee
    // navigator is shown, else the first field of the main dataset.
    QString RecordLockKey() const;

    // The checks of a save: the first empty mandatory field (its caption box shown) and the
    // first field failing its input mask; empty when none.
    QString CheckMandatoryFields();
    bool InputMasksEnabled();
    QString CheckInputMasks();
    void FocusFieldControl(const QString &fieldName);
    // Queues the change-notification e-mail of a dataset (".Insert" or ".Edit").
    void QueueDatasetEmail(Query *dataSet);

    // --- Seams of the services built later ---------------------------------------------------
    // Extension hooks: the site hook of a button at a moment ("Before", "After") and whether
    // the site overrides the button.
    virtual void RunHook(const QString &formName, const QString &buttonName, int iKey, const QString &dataSetName,
                         const QString &group, const QString &staffNo, const QString &moment);
    virtual bool HookOverrides(const QString &formName, const QString &buttonName);
    // Attachment buttons of the attachments tab.
    virtual void UpdateAttachmentButtons();
    // Reads the attachment list of the current employee and this screen's page again, when the
    // attachments tab is the one shown; the list is read only for the tab that shows it.
    void RefreshShownAttachments();
    // The attachments grid moved: the buttons follow.
    void grdattachCellChanged();
    // The display name of a dataset in table Tables (empty when none).
    QString TableDisplayName(const QString &dataSetName) const;
    // Inserts (or edits) an attachment row of this screen's employee and page and shows the
    // attachment dialog on it; fileName, when given, is the proposed file.
    void editAttachment(const QString &caption, bool insert, const QString &fileName = QString());
    // Diary reminders and career-event prompts of a dataset about to be posted, and the
    // prompt after a delete.
    virtual void RunDiaryReminders(Query *dataSet);
    virtual void RunCareerEventPrompts(Query *dataSet);
    // Shows the career-event dialog; true on OK with the event as the user left it.
    virtual bool AskCareerEvent(const QString &description, const QDate &date, const QString &explanation, CareerEvent &event);
    virtual void RunDeleteCareerPrompt();
    // A pending global insert: the employees its save copies the record to. While one is pending
    // the name label shows message 558; ending it shows message 21 again.
    void BeginGlobalInsert(const QStringList &staffNos);
    void EndGlobalInsert();
    bool GlobalInsertPending() const { return !m_globalInsertStaff.isEmpty(); }
    const QStringList &GlobalInsertStaff() const { return m_globalInsertStaff; }
    // The save of a pending global insert, and leaving batch entry.
    virtual void SaveGlobalInsert();
    virtual void LeaveBatchEntry();
    // Table and field rights: clears ScreenOpenAllowed when a table is barred.
    virtual void ApplyTableRights();
    void ApplyTableRightsToButtons(const QString &rights);
    void ApplyFieldRights(Query *dataSet, const QString &tableName);
    void HideFieldCaption(const QString &fieldName, const QString &tableName);
    // Whether the field rights painted the control silver: the user may not see its field.
    static bool PaintedSilverByRights(const QWidget *control);
    void RestrictQueryToPermittedFields(Query *dataSet, const QString &tableName);
    // The user-defined screen overlay (Reraru.Ini [Program] RunTimeOn): runs ApplyUserScreen.
    virtual void ApplyUserDefinedScreen();
    // The overlay rows of this screen applied: extra controls, properties, and the main query
    // rebuilt from the data dictionary (message 11 with the error when that fails).
    void ApplyUserScreen();
    void CreateUserScreenComponents(const QList<UserScreenComponent> &rows);
    void ApplyUserScreenProperties(const QList<UserScreenProperty> &rows);
    // Exit handler of a data edit with a formula: recomputes every calculated field of the
    // screen while the main dataset is inserted or edited; any error stops it silently.
    void CalculateFormulaFields(QObject *sender);
    // The overlay's screen name (the form's name) and the table of its main dataset; the
    // user-defined employee screen answers both from its screen row.
    virtual QString UserScreenName() const;
    virtual QString UserScreenTableName() const;
    // Double-click on the screen's background: the screen designer for the privileged user.
    virtual void FormDblClick();
    // Opens the screen designer with the screen's component list, its name and caption; while
    // none is installed the main window's "not available" box shows.
    using DesignerOpenerFn = std::function<void(QWidget *form, const QStringList &components, const QString &formName,
                                                const QString &caption)>;
    static DesignerOpenerFn &DesignerOpener();
    // Composes the change-notification e-mail of an event (key) from the dataset's current row
    // and the employee's; it is queued when the save or delete commits, dropped otherwise.
    virtual void QueueChangeEmail(Query *dataSet, bool oldValues, const QString &key);
    // The archive of old records: the archive dialog (false when cancelled), the screen
    // switched to the archive or back (every speed button but Archive and Exit, and the
    // employee navigator, enabled only on the live table), and the main query re-opened with
    // another text for the same employee.
    using ArchiveDialogFn = std::function<bool(QWidget *parent, const ArchiveDialogRequest &request, ArchiveChoice &choice)>;
    static ArchiveDialogFn &ArchiveDialog();
    static bool RunArchiveDialog(QWidget *parent, const ArchiveDialogRequest &request, ArchiveChoice &choice);
    void SetArchiveViewButtons(bool archiveShown);
    void ReopenWithSql(const QString &sql, Query *query);
    // The dependent pick lists, over the main dataset, and the wider drop-down lists.
    PickListButtons &PickLists() { return m_pickLists; }
    DropDownWidening &DropDowns() { return m_dropDowns; }
    // The browse grid's column layout: loaded from the screen's layout file when shown,
    // stored into it on Exit when columns/create.ini asks for it.
    void LoadGridLayout();
    void SaveGridLayout();
    // Diagnostic: shows the name of the focused control.
    virtual void Button1Click();
    // Shows the employee list dialog; true on OK with the chosen staff number.
    virtual bool ChooseEmployee(QString &staffNo);

    void setVisible(bool visible) override;

protected:
    // listGridLater: see TfrmBasePgc.
    TfrmBaseHR(QWidget *parent, bool listGridLater);
    // A screen over one employee's records offers Add only while it shows an employee (its
    // query's EmpNo names one): a row without its employee cannot be saved.
    bool AddOffered() const override;
    void applyUpdates() override;
    void showHelp() override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The pick-list buttons and combo boxes of the screen (null), or of a part built after it
    // was shown, take the dependent lists and the wider drop-down lists.
    void watchPickListsAndDropDowns(QWidget *area);

private:
    // Opens maximised: while the screen has no parent and no native window, asks the MDI area
    // that adopts it (or its own first show) to maximise it, without making the native window.
    void openMaximised();
    QStringList m_globalInsertStaff;
    bool m_globalUpOffered = false;
    bool m_globalUpByRights = true;
    bool m_frameActivationWired = false;
    void applyGlobalUpdateRule();
    QPointer<QWidget> m_translationTarget;
    // Frame of every record handler: IKey and StaffNo of the main row, "Before" hook; false
    // when the button is overridden.
    bool runBeforeHook(const QString &button);
    void runAfterHook(const QString &button);
    void setEmployeeNavigationEnabled(bool enabled);
    // Whether the shared attachment list holds this screen's rows of the current employee.
    bool ownAttachmentsRead() const;
    void bindAttachmentGrid();
    // The attachment grid, made on first need.
    DBGrid *attachGrid();
    QVBoxLayout *m_attachLayout = nullptr;
    void showEmployeeName();
    void fetchAll();
    void setEmployeeParameter();
    void refreshCurrentRow();
    bool employeesListed() const;
    // The screen's rows are those of an employee (its employee parameter names one).
    bool holdsAnEmployee() const;
    // The user's security code: read once while the screen is being created (the filter, the
    // table, field and attachment rights all ask for it), read afresh at any other time.
    QString securityCode() const;
    std::optional<QString> m_creationSecurityCode;

    DataSource *m_dsEmpList = nullptr;
    RecordSession m_session{RecordSession::LockTable::Employee};
    // Career events accepted during a save, stored once it is written.
    QList<CareerEvent> m_pendingCareerEvents;
    void storeCareerEvents(const QList<CareerEvent> &events);
    int m_hookKey = 0;
    PickListButtons m_pickLists{this, [this] { return MainDataSet(); }};
    DropDownWidening m_dropDowns{this};
    RecordCountStatus m_recordCount{this};
    // The change e-mails composed for the save or delete under way; queued by the session
    // after its commit.
    QList<ChangeEmail> m_pendingMails;
};
