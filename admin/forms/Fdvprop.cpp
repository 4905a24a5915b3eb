/*
 * Runs a floating designer window over a live screen: it lists the screen's named widgets, shows
 * the chosen one's properties in a grid, changes the real widget and stores values in the
 * GlobalProd database. An edit passes from SelectRow, which remembers the row and its old text, to
 * LeaveGrid, which calls apply for the widget and then store for the database. Mouse presses on
 * the screen arrive through the event filter and either place a new control or move the current
 * one. The parts share m_object, m_kind and m_row, which ListProperties sets afresh when another
 * object is chosen.
 */
#include "UnityId.h"
#include "Fdvprop.h"

#include "fDVView.h"
#include "uScreenDesign.h"

#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/fBaseHR.h"
#include "forms/uUserScreenApply.h"

#include "Aliases.h"
#include "DBCheckBox.h"
#include "DBControl.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "uConnections.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace screendesign;

namespace { namespace KESTRUM_UNITY_ID {

QString boolText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// The value is a set of flags that also holds vertical bits, so single bits are tested: AlignRight
// with AlignVCenter gives "Right". Without a right or centre bit the answer is "Left".
QString alignmentText(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("Right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("Center");
    return QStringLiteral("Left");
}

} } // namespace KESTRUM_UNITY_ID

// Held in a variable, so another chooser can be assigned in place of the dialog. A chooser returns
// false on cancel and leaves the colour as it was; getColor signals a cancel with an invalid
// colour.
std::function<bool(QColor &)> TfrmDevPropWindow::ChooseColour = [](QColor &colour) {
    const QColor chosen = QColorDialog::getColor(colour, QApplication::activeWindow());
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
};
// Same contract as ChooseColour. On cancel getFont hands back the initial font, so only ok tells
// whether a choice was made.
std::function<bool(QFont &)> TfrmDevPropWindow::ChooseFont = [](QFont &font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, QApplication::activeWindow());
    if (ok)
        font = chosen;
    return ok;
};

QStringList TfrmDevPropWindow::ObjectList(const QWidget *screen)
{
    QStringList list;
    for (const QWidget *w : screen->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        // Objects are found again by name, so an unnamed widget could not be edited. Names
        // starting with "qt_" belong to the inner parts of Qt's own widgets.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        list << Entry(name, UserScreenKindOf(w));
    }
    return list;
}

TfrmDevPropWindow *TfrmDevPropWindow::Open(QWidget *screen)
{
    // The window has no parent and deletes itself when closed, so the returned pointer is valid
    // only until then. The screen must not be null here, although the constructor accepts that.
    auto *window = new TfrmDevPropWindow(ObjectList(screen), screen->objectName(), screen->windowTitle(), screen);
    window->show();
    return window;
}

