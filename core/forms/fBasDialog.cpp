/*
 * Draws and drives a dialog that has no system frame. The constructor builds the gradient bar, the
 * client area and the button row, and wires the buttons to virtual handlers through runCommand.
 * FormCreate then reads what the descendant has set, its title, border icons and labels, so it has
 * to run after them. The OK, Cancel and X handlers end the dialog with three different modal
 * results. Dragging the bar goes through eventFilter, which shares the drag fields with
 * Shader1MouseDown.
 */
#include "fBasDialog.h"

#include "Aliases.h"
#include "Common.h"
#include "Database.h"
#include "Superlab.h"
#include "d_EmpCom.h"
#include "uBaseBas.h"
#include "uConnections.h"
#include "WidgetFactory.h"

#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

TfrmBasDialog::TfrmBasDialog(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmBasDialog"));
    // A dialog without the system's frame: the title bar is our own.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    ImgBack = widgets::label(this, "ImgBack", {});
    ImgBack->setScaledContents(true);
    // The picture is outside the layout and covers the whole dialog, so it must stay at the bottom
    // of the stacking order. FormCreate and resizeEvent size it by hand.
    ImgBack->lower();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(0);

    Shader1 = new QWidget(this);
    Shader1->setObjectName(QStringLiteral("Shader1"));
    Shader1->setFixedHeight(25);
    Shader1->setAttribute(Qt::WA_StyledBackground);
    Shader1->setStyleSheet(QStringLiteral("#Shader1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #00007f, stop:1 #a6caf0); }"));
    Shader1->installEventFilter(this);
    lblCaptionTop = widgets::label(Shader1, "lblCaptionTop", {});
    lblCaptionTop->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    lblCaptionTop->move(6, 4);
    // A press on the caption text falls through to Shader1, so the window can be dragged by its
    // title as well.
    lblCaptionTop->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto titleButton = [this](const char *name, const QString &text, const QString &hint) {
        QToolButton *button = widgets::flatButton(Shader1, name, text);
        button->setToolTip(hint);
        button->setFixedSize(25, 25);
        // Without focus of their own these buttons leave it in the control the user was working
        // in.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    cmdMin = titleButton("cmdMin", QStringLiteral("_"), QStringLiteral("Minimise"));
    cmdMin->setIcon(widgets::standardIcon(this, QStyle::SP_TitleBarMinButton));
    cmdMax = titleButton("cmdMax", QString(), QStringLiteral("Maximise"));
    cmdMax->setIcon(widgets::standardIcon(this, QStyle::SP_TitleBarMaxButton));
    cmdClose = titleButton("cmdClose", QStringLiteral("X"), QStringLiteral("Exit Program"));
    layout->addWidget(Shader1);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(ClientArea, 1);

    auto *buttons = m_buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 8);
    // The stretch pushes OK and Cancel to the right. AddHelpButton inserts before it, which puts
    // Help at the left edge.
    buttons->addStretch();
    cmdok = widgets::pushButton(this, "cmdok", QStringLiteral("OK"));
    cmdok->setDefault(true);
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdok);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    // The thin border of a window without a frame.
    auto line = [this](const char *name) {
        auto *shape = new QFrame(this);
        shape->setObjectName(QString::fromLatin1(name));
        shape->setStyleSheet(QStringLiteral("background: #404040;"));
        return shape;
    };
    shpLeft = line("shpLeft");
    shpRight = line("shpRight");
    shpBottom = line("shpBottom");

    connect(cmdok, &QPushButton::clicked, this, [this] { runCommand([this] { cmdokClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { runCommand([this] { cmdCancelClick(); }); });
    connect(cmdMin, &QToolButton::clicked, this, [this] { runCommand([this] { cmdMinClick(); }); });
    connect(cmdMax, &QToolButton::clicked, this, [this] { runCommand([this] { cmdMaxClick(); }); });
    connect(cmdClose, &QToolButton::clicked, this, [this] { runCommand([this] { cmdCloseClick(); }); });
    // The title bar shows the caption an opener gives the dialog after its creation too.
    connect(this, &QWidget::windowTitleChanged, lblCaptionTop, [this](const QString &title) {
        // The label is in no layout and would keep its old width, cutting a longer caption, unless
        // it is resized here.
        lblCaptionTop->setText(title);
        lblCaptionTop->adjustSize();
    });
}

// BorderIcons is read here and not watched afterwards, so a later change to it does not show.
void TfrmBasDialog::FormCreate()
{
    lblCaptionTop->setText(windowTitle());
    lblCaptionTop->adjustSize();
    // With the default of 1 both tests give 0 and the two buttons stay hidden; 1 + 2 + 4 = 7 shows
    // both.
    cmdMax->setVisible(BorderIcons & biMaximize);
    cmdMin->setVisible(BorderIcons & biMinimize);
    placeTitleButtons();
    RemoveCaptionBar();
    // Labels that filled their own background would cover the picture behind them.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAutoFillBackground(false);
    LoadLabelCaptions();
    const QString background = TdmEmpCom::BackgroundPicturePath();
    ImgBack->setPixmap(background.isEmpty() ? QPixmap() : QPixmap(background));
    ImgBack->setGeometry(rect());
}

void TfrmBasDialog::placeTitleButtons()
{
    // From the right: close, then maximise, then minimise.
    cmdClose->move(width() - cmdClose->width() - 12, 0);
    // Hidden buttons keep their place. At a width of 400 close stands at 400 - 25 - 12 = 363,
    // maximise at 338 and minimise at 313, even when maximise is not shown.
    cmdMax->move(cmdClose->x() - cmdMax->width(), 0);
    cmdMin->move(cmdMax->x() - cmdMin->width(), 0);
}

void TfrmBasDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter that no control took presses the focused button, else OK; Escape presses Cancel,
    // as in a dialog of the desktop's own.
    QPushButton *target = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only a push button counts: with the focus in some other widget the cast gives null and
        // OK is taken.
        target = qobject_cast<QPushButton *>(focusWidget());
        if (!target)
            target = cmdok;
    } else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        target = cmdCancel;
    }
    // A hidden or disabled target is not pressed, and the key goes on to the base class. click()
    // emits clicked, so a key takes the same path as the mouse.
    if (target && target->isVisible() && target->isEnabled()) {
        event->accept();
        target->click();
        return;
    }
    TfrmBaseBlank::keyPressEvent(event);
}

