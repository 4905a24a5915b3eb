#include "fBaseCmp.h"

#include "Aliases.h"
#include "BackgroundPicture.h"
#include "Common.h"
#include "DBNavigator.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "DialogService.h"
#include "DropDownWidening.h"
#include "Field.h"
#include "MainWindowLookup.h"
#include "PickListButtons.h"
#include "Popuplist.h"
#include "Query.h"
#include "ScreenTitleRow.h"
#include "RecordCountStatus.h"
#include "Superlab.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "dHelp.h"
#include "d_EmpCom.h"
#include "fMainForm.h"
#include "fTranslate.h"
#include "logfile.h"
#include "uBaseCmp.h"
#include "uConnections.h"
#include "uErrorText.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"
#include "zqSetStatesUi.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

std::function<void(QWidget *target)> TfrmBaseCompany::OpenTranslationWindow = [](QWidget *) {
    ShowNotAvailable(QStringLiteral("&Translate"));
};

TfrmBaseCompany::TfrmBaseCompany(QWidget *parent)
    : TfrmBasePgc(parent)
{
    setObjectName(QStringLiteral("frmBaseCompany"));
    // Closing frees the screen.
    setAttribute(Qt::WA_DeleteOnClose);

    imgBack1 = NewBackgroundLabel(this, "imgBack1");
    imgBack2 = NewBackgroundLabel(tbsEdit, "imgBack2");
    tbsEdit->installEventFilter(this);

    // The title row above the page control: icon and caption.
    xpPanel1 = widgets::make<QWidget>(ClientArea, "xpPanel1");
    xpPanel1->hide();
    const ScreenTitleRow title = ScreenTitleRow::insert(this, ClientArea, "pnlTitle", "Shape1");
    Image1 = title.icon;
    Label2 = title.title;
    Shape1 = title.rule;
    title.layout->addWidget(Image1);
    title.layout->addWidget(Label2, 1);
    Bevel2 = new QFrame(ClientArea);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::Box);
    Bevel2->hide();

    popTranslate = new QMenu(this);
    popTranslate->setObjectName(QStringLiteral("popTranslate"));
    mnuTranslate = popTranslate->addAction(QStringLiteral("&Translate"));
    mnuTranslate->setObjectName(QStringLiteral("mnuTranslate"));
    SetTag(mnuTranslate, 63);
    connect(mnuTranslate, &QAction::triggered, this, [this] { runCommand([this] { mnuTranslateClick(); }); });

    // No menu bar of its own; its items still follow the state mask.
    MainMenu1->hide();
    cmdPrint->hide();
    DBNavigator->setButtonVisible(::DBNavigator::nbRefresh, false);
}

// ---------------------------------------------------------------------------------------
// Creation and showing

void TfrmBaseCompany::FormCreate()
{
    Label2->setText(windowTitle());
    ShowBackgroundPicture(this, {imgBack1, imgBack2}, TdmEmpCom::BackgroundPicturePath());
    setWindowState(windowState() | Qt::WindowMaximized);
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode); // shows message 10 on failure
    TfrmBasePgc::FormCreate();
    try {
        HelpContext = FormHelpContext(objectName());
    } catch (const DbError &) {
        // Without the help-context table the screen has no help context.
    }
}

void TfrmBaseCompany::FormShow()
{
    TfrmBasePgc::FormShow();
    hookControls();
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    ShowSubCount();
    // The count follows saves, deletions and reopenings until the screen closes.
    m_recordCount.follow(NavigatorDataSet(), [this] { ShowSubCount(); });
}

void TfrmBaseCompany::hookControls()
{
    if (m_controlsHooked)
        return;
    m_controlsHooked = true;
    if (GetTranslate()) {
        for (QWidget *widget : findChildren<QWidget *>()) {
            if (widget->contextMenuPolicy() != Qt::DefaultContextMenu && widget->contextMenuPolicy() != Qt::CustomContextMenu)
                continue;
            widget->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint &at) {
                m_translationTarget = widget;
                popTranslate->popup(widget->mapToGlobal(at));
            });
        }
    }
    m_pickLists.watch();
    m_dropDowns.watch();
}

void TfrmBaseCompany::resizeEvent(QResizeEvent *event)
{
    TfrmBasePgc::resizeEvent(event);
    imgBack1->setGeometry(rect());
}

bool TfrmBaseCompany::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tbsEdit && event->type() == QEvent::Resize) {
        imgBack2->setGeometry(tbsEdit->rect());
        return false;
    }
    return TfrmBasePgc::eventFilter(watched, event);
}

void TfrmBaseCompany::FormClose()
{
    // Closed while an edit still holds its lock: the lock goes with the screen.
    m_session.releaseLock();
    m_recordCount.clear();
    TfrmBasePgc::FormClose();
}

void TfrmBaseCompany::showHelp()
{
    ShowFormHelp(HelpContext, objectName(), windowTitle());
}

void TfrmBaseCompany::mnuTranslateClick()
{
    if (OpenTranslationWindow)
        OpenTranslationWindow(m_translationTarget);
}