TfrmDevPropWindow::TfrmDevPropWindow(const QStringList &objects, const QString &formName, const QString &caption, QWidget *screen)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_objects(objects)
    , m_formName(formName)
    , m_caption(caption)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("frmDevPropWindow"));
    setWindowTitle(QStringLiteral("Pelmora Screen Designer"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(330, 520);
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(1);
    grpTools = new QButtonGroup(this);
    grpTools->setExclusive(true);
    static const char *hints[] = {"Pointer", "DB Edit Box", "DB Memo", "DB Check Box", "Label", "Tabbed NoteBook", "Radio Button", "PopUpList"};
    static const char *glyphs[] = {"\u2196", "ab", "\u2261", "\u2611", "A", "\u2750", "\u25c9", "\u2026"};
    // The index serves as button id and tool number. The hints, the glyphs and the table in
    // place() must therefore keep the order of the tool constants.
    for (int i = 0; i < 8; ++i) {
        btnTools[i] = new QToolButton(this);
        btnTools[i]->setObjectName(QStringLiteral("btnTool%1").arg(i));
        btnTools[i]->setText(QString::fromUtf8(glyphs[i]));
        btnTools[i]->setToolTip(QString::fromLatin1(hints[i]));
        btnTools[i]->setCheckable(true);
        btnTools[i]->setFixedSize(28, 28);
        grpTools->addButton(btnTools[i], i);
        tools->addWidget(btnTools[i]);
    }
    btnTools[tPointer]->setChecked(true);
    tools->addStretch();
    cmdView = new QPushButton(QStringLiteral("View"), this);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    tools->addWidget(cmdView);
    layout->addLayout(tools);
    cboObject = new QComboBox(this);
    cboObject->setObjectName(QStringLiteral("cboObject"));
    layout->addWidget(cboObject);
    // Column 2 is hidden and holds the property number as text, which the other methods read back
    // to learn what a row stands for. ListProperties adds no rows, so a kind with more than 20
    // properties would need a larger count here.
    grdProps = new QTableWidget(20, 3, this);
    grdProps->setObjectName(QStringLiteral("grdProps"));
    grdProps->horizontalHeader()->hide();
    grdProps->verticalHeader()->hide();
    grdProps->setColumnWidth(1, 150);
    grdProps->setColumnHidden(2, true);
    grdProps->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdProps->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grdProps, 1);
    // A child of the viewport, so that SelectRow can position it with the cell coordinates of
    // visualItemRect.
    cmdDots = new QPushButton(QStringLiteral("..."), grdProps->viewport());
    cmdDots->setObjectName(QStringLiteral("cmdDots"));
    cmdDots->hide();
    lstAlign = new QListWidget(this);
    lstAlign->setObjectName(QStringLiteral("lstAlign"));
    lstAlign->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Centre")});
    lstAlign->setMaximumHeight(60);
    lstAlign->hide();
    layout->addWidget(lstAlign);

    connect(grpTools, &QButtonGroup::idClicked, this, [this](int id) { SetTool(id); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdViewClick(); });
    connect(cboObject, &QComboBox::currentIndexChanged, this, [this] { ListProperties(); });
    // The old row is committed before SelectRow overwrites m_row and m_rowValue. Moving between
    // columns of one row commits nothing, and neither does leaving a row that SelectRow turned
    // down.
    connect(grdProps, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (previous != row && previous == m_row)
            LeaveGrid();
        SelectRow(row);
    });
    connect(cmdDots, &QPushButton::clicked, this, [this] { cmdDotsClick(); });
    grdProps->installEventFilter(this);

    if (m_screen) {
        // A press goes first to the widget under the pointer, so the details page needs the filter
        // as well as the screen. A screen without a tbsEdit page leaves m_details null, and new
        // controls then go on the screen itself.
        m_details = m_screen->findChild<QWidget *>(QStringLiteral("tbsEdit"));
        m_screen->installEventFilter(this);
        if (m_details)
            m_details->installEventFilter(this);
    }
    QStringList sorted = m_objects;
    sorted.sort(Qt::CaseInsensitive);
    cboObject->addItems(sorted);
    if (cboObject->count() > 0)
        cboObject->setCurrentIndex(0);
    // Filling the box already lists the first object through the signal connected above; this call
    // also covers an empty list.
    ListProperties();
}

TfrmDevPropWindow::~TfrmDevPropWindow()
{
    if (m_screen)
        m_screen->removeEventFilter(this);
    if (m_details)
        m_details->removeEventFilter(this);
}

QString TfrmDevPropWindow::ScreenKey() const
{
    return screendesign::ScreenKey(m_formName, m_caption);
}

int TfrmDevPropWindow::CurrentTool() const
{
    return grpTools->checkedId();
}

void TfrmDevPropWindow::SetTool(int tool)
{
    // A number out of range keeps the present tool. The exclusive group releases the previous
    // button.
    if (tool >= 0 && tool < 8)
        btnTools[tool]->setChecked(true);
}