void TfrmBasDialog::resizeEvent(QResizeEvent *event)
{
    TfrmBaseBlank::resizeEvent(event);
    placeTitleButtons();
    ImgBack->setGeometry(rect());
    // The one-pixel lines lie in the margins of 1, 0, 1, 1 that the constructor gave the layout,
    // so the contents do not cover them.
    shpLeft->setGeometry(0, 0, 1, height());
    shpRight->setGeometry(width() - 1, 0, 1, height());
    shpBottom->setGeometry(0, height() - 1, width(), 1);
}

// The flag is tested first because changing a window flag hides a window that is already shown.
void TfrmBasDialog::RemoveCaptionBar()
{
    // The window system's caption gives way to the gradient bar.
    if (!(windowFlags() & Qt::FramelessWindowHint))
        setWindowFlag(Qt::FramelessWindowHint, true);
}

// Works in two passes: the first collects the distinct field numbers, so that one dictionary call
// serves the labels together, and the second sets the texts.
void TfrmBasDialog::LoadLabelCaptions()
{
    const QList<TSuperLabel *> labels = findChildren<TSuperLabel *>();
    Database *db = SystemDatabase(aliases::VezozaVU());
    QVariantList numbers;
    for (TSuperLabel *label : labels) {
        label->IniFile = QStringLiteral("Reraru.Ini");
        // Set before the early return, so the lock holds even when no database is connected.
        label->PreventChange = LabelCaptionsLocked;
        const QVariant number = LabelFieldKey(label->FieldNo);
        if (!label->FieldNo.isEmpty() && !numbers.contains(number))
            numbers << number;
    }
    if (!db || numbers.isEmpty())
        return;
    QHash<QString, QString> captions; // field number -> caption
    for (const DictionaryField &row : DictionaryCaptions(*db, DictionaryRows::byFieldNumbers(numbers), LanguageCode))
        captions.insert(row.fieldNo, row.caption);
    // The look-up uses the same conversion as the query: a FieldNo of " 12" is asked for as 12 and
    // looked up under "12".
    for (TSuperLabel *label : labels) {
        if (label->FieldNo.isEmpty())
            continue;
        // No row: the design-time text stays.
        const auto found = captions.constFind(LabelFieldKey(label->FieldNo).toString());
        if (found != captions.constEnd())
            label->setText(*found);
    }
}

