#include "fBaseBlk.h"

#include "DBDataLink.h"
#include "UnityId.h"
#include "dHelp.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QVariant>

namespace { namespace KESTRUM_UNITY_ID {
std::function<void(QWidget *, int)> &helpHandler()
{
    static std::function<void(QWidget *, int)> handler;
    return handler;
}
} } // namespace KESTRUM_UNITY_ID

TfrmBaseBlank::TfrmBaseBlank(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBaseBlank"));
    setWindowTitle(QStringLiteral("Blank Base Form"));
    resize(625, 452);
}

TfrmBaseBlank::~TfrmBaseBlank()
{
    if (m_modalLoop)
        m_modalLoop->exit(m_modalResult);
}

void TfrmBaseBlank::createForm()
{
    if (m_created)
        return;
    m_created = true;
    runCommand([this] { FormCreate(); });
}

int TfrmBaseBlank::showModal()
{
    m_modalResult = 0;
    const Qt::WindowModality before = windowModality();
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_modalLoop = &loop;
    QPointer<TfrmBaseBlank> self(this);
    const int result = loop.exec();
    if (self) {
        m_modalLoop = nullptr;
        setWindowModality(before);
    }
    return result;
}

void TfrmBaseBlank::setModalResult(int result)
{
    m_modalResult = result;
    if (result != 0)
        close();
}

void TfrmBaseBlank::ShowHelpContext(QWidget *sender, int context)
{
    if (KESTRUM_UNITY_ID::helpHandler()) {
        KESTRUM_UNITY_ID::helpHandler()(sender, context);
        return;
    }
    // Without a handler of the application's own, the help routine of the forms, on the
    // section of the form that asks (the sender, or the form that holds it).
    QWidget *form = sender;
    while (form && !qobject_cast<TfrmBaseBlank *>(form) && !form->isWindow())
        form = form->parentWidget();
    ShowFormHelp(context, form ? form->objectName() : QString(), form ? form->windowTitle() : QString());
}

void TfrmBaseBlank::SetHelpHandler(std::function<void(QWidget *, int)> handler)
{
    KESTRUM_UNITY_ID::helpHandler() = std::move(handler);
}

int TfrmBaseBlank::Tag(const QObject *component)
{
    // Most components carry no dynamic property at all: they are answered without the
    // property look-up, which compares every property of the class's hierarchy first.
    if (!component || component->dynamicPropertyNames().isEmpty())
        return 0;
    return component->property("Tag").toInt();
}

void TfrmBaseBlank::SetTag(QObject *component, int tag)
{
    component->setProperty("Tag", tag);
}

bool TfrmBaseBlank::runCommand(const std::function<void()> &command)
{
    return DBDataLink::run(command);
}

void TfrmBaseBlank::showHelp()
{
    ShowHelpContext(this, HelpContext);
}

void TfrmBaseBlank::RequestHelp()
{
    runCommand([this] { showHelp(); });
}

void TfrmBaseBlank::keyPressEvent(QKeyEvent *event)
{
    // F1 that no control and no shortcut of the form took asks for the form's help.
    if (event->matches(QKeySequence::HelpContents)) {
        event->accept();
        RequestHelp();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmBaseBlank::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    if (!m_created)
        createForm();
    if (isWindow() && !m_centred) {
        m_centred = true;
        if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    runCommand([this] { FormShow(); });
}

void TfrmBaseBlank::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only the form itself hidden turns it visible anew later: not its window or frame hidden
    // around it (isHidden() is false then), nor an MDI frame folding it away when minimised.
    if (event->spontaneous() || !isHidden())
        return;
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && (frame->isMinimized() || frame->isShaded()))
        return;
    m_shown = false;
}

void TfrmBaseBlank::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    if (!runCommand([&] { FormCloseQuery(canClose); }))
        canClose = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    runCommand([this] { FormClose(); });
    event->accept();
    if (m_modalLoop)
        m_modalLoop->exit(m_modalResult);
    // A screen in the main window's MDI area takes its frame with it, however it was closed
    // (Exit, the File menu, a command of its own); a frame already closing ignores this.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
}