QWidget *TfrmDevPropWindow::currentWidget() const
{
    if (!m_screen || m_object.isEmpty())
        return nullptr;
    // Looked up at each call rather than kept, so a widget that is gone gives null. It also means
    // m_object must follow every change of name.
    return m_screen->findChild<QWidget *>(m_object);
}

void TfrmDevPropWindow::ListProperties()
{
    cmdDots->hide();
    lstAlign->hide();
    const QString entry = cboObject->currentText();
    m_object = EntryName(entry);
    m_kind = EntryKind(entry);
    m_kindNumber = KindNumber(m_kind, m_kindNumber);
    // With no current row LeaveGrid returns at once, so text typed for the previous object cannot
    // be applied to the new one.
    m_row = -1;
    // Keeps the refill and the reset of the current cell from reaching LeaveGrid and SelectRow.
    const QSignalBlocker block(grdProps);
    grdProps->clearContents();
    int row = 0;
    if (!entry.isEmpty()) {
        for (const int property : PropertiesOf(m_kindNumber)) {
            auto *name = new QTableWidgetItem(ListedName(property));
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grdProps->setItem(row, 0, name);
            grdProps->setItem(row, 1, new QTableWidgetItem(valueShown(property)));
            grdProps->setItem(row, 2, new QTableWidgetItem(QString::number(property)));
            ++row;
        }
    }
    // With no current cell, a click on any row, the first included, counts as a change and reaches
    // SelectRow.
    grdProps->setCurrentCell(-1, -1);
}

// Works in two stages: the first switch answers what needs no widget, the second reads the live
// widget. A property that does not fit the widget's type shows as empty text.
QString TfrmDevPropWindow::valueShown(int property) const
{
    switch (property) {
    case pColour:
        return QStringLiteral("(Colour)");
    case pFont:
        return QStringLiteral("(Font)");
    case pPages:
        return QStringLiteral("(TStrings)");
    case pObjectName:
        return m_object;
    case pObjectType:
        return m_kind;
    case pTabsPerRow:
        return {};
    default:
        break;
    }
    QWidget *w = currentWidget();
    if (!w)
        return {};
    auto *control = dynamic_cast<DBControl *>(w);
    auto *popup = qobject_cast<TKOPopUpList *>(w);
    switch (property) {
    case pAlignment:
        return qobject_cast<QLabel *>(w) ? KESTRUM_UNITY_ID::alignmentText(qobject_cast<QLabel *>(w)->alignment()) : QString();
    case pCaption:
        return qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text() : QString();
    case pDataField:
        return control ? control->dataField() : QString();
    case pDataSource:
        return control && control->dataSource() ? control->dataSource()->objectName() : QString();
    case pEnabled:
        return KESTRUM_UNITY_ID::boolText(w->isEnabled());
    case pFieldNo:
        return popup ? popup->FieldNo : QString();
    case pHeight:
        return QString::number(w->height());
    case pHint:
        return w->toolTip();
    case pLeft:
        return QString::number(w->x());
    case pParent:
        return w->parentWidget() ? w->parentWidget()->objectName() : QString();
    case pReadOnly:
        return control && !qobject_cast<QRadioButton *>(w) ? KESTRUM_UNITY_ID::boolText(control->readOnly()) : QString();
    case pTable:
        return popup ? popup->Table : QString();
    case pTabOrder:
        // A dynamic property of that name, which apply() also writes; it is empty until something
        // has set it. Qt's own focus chain is not consulted.
        return w->property("TabOrder").isValid() ? w->property("TabOrder").toString() : QString();
    case pTabStop:
        return KESTRUM_UNITY_ID::boolText(w->focusPolicy() & Qt::TabFocus);
    case pTitle:
        return popup ? popup->Title : QString();
    case pTop:
        return QString::number(w->y());
    case pVisible:
        // isHidden rather than isVisible: a control on a notebook page that is not in front is not
        // visible, yet it was not hidden itself and shows "True".
        return KESTRUM_UNITY_ID::boolText(!w->isHidden());
    case pWidth:
        return QString::number(w->width());
    default:
        return {};
    }
}