// ---------------------------------------------------------------------------------------
// Main window

void TfrmBaseCompany::ShowSubCount()
{
    LockID = objectName();
    const Query *q = NavigatorDataSet();
    const int count = q && q->active() ? q->recordCount() : 0;
    QString prefix = MessageText(2);
    // The message and the screen's title read as words.
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char(' ')))
        prefix += QLatin1Char(' ');
    RecordCountStatus::showPanel(QStringLiteral("pnlSubCount"), prefix + Label2->text() + QStringLiteral(" : ") + QString::number(count));
}

void TfrmBaseCompany::SetToolbarState(int state)
{
    SetMainFormState(state);
}

// ---------------------------------------------------------------------------------------
// Locks

bool TfrmBaseCompany::IsRecordLocked(const QString &record, const QString &lockId, QString &holder)
{
    return IsGlobalRecordLocked(record, lockId, holder);
}

bool TfrmBaseCompany::LockRecord(const QString &record, const QString &lockId, const QString &user, QString *holder)
{
    return LockGlobalRecord(record, lockId, user, holder);
}

bool TfrmBaseCompany::UnlockRecord(const QString &record, const QString &lockId)
{
    return UnlockGlobalRecord(record, lockId);
}

QString TfrmBaseCompany::RecordLockText()
{
    const Query *q = NavigatorDataSet();
    return q ? RecordLockTextOf(*q) : QString();
}

void TfrmBaseCompany::showLockedBox(const QString &separator, const QString &holder)
{
    QString text = MessageText(503);
    // The message and the holder's name read as words ("... in use by BOB").
    if (separator.isEmpty() && !holder.isEmpty() && !text.isEmpty() && !text.endsWith(QLatin1Char(' ')))
        text += QLatin1Char(' ');
    dialogs::showMessage(MessageHeading(503) + text + separator + holder);
}

// ---------------------------------------------------------------------------------------
// Record commands

void TfrmBaseCompany::cmdAddClick()
{
    TfrmBasePgc::cmdAddClick();
    SetToolbarState(8);
}

void TfrmBaseCompany::cmdEditClick()
{
    const QString record = RecordLockText();
    QString holder;
    if (m_session.lock(record, LockID, LockID, CurrentUserName(), holder) != RecordSession::LockOutcome::Taken) {
        showLockedBox(QString(), holder);
        return;
    }
    try {
        TfrmBasePgc::cmdEditClick();
    } catch (...) {
        m_session.releaseLock();
        throw;
    }
    SetToolbarState(8);
}

void TfrmBaseCompany::cmdSaveClick()
{
    m_session.begin(RecordSession::Operation::Save);
    try {
        TfrmBasePgc::cmdSaveClick();
    } catch (const AbortError &) {
        throw;
    } catch (const std::exception &error) {
        // The screen stays in its edit with the user's changes, its lock and the main
        // window's state 8, so that the user can put the record right and save again, or
        // cancel; nobody else edits it meanwhile. The save ends silently (a close waits).
        ShowNumberedError(4, ErrorText(error));
        throw AbortError();
    }
    // The lock goes under the text it was taken with, also when the save changed the key.
    m_session.releaseLock();
    SetToolbarState(MainFormState);
    m_session.reportLaterFailures();
}

void TfrmBaseCompany::applyUpdates()
{
    // The navigator's connection carries the save's transaction.
    const Query *nav = NavigatorDataSet();
    m_session.save(ChangeLog(), nav ? nav->database() : nullptr, DataSets);
}

void TfrmBaseCompany::cmdCancelClick()
{
    TfrmBasePgc::cmdCancelClick();
    if (dmEmpCom && dmEmpCom->zqLogFile)
        dmEmpCom->zqLogFile->CancelAndClear(DataSets);
    m_session.releaseLock();
    SetToolbarState(MainFormState);
}

void TfrmBaseCompany::cmdDeleteClick()
{
    const QString record = RecordLockText();
    QString holder;
    switch (m_session.lock(record, LockID, LockID, CurrentUserName(), holder)) {
    case RecordSession::LockOutcome::Taken:
        break;
    case RecordSession::LockOutcome::Held:
        showLockedBox(QStringLiteral(": "), holder);
        return;
    case RecordSession::LockOutcome::Failed:
        dialogs::showMessage(MessageHeading(24) + MessageText(24));
        return;
    }
    m_session.begin(RecordSession::Operation::Delete);
    try {
        // The base asks message 659, deletes and writes the deletion through the session
        // on the screen's own connection; a deletion that cannot be written is taken back.
        TfrmBaseBasic::cmdDeleteClick();
    } catch (const AbortError &) {
        m_session.releaseLock();
        throw;
    } catch (const std::exception &error) {
        ShowNumberedError(5, ErrorText(error));
    }
    m_session.releaseLock();
    if (m_session.committed())
        m_session.reportLaterFailures();
}

// ---------------------------------------------------------------------------------------
// Dependent pick lists and combo boxes

