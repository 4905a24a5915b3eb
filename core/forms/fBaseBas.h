#pragma once

#include "DBControl.h"
#include "DBNavigator.h"
#include "fBaseBlk.h"
#include "uBaseBas.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class DataSource;
class FilterDialog;
class LocateDialog;
class Query;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;
class QVBoxLayout;
class TKOPopUpList;

// The data-entry form: one navigator dataset (the dataset of DBNavigator's data source) and
// any number of further datasets. It opens and closes them, loads the field captions of the
// user's language from the data dictionary, enables buttons, menu items and data controls by
// the form state, runs the record commands (add, edit, save, cancel, delete), record
// navigation, find, filter and help, and keeps the pick-list conventions (a button "pop" + X
// serves the edit "edt" + X).
//
// A descendant, in its constructor: builds its queries, data sources and controls (in
// ClientArea, or in the edit page of TfrmBasePgc), gives them Tags by the state mask, binds
// DBNavigator to its main data source, fills DataSets (the navigator's dataset first) and
// LookupDataSets, and finally calls createForm().
//
// Form states (bit mask): 1 empty, 2 browsing, 4 adding, 8 editing, 16 browsing at the
// beginning, 32 browsing at the end. A component whose Tag holds every bit of the state is
// usable in it: (Tag & state) == state.
class TfrmBaseBasic : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum FormStateBit { fsEmpty = 1, fsBrowse = 2, fsAdding = 4, fsEditing = 8, fsAtBeginning = 16, fsAtEnd = 32 };

    explicit TfrmBaseBasic(QWidget *parent = nullptr);
    ~TfrmBaseBasic() override;

    // The datasets (not owned: they belong to data modules or to the descendant).
    QList<Query *> DataSets;
    QList<Query *> LookupDataSets;

    // --- Components ------------------------------------------------------------------------
    QToolButton *cmdAdd;
    QToolButton *cmdEdit;
    QToolButton *cmdSave;
    QToolButton *cmdCancel;
    QToolButton *cmdDelete;
    QToolButton *cmdFind;
    QToolButton *cmdFindAgain;
    QToolButton *cmdFilter;
    QToolButton *cmdPrint;
    QToolButton *cmdHelp;
    QToolButton *cmdExit;
    QLabel *lblFilter;
    ::DBNavigator *DBNavigator;
    // The Find and Filter dialogs, made the first time a command needs them (most screens
    // never use them) and kept for the screen's life, so that they keep their last settings.
    LocateDialog *wwLocateDialog1();
    FilterDialog *dlgFilter();
    // Drops the filter the Filter dialog applied; nothing to do when it was never opened.
    void ClearFilter();
    QMenuBar *MainMenu1;
    // The area below the tool bar where a descendant places its controls.
    QWidget *ClientArea;

    // Menu items (QAction; the menus' own items are their menuAction()).
    QMenu *MenuFile;
    QAction *MenuFileMain;
    QAction *MenuFilePrint;
    QAction *MenuFileClose;
    QMenu *MenuSearch;
    QAction *MenuSearchFind;
    QAction *MenuSearchSearchAgain;
    QMenu *MenuView;
    QAction *MenuViewFilter;
    QAction *MenuViewPriorPanel;
    QAction *MenuViewNextPanel;
    QAction *MenuViewPriorTabSheet;
    QAction *MenuViewNextTabSheet;
    QMenu *MenuRecord;
    QAction *MenuRecordFirst;
    QAction *MenuRecordPrior;
    QAction *MenuRecordNext;
    QAction *MenuRecordLast;
    QAction *MenuRecordAdd;
    QAction *MenuRecordDelete;
    QAction *MenuRecordEdit;
    QAction *MenuRecordSave;
    QAction *MenuRecordCancel;
    QAction *MenuRecordRefresh;
    QMenu *MenuDefaults;
    QMenu *MenuOptions;
    QMenu *MenuHelp;
    QAction *MenuHelpHelpTopics;
    QAction *MenuHelpTask;
    QAction *MenuHelpAbout;

    // --- Event handlers (descendants replace them and call these inside) ---------------------
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    // Asks to save a pending edit (message 660): Yes saves, No cancels; a failed save keeps
    // the form open.
    void FormCloseQuery(bool &canClose) override;
    virtual void cmdAddClick();
    virtual void cmdEditClick();
    virtual void cmdSaveClick();
    virtual void cmdCancelClick();
    virtual void cmdDeleteClick();
    virtual void MenuSearchFindClick();
    virtual void MenuSearchSearchAgainClick();
    virtual void cmdFilterClick();
    virtual void MenuViewFilterClick();
    virtual void MenuRecordFirstClick();
    virtual void MenuRecordPriorClick();
    virtual void MenuRecordNextClick();
    virtual void MenuRecordLastClick();
    virtual void MenuRecordRefreshClick();
    virtual void MenuFileCloseClick();
    virtual void cmdExitClick();
    virtual void cmdHelpClick();

    // --- Operations ------------------------------------------------------------------------
    // Derives the browsing state from the navigator dataset and applies it.
    void UpdateButtonStates();
    // Enables and protects the form's menu items, buttons and data controls for a state.
    void ApplyFormState(int state);
    // The state applied last (0 before the first).
    int FormState() const { return m_formState; }
    void LoadFieldCaptions();
    // Grids name a field that the data dictionary gives no caption by the caption of its
    // label on the screen (the label whose buddy is the field's data control).
    void LoadControlCaptions();
    void FillFilterFields();
    void ApplyScaling();
    void PrepareFormControls();
    // Exit handlers of pick-list edits ("edt" + X with a button "pop" + X). The show step adds
    // them beside the screen's own exit handler (OnExitHandler), which runs first; it replaces
    // the click of each pick-list button that has a partner edit with CopyPickedValue.
    void CheckPickListEntry(QObject *sender);
    void RequirePickListEntry(QObject *sender);
    void OfferNewPickEntry(QWidget *edit, const QString &listName, const QString &value);
    void OpenPickListForEdit(const QString &editName);
    // Whether a button is a dependent list in TCmpPick; master gets its master button's name.
    bool FindSlaveMaster(const QString &buttonName, QString &master);
    // Click handler of a pick-list button with a partner edit: copies the chosen entry.
    void CopyPickedValue(TKOPopUpList *sender);
    // Keeps TCmpPick in step with a button on screen (RegisterPickButtons); true when rows of
    // it existed.
    bool RegisterPickButton(const QString &formCaption, const QString &buttonName, const QString &formName,
                            const QString &fieldNo, const QString &listName);
    // Global.ini [General] CheckFormPopups (default false).
    bool CheckFormPopupsEnabled();
    // The field of the focused data control or grid column; empty when none.
    QString ActiveFieldName();

    // The dataset of DBNavigator's data source.
    Query *NavigatorDataSet() const;
    // The datasets could not be opened: the data commands stay disabled.
    bool OpenFailed() const { return m_openFailed; }

    // Creates a data control bound to a field, named and tagged: the usual line of a
    // descendant's constructor, e.g. makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtName",
    // dsStaff, "SNAME", 12).
    template <class Control>
    Control *makeDataControl(QWidget *parent, const char *name, DataSource *source, const char *fieldName, int tag)
    {
        auto *control = new Control(parent);
        control->setObjectName(QString::fromLatin1(name));
        static_cast<DBControl *>(control)->setDataSource(source);
        static_cast<DBControl *>(control)->setDataField(QString::fromLatin1(fieldName));
        SetTag(control, tag);
        return control;
    }