void TfrmDevPropWindow::SelectRow(int row)
{
    m_row = row;
    cmdDots->hide();
    lstAlign->hide();
    QTableWidgetItem *valueItem = row >= 0 ? grdProps->item(row, 1) : nullptr;
    // Rows below the last property have no items, and a row of -1 means no selection; both leave
    // nothing to commit.
    if (!valueItem) {
        m_row = -1;
        return;
    }
    // The text before editing, against which LeaveGrid decides whether anything changed.
    m_rowValue = valueItem->text();
    const int property = grdProps->item(row, 2)->text().toInt();
    // Button properties are changed through cmdDotsClick, and the object type is for display only.
    const bool editable = !ChosenWithButton(property) && property != pObjectType;
    valueItem->setFlags(editable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable) : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    if (ChosenWithButton(property)) {
        const QRect cell = grdProps->visualItemRect(valueItem);
        const int size = grdProps->verticalHeader()->defaultSectionSize();
        // Puts a square button flush with the cell's right edge. With a row size of 30 and a right
        // edge at 179 it starts at 179 - 30 + 1 = 150 and covers 150 to 179.
        cmdDots->setGeometry(cell.right() - size + 1, cell.top(), size, size);
        cmdDots->show();
        cmdDots->raise();
    }
}

// Commits the current row if its text differs from m_rowValue. Both a change of row and the grid's
// loss of focus lead here, so it has to tolerate being called twice for one edit.
void TfrmDevPropWindow::LeaveGrid()
{
    if (m_row < 0 || !grdProps->item(m_row, 1) || !grdProps->item(m_row, 2))
        return;
    const QString value = grdProps->item(m_row, 1)->text();
    if (value == m_rowValue)
        return;
    const int property = grdProps->item(m_row, 2)->text().toInt();
    if (StoredName(property).isEmpty())
        return;
    // apply() moves m_object on when the name itself is edited: after renaming DBEdit1 to Salary
    // it holds "Salary", while the stored row still needs "DBEdit1".
    const QString oldName = m_object;
    if (!apply(property, value)) {
        DialogService::instance().messageBox(dialogs::productCaption(), QStringLiteral("Invalid value for this property"),
                                             DialogService::Information, DialogService::Ok);
        return;
    }
    // From now on this text counts as unchanged, so the next call for the same row does not store
    // it again.
    m_rowValue = value;
    // The row of a new name is stored under the name the object had.
    const QString stored = m_object;
    m_object = oldName;
    store(property, value);
    m_object = stored;
    KeepUserLabelsBeneathInputs(m_screen);
    // The other rows show what the change did (a caption widens its label).
    const QSignalBlocker block(grdProps);
    // The edited row keeps its text as typed. If " 040 " typed for a width were redrawn as "40",
    // it would differ from m_rowValue and be taken for a new edit.
    for (int r = 0; r < grdProps->rowCount(); ++r) {
        QTableWidgetItem *shown = grdProps->item(r, 1);
        if (r != m_row && shown && grdProps->item(r, 2))
            shown->setText(valueShown(grdProps->item(r, 2)->text().toInt()));
    }
}

