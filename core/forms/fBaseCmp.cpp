#include "fBaseCmp.h"

#include "Aliases.h"
#include "Common.h"
#include "DBNavigator.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Popuplist.h"
#include "Query.h"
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

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace { namespace KESTRUM_UNITY_ID {

QWidget *mainWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == QLatin1String("frmMainForm"))
            return window;
    }
    return nullptr;
}

QLabel *subCountPanel()
{
    QWidget *main = mainWindow();
    if (!main)
        return nullptr;
    QWidget *bar = main->findChild<QWidget *>(QStringLiteral("stbKestrum"));
    return bar ? bar->findChild<QLabel *>(QStringLiteral("pnlSubCount")) : nullptr;
}

// Writes the record count panel: through the main window, whose panels carry their whole text
// in their hint too (a long screen title is cut short in a narrow window).
void setSubCount(QLabel &panel, const QString &text)
{
    if (auto *main = qobject_cast<TfrmMainForm *>(mainWindow()))
        main->SetPanelText(panel.objectName(), text);
    else
        panel.setText(text);
}

} } // namespace KESTRUM_UNITY_ID

std::function<void(QWidget *target)> TfrmBaseCompany::OpenTranslationWindow = [](QWidget *) {
    if (auto *main = qobject_cast<TfrmMainForm *>(KESTRUM_UNITY_ID::mainWindow()))
        main->ScreenNotAvailable(QStringLiteral("&Translate"));
    else
        dialogs::showMessage(QStringLiteral("\"Translate\" is not available in this version of Kestrum."));
};

TfrmBaseCompany::TfrmBaseCompany(QWidget *parent)
    : TfrmBasePgc(parent)
{
    setObjectName(QStringLiteral("frmBaseCompany"));
    // Closing frees the screen.
    setAttribute(Qt::WA_DeleteOnClose);

    imgBack1 = new QLabel(this);
    imgBack1->setObjectName(QStringLiteral("imgBack1"));
    imgBack1->setScaledContents(true);
    imgBack1->lower();
    imgBack2 = new QLabel(tbsEdit);
    imgBack2->setObjectName(QStringLiteral("imgBack2"));
    imgBack2->setScaledContents(true);
    imgBack2->lower();
    tbsEdit->installEventFilter(this);

    // The title row above the page control: icon and caption.
    xpPanel1 = new QWidget(ClientArea);
    xpPanel1->setObjectName(QStringLiteral("xpPanel1"));
    xpPanel1->hide();
    auto *title = new QWidget(ClientArea);
    title->setObjectName(QStringLiteral("pnlTitle"));
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(4, 2, 4, 2);
    Image1 = new QLabel(title);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(widgets::standardIcon(this, QStyle::SP_FileDialogInfoView).pixmap(24, 24));
    Label2 = new QLabel(title);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont big = Label2->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    Label2->setFont(big);
    titleLayout->addWidget(Image1);
    titleLayout->addWidget(Label2, 1);
    auto *clientLayout = static_cast<QBoxLayout *>(ClientArea->layout());
    clientLayout->insertWidget(0, title);
    Shape1 = new QFrame(ClientArea);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::HLine);
    clientLayout->insertWidget(1, Shape1);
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
    const QString background = TdmEmpCom::BackgroundPicturePath();
    const QPixmap picture = background.isEmpty() ? QPixmap() : QPixmap(background);
    for (QLabel *image : {imgBack1, imgBack2}) {
        image->setPixmap(picture);
        image->setVisible(!picture.isNull());
    }
    for (QLabel *label : findChildren<QLabel *>())
        label->setAutoFillBackground(false);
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
    followRecordCount();
}