QPushButton *TfrmBasDialog::AddHelpButton()
{
    QPushButton *help = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    m_buttons->insertWidget(0, help);
    connect(help, &QPushButton::clicked, this, [this] { RequestHelp(); });
    return help;
}

void TfrmBasDialog::cmdokClick()
{
    // The focused control writes what is being typed.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // The focus is cleared before this, so what a control writes on losing it is in place when the
    // opener sees mrOk.
    setModalResult(mrOk);
}

void TfrmBasDialog::cmdCancelClick()
{
    setModalResult(mrCancel);
}

// Answers mrAbort, so that an opener can tell the X from the Cancel button.
void TfrmBasDialog::cmdCloseClick()
{
    setModalResult(mrAbort);
}

void TfrmBasDialog::cmdMinClick()
{
    // The other state bits are kept, so a maximised dialog is still maximised when it comes back.
    setWindowState(windowState() | Qt::WindowMinimized);
}

// The tooltip is the memory of the toggle: "Maximise" means the next click enlarges the window.
// Changing that text in one place only would break the switch.
void TfrmBasDialog::cmdMaxClick()
{
    ImgBack->hide();
    if (cmdMax->toolTip() == QLatin1String("Maximise")) {
        cmdMax->setIcon(widgets::standardIcon(this, QStyle::SP_TitleBarNormalButton));
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        QCoreApplication::processEvents();
        cmdMax->setToolTip(QStringLiteral("Restore"));
    } else {
        cmdMax->setIcon(widgets::standardIcon(this, QStyle::SP_TitleBarMaxButton));
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        cmdMax->setToolTip(QStringLiteral("Maximise"));
    }
    ImgBack->show();
    QCoreApplication::processEvents();
}

// Arms the drag; eventFilter has already stored the start point and the offset. An override that
// leaves out this code gets no dragging.
void TfrmBasDialog::Shader1MouseDown()
{
    // A press alone does not move the window: the move starts when the mouse is dragged.
    m_dragging = true;
    m_dragMoved = false;
}

bool TfrmBasDialog::startWindowMove()
{
    // windowHandle() is null until the native window exists; the answer is then false and
    // eventFilter moves the window itself.
    return windowHandle() && windowHandle()->startSystemMove();
}

bool TfrmBasDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Shader1) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_dragStart = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // The offset keeps the grabbed point under the mouse: pressed at (510, 305) with the
            // window at (500, 300) it is (10, 5), so a mouse at (530, 325) puts the window at
            // (520, 320).
            m_dragOffset = m_dragStart - frameGeometry().topLeft();
            Shader1MouseDown();
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // Small tremors are swallowed: with a drag distance of 10, a shift of (4, 5) has
            // length 9 and does nothing. Once the window has moved, the distance is no longer
            // tested.
            if (!m_dragMoved && (at - m_dragStart).manhattanLength() < QApplication::startDragDistance())
                return true;
            // The window system moves the window as by its caption, started while the button is
            // still held so that it sees the release that ends the move (started on the press of
            // a click, the move outlived the click: the window stuck to the mouse and our idea
            // of its place went stale). Without it we follow the mouse.
            if (!m_dragMoved && startWindowMove()) {
                // The window system has taken over, so our own following ends here; otherwise both
                // would move the window.
                m_dragging = false;
                return true;
            }
            m_dragMoved = true;
            move(at - m_dragOffset);
            return true;
        }
        // The release ends our drag but is not consumed: it goes on to the base class.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
            m_dragMoved = false;
        }
    }
    return TfrmBaseBlank::eventFilter(watched, event);
}