// Returns true when the value may be stored, which does not always mean the widget changed: a new
// parent, or the data field of a check box, is accepted without touching it. False makes LeaveGrid
// report an invalid value and store nothing.
bool TfrmDevPropWindow::apply(int property, const QString &value)
{
    QWidget *w = currentWidget();
    if (!w)
        return false;
    int number = 0;
    bool whole = false;
    {
        // Parsed once for all the numeric cases. Surrounding spaces are allowed; "12.5" or an
        // empty text leaves whole false, and those cases then refuse it. Negative numbers pass.
        bool ok = false;
        number = value.trimmed().toInt(&ok);
        whole = ok;
    }
    auto *popup = qobject_cast<TKOPopUpList *>(w);
    auto *control = dynamic_cast<DBControl *>(w);
    switch (property) {
    case pCaption:
        if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setText(value);
            label->adjustSize();
            return true;
        }
        return false;
    case pDataField:
        if (qobject_cast<DBCheckBox *>(w))
            return true;
        if (!control)
            return false;
        control->setDataField(value);
        return true;
    case pDataSource: {
        // The value has to be the object name of a DataSource beneath the screen.
        auto *source = m_screen ? m_screen->findChild<DataSource *>(value) : nullptr;
        if (!source || !control)
            return false;
        if (qobject_cast<DBEdit *>(w))
            control->setDataSource(source);
        return true;
    }
    case pEnabled:
        // Only the exact text "True", as boolText writes it, switches on; any other text switches
        // off. Tab stop and visibility follow the same rule.
        w->setEnabled(value == QLatin1String("True"));
        return true;
    case pFieldNo:
        if (!popup)
            return false;
        popup->FieldNo = value;
        return true;
    case pHeight:
        if (!whole)
            return false;
        w->resize(w->width(), number);
        return true;
    case pHint:
        w->setToolTip(value);
        return true;
    case pLeft:
        if (!whole)
            return false;
        w->move(number, w->y());
        return true;
    case pObjectName: {
        // Widgets are found by name, so an empty name or one already used on the screen would make
        // this object unreachable.
        if (value.trimmed().isEmpty() || (m_screen && m_screen->findChild<QWidget *>(value)))
            return false;
        w->setObjectName(value);
        // The object box follows the new name, so that later changes find the object.
        const QString entry = Entry(value, m_kind);
        const int at = cboObject->currentIndex();
        // Searched under the old name, so this must come before m_object takes the new one.
        if (const qsizetype listed = m_objects.indexOf(Entry(m_object, m_kind)); listed >= 0)
            m_objects[listed] = entry;
        {
            // A signal from the box could start ListProperties, which would clear the grid and
            // m_row while LeaveGrid is still working with them.
            const QSignalBlocker block(cboObject);
            cboObject->setItemText(at, entry);
        }
        m_object = value;
        return true;
    }
    case pParent:
        return true;
    case pTable:
        if (!popup)
            return false;
        popup->Table = value;
        return true;
    case pTabOrder:
        if (!whole)
            return false;
        w->setProperty("TabOrder", number);
        return true;
    case pTabStop:
        // valueShown tests the Tab bit: StrongFocus contains it and ClickFocus does not, so the
        // choice reads back as it was set.
        w->setFocusPolicy(value == QLatin1String("True") ? Qt::StrongFocus : Qt::ClickFocus);
        return true;
    case pTitle:
        if (!popup)
            return false;
        popup->Title = value;
        return true;
    case pTop:
        if (!whole)
            return false;
        w->move(w->x(), number);
        return true;
    case pVisible:
        w->setVisible(value == QLatin1String("True"));
        return true;
    case pWidth:
        if (!whole)
            return false;
        w->resize(number, w->height());
        return true;
    default:
        return false;
    }
}

// Files the value under the current m_object, which LeaveGrid sets back to the old name for a
// rename. A database error is shown and goes no further; the change on the widget stays.
void TfrmDevPropWindow::store(int property, const QString &value)
{
    try {
        StoreProperty(RequireSystemDatabase(aliases::GlobalProd()), ScreenKey(), m_object, m_kind, property, value);
    } catch (const DbError &error) {
        DialogService::instance().messageBox(dialogs::productCaption(), error.message(), DialogService::Critical, DialogService::Ok);
    }
}