void TfrmBaseCompany::followRecordCount()
{
    for (const QMetaObject::Connection &c : std::as_const(m_countConnections))
        disconnect(c);
    m_countConnections.clear();
    Query *q = NavigatorDataSet();
    if (!q)
        return;
    // The count follows saves, deletions and reopenings; a record being added or edited is
    // counted once it is posted.
    const auto recount = [this] {
        const Query *dataSet = NavigatorDataSet();
        if (dataSet && (dataSet->state() == dsInsert || dataSet->state() == dsEdit))
            return;
        ShowSubCount();
    };
    m_countConnections << connect(q, &Query::stateChanged, this, recount)
                       << connect(q, &Query::dataSetChanged, this, recount)
                       << connect(q, &Query::rowRemoved, this, recount);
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
    for (TKOPopUpList *button : findChildren<TKOPopUpList *>())
        button->installEventFilter(this);
    for (QComboBox *combo : findChildren<QComboBox *>()) {
        // A combo box with a drop-down handler of its own keeps it.
        if (!combo->property("OnDropDown").isValid())
            combo->installEventFilter(this);
    }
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
    if (auto *button = qobject_cast<TKOPopUpList *>(watched)) {
        // Only a mouse button event may be read as one.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            runCommand([&] { SelectDependentPickList(button); });
        } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && !m_inRelease) {
            // The release runs the click (the list) first; the mouse-up handler follows it.
            QPointer<TKOPopUpList> alive(button);
            {
                QScopedValueRollback<bool> inRelease(m_inRelease, true);
                QCoreApplication::sendEvent(button, event);
            }
            if (alive)
                runCommand([&] { RestorePickListType(alive); });
            return true;
        }
        return false;
    }
    if (auto *combo = qobject_cast<QComboBox *>(watched)) {
        const bool opening = event->type() == QEvent::MouseButtonPress
            || (event->type() == QEvent::KeyPress
                && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F4
                    || ((static_cast<QKeyEvent *>(event)->modifiers() & Qt::AltModifier)
                        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down)));
        if (opening)
            WidenDropDown(combo);
        return false;
    }
    return TfrmBasePgc::eventFilter(watched, event);
}

void TfrmBaseCompany::FormClose()
{
    // Closed while an edit still holds its lock: the lock goes with the screen.
    m_session.releaseLock();
    for (const QMetaObject::Connection &c : std::as_const(m_countConnections))
        disconnect(c);
    m_countConnections.clear();
    if (QLabel *panel = KESTRUM_UNITY_ID::subCountPanel())
        KESTRUM_UNITY_ID::setSubCount(*panel, QString());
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
    QLabel *panel = KESTRUM_UNITY_ID::subCountPanel();
    if (!panel)
        return;
    const Query *q = NavigatorDataSet();
    const int count = q && q->active() ? q->recordCount() : 0;
    QString prefix = MessageText(2);
    // The message and the screen's title read as words.
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char(' ')))
        prefix += QLatin1Char(' ');
    KESTRUM_UNITY_ID::setSubCount(*panel, prefix + Label2->text() + QStringLiteral(" : ") + QString::number(count));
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
    reportLaterFailures();
}

void TfrmBaseCompany::applyUpdates()
{
    // The navigator's connection carries the save's transaction.
    const Query *nav = NavigatorDataSet();
    m_session.save(ChangeLog(), nav ? nav->database() : nullptr, DataSets);
}

void TfrmBaseCompany::reportLaterFailures()
{
    const QStringList failures = m_session.laterFailures();
    if (!failures.isEmpty())
        dialogs::showWarning(QStringLiteral("The record is saved, but these databases could not be written:\n")
                             + failures.join(QLatin1Char('\n')));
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
        reportLaterFailures();
}

// ---------------------------------------------------------------------------------------
// Dependent pick lists and combo boxes

void TfrmBaseCompany::SelectDependentPickList(TKOPopUpList *button)
{
    if (!button)
        return;
    SavedPickListType = button->Table;
    button->Table = DependentPickListType(button->objectName());
    SavedPickListType = button->Table;
}

void TfrmBaseCompany::RestorePickListType(TKOPopUpList *button)
{
    if (button)
        button->Table = SavedPickListType;
}

QString TfrmBaseCompany::DependentPickListType(const QString &buttonName)
{
    return DependentPickListTable(this, buttonName, NavigatorDataSet(), SavedPickListType);
}

void TfrmBaseCompany::WidenDropDown(QComboBox *combo)
{
    if (!combo)
        return;
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    widest = std::max(widest, combo->width());
    combo->view()->setMinimumWidth(widest + 20);
}