protected:
    // The data dictionary's caption rows of a dataset in the user's language (the LABEL rows of
    // its table), read once for the screen; null without the dictionary or a dataset name.
    // Throws DbError.
    const QList<DictionaryField> *DataSetCaptions(const Query *q);
    // Whether adding a record is offered at all (a descendant whose records belong to something
    // not there says no); the state masks decide the rest.
    virtual bool AddOffered() const { return true; }
    // Whether the save just run stored the record: by default, when the screen no longer edits
    // it. A screen that starts the next record once a save is done says so itself.
    virtual bool SaveCompleted() const;
    // Writes the posted changes of DataSets through the change log (SavePendingDataSets);
    // without the change log the save is refused. Runs after a save and after a delete.
    virtual void applyUpdates();

private:
    QToolButton *makeButton(const char *name, const QString &caption, const QString &hint, int tag);
    QAction *makeItem(QMenu *menu, const char *name, const QString &caption, int tag,
                      const QKeySequence &shortcut = QKeySequence());
    QMenu *makeMenu(const char *name, const QString &caption, int tag);
    void bind(QToolButton *button, void (TfrmBaseBasic::*handler)());
    void bind(QAction *item, void (TfrmBaseBasic::*handler)());
    void showEditButtons(bool editing);
    void disableDataCommands();
    void pressNavigator(::DBNavigator::Button button);
    QList<QAction *> menuItems() const;
    QWidget *partnerEdit(const QString &buttonName) const;
    int countPickEntry(const QString &listName, const QString &value);
    void followNavigatorDataSet();

    QMetaObject::Connection m_followConnection;
    // The data dictionary's caption rows of each dataset, read once for the screen.
    QHash<QString, QList<DictionaryField>> m_dictionaryCaptions;
    static QString dictionaryKey(const Query *q);
    // The first show has prepared the controls.
    bool m_shownOnce = false;
    LocateDialog *m_locateDialog = nullptr;
    FilterDialog *m_filterDialog = nullptr;
    // What the dialogs search and filter until a command gives them another source.
    QPointer<DataSource> m_dialogSource;
    QStringList m_filterFields;
    int m_formState = 0;
    bool m_openFailed = false;
    bool m_inCommand = false;
    int m_designPointSize = 0;
    QSize m_designSize;
    int m_appliedScaling = 100;
};