void TfrmDevPropWindow::cmdDotsClick()
{
    if (m_row < 0 || !grdProps->item(m_row, 2))
        return;
    const int property = grdProps->item(m_row, 2)->text().toInt();
    QWidget *w = currentWidget();
    // Also false when no widget is found, since qobject_cast of null gives null; the colour branch
    // then leaves the palette alone.
    const bool styled = qobject_cast<DBEdit *>(w) || qobject_cast<QLabel *>(w);
    if (property == pAlignment) {
        lstAlign->show();
    } else if (property == pColour) {
        // A label's background is the Window role of its palette, an edit box's is Base. Other
        // controls start the dialog from white.
        QColor colour = styled ? w->palette().color(qobject_cast<QLabel *>(w) ? QPalette::Window : QPalette::Base) : QColor(Qt::white);
        if (!ChooseColour(colour))
            return;
        if (styled) {
            QPalette palette = w->palette();
            palette.setColor(qobject_cast<QLabel *>(w) ? QPalette::Window : QPalette::Base, colour);
            w->setPalette(palette);
            // A label does not paint its background by itself, so the colour would not show
            // without this; an edit box fills its own.
            w->setAutoFillBackground(qobject_cast<QLabel *>(w) != nullptr);
        }
        // Reached for the other kinds of control too: their colour is stored although the widget
        // on the screen is not repainted.
        store(pColour, ColourValue(colour.red(), colour.green(), colour.blue()));
    } else if (property == pFont) {
        QFont font = styled ? w->font() : QApplication::font();
        if (ChooseFont(font) && styled)
            w->setFont(font);
    }
}

void TfrmDevPropWindow::cmdViewClick()
{
    TfrmDVView view(ScreenKey(), m_caption, this);
    view.showModal();
}

void TfrmDevPropWindow::selectEntry(const QString &entry)
{
    // An entry not yet listed goes into both m_objects and the box, because a rename looks it up
    // in m_objects.
    int at = cboObject->findText(entry);
    if (at < 0) {
        m_objects << entry;
        cboObject->addItem(entry);
        at = cboObject->findText(entry);
    }
    // Setting the index it already has raises no signal, so the grid is refilled directly. This
    // happens, for example, when the first entry is added to an empty box, which makes it current
    // at once.
    if (cboObject->currentIndex() == at)
        ListProperties();
    else
        cboObject->setCurrentIndex(at);
}

void TfrmDevPropWindow::place(QWidget *clicked, const QPoint &at)
{
    QWidget *page = m_details ? m_details.data() : m_screen.data();
    if (!page)
        return;
    struct Placed
    {
        const char *prefix;
        int kind;
    };
    // Indexed by tool number; the first entry only fills the pointer's place and is never used.
    static const Placed placed[] = {{"", 0},          {"DBEdit", kEdit},         {"DbMemo", kMemo},           {"DbCheckBox", kCheckBox},
                                    {"lblDev", kLabel}, {"TabbedNoteBook", kPageControl}, {"RadioButton", kRadioButton}, {"PopUpList", kPopupList}};
    const int tool = CurrentTool();
    // Also stops a tool of -1, which the button group reports when nothing is checked.
    if (tool <= tPointer || tool > tPopupList)
        return;
    // Collects the names of all objects, not only widgets, so that data sources and the like are
    // taken into account for the new name.
    QStringList used;
    for (const QObject *o : m_screen->findChildren<QObject *>())
        used << o->objectName();
    const QString name = NextName(QString::fromLatin1(placed[tool].prefix), used);
    // Created as the screen rebuilds it from the stored row, so what is seen now is what
    // the next opening shows.
    const QString kind = KindText(placed[tool].kind);
    UserScreenTarget target;
    target.form = m_screen;
    target.detailsPage = page;
    // Only screens derived from TfrmBaseHR provide a main data source; for others the target keeps
    // its default.
    if (auto *hr = qobject_cast<TfrmBaseHR *>(m_screen.data()))
        target.mainSource = hr->DBNavigator->dataSource();
    UserScreenComponent row;
    row.objectType = kind;
    row.objectName = name;
    row.top = at.y();
    row.left = at.x();
    CreateUserScreenComponents(target, {row});
    if (auto *label = page->findChild<QLabel *>(name)) {
        label->setText(name); // a new label shows its name until it gets a caption
        label->adjustSize();
    }
    Q_UNUSED(clicked)
    SetTool(tPointer);
    // The tool is back on the pointer, so each choice of a tool places one control. The new
    // control becomes the current object, and a Ctrl+click can move it straight away.
    selectEntry(Entry(name, kind));
    try {
        // Runs after the control exists, so a database error leaves it on the screen for now but
        // without a stored row.
        StoreControl(RequireSystemDatabase(aliases::GlobalProd()), ScreenKey(), name, kind, at.x(), at.y());
    } catch (const DbError &error) {
        DialogService::instance().messageBox(dialogs::productCaption(), error.message(), DialogService::Critical, DialogService::Ok);
    }
}

void TfrmDevPropWindow::ScreenMouseDown(QWidget *clicked, const QPoint &at, Qt::KeyboardModifiers modifiers)
{
    if (CurrentTool() != tPointer) {
        place(clicked, at);
        return;
    }
    if (!(modifiers & Qt::ControlModifier))
        return;
    // The current object moves: its top-left corner goes to the click, within its parent.
    QWidget *w = currentWidget();
    if (!w || !w->parentWidget())
        return;
    // Converted by way of the screen, since the click and the object may have different parents. A
    // click at (30, 40) on a page at (10, 50) is (40, 90) on the screen, and (20, 60) inside a
    // parent at (20, 30).
    const QPoint target = clicked->mapTo(m_screen, at);
    const QPoint local = w->parentWidget()->mapFrom(m_screen, target);
    w->move(local);
    KeepUserLabelsBeneathInputs(m_screen);
    // Stored from the widget's actual position, in the coordinates of its parent; ListProperties
    // then shows the new figures.
    store(pTop, QString::number(w->y()));
    store(pLeft, QString::number(w->x()));
    ListProperties();
}

void TfrmDevPropWindow::SelectActiveControl()
{
    // The screen's own focusWidget still names its last focused child while this window is the
    // active one, which the application-wide focus would not.
    QWidget *active = m_screen ? m_screen->focusWidget() : nullptr;
    if (!active || active->objectName().isEmpty())
        return;
    // Anything other than a data edit, memo or check box is entered as the plain control kind.
    QString kind = KindText(kControl);
    if (qobject_cast<DBEdit *>(active))
        kind = KindText(kEdit);
    else if (qobject_cast<DBMemo *>(active))
        kind = KindText(kMemo);
    else if (qobject_cast<DBCheckBox *>(active))
        kind = KindText(kCheckBox);
    selectEntry(Entry(active->objectName(), kind));
}

bool TfrmDevPropWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_screen || watched == m_details) && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Worked out before ScreenMouseDown, because placing a control puts the tool back on the
        // pointer. Asked afterwards, the press would look unhandled and go on to the screen as
        // well.
        const bool handled = CurrentTool() != tPointer || (mouse->modifiers() & Qt::ControlModifier);
        ScreenMouseDown(static_cast<QWidget *>(watched), mouse->position().toPoint(), mouse->modifiers());
        return handled;
    }
    // Commits the edit when the focus leaves the grid without a change of row; the event itself is
    // still passed on.
    if (watched == grdProps && event->type() == QEvent::FocusOut)
        LeaveGrid();
    return QWidget::eventFilter(watched, event);
}

bool TfrmDevPropWindow::event(QEvent *event)
{
    // Holding Shift while switching to this window picks the control last focused on the screen.
    if (event->type() == QEvent::WindowActivate && (QApplication::keyboardModifiers() & Qt::ShiftModifier))
        SelectActiveControl();
    return QWidget::event(event);
}
