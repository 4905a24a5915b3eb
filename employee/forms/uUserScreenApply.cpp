/*
 * Adds controls described by stored rows to an employee screen and sets properties from further
 * rows. CreateUserScreenComponents makes one control per usable row; ApplyUserScreenProperties
 * finds its targets by object name, so it has to run after the creation of the controls it names.
 * The helpers throw RowSkipped for a row that does not fit, and the two loops catch it, so one bad
 * row does not stop the rest. Both functions end by putting the added labels beneath the inputs
 * they overlap.
 */
#include "forms/uUserScreenApply.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBControl.h"
#include "DBDateEdit.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "UnityId.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/fBaseBlk.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

// Thrown to give up one row. It carries nothing and is no std::exception, so a new caller of the
// helpers must catch it by name.
struct RowSkipped
{
};

QWidget *windowedControl(QWidget *form, const QString &name)
{
    // findChild searches descendants only, so the form itself has to be compared separately.
    if (form->objectName() == name)
        return form;
    if (auto *w = form->findChild<QWidget *>(name))
        return w;
    throw RowSkipped{};
}

// A caption placed by the designer reads whole when the screen's font grows (the screen
// scaled for a larger display): the label grows to its text, never below the width it had.
class GrowWithFont : public QObject
{
public:
    using QObject::QObject;

protected:
    // Watches a label for a change of font; other events and other objects go on to their normal
    // handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (event->type() != QEvent::FontChange || !label)
            return false;
        // The label takes the change first (its size hint follows the new font), then grows.
        static_cast<QObject *>(label)->event(event);
        const QSize hint = label->sizeHint();
        // A label 80 wide whose text now needs 95 becomes 95; one 120 wide stays at 120.
        label->resize(std::max(label->width(), hint.width()), std::max(label->height(), hint.height()));
        // The label has handled the event above; letting it through would deliver it a second
        // time.
        return true;
    }
};

// Makes the control in the branch for its type, then names, sizes, places and shows it in the
// common part at the end. A tab sheet returns early, because its page control lays it out.
QWidget *createControl(const UserScreenTarget &target, const UserScreenComponent &row)
{
    // Upper case on both sides makes the comparison of types ignore the spelling in the row.
    const QString type = row.objectType.toUpper();
    // A name already used on the screen would make later rows ambiguous.
    if (row.objectName.isEmpty() || target.form->findChild<QObject *>(row.objectName))
        throw RowSkipped{};
    // A tab sheet is exempt because its left and top are not used.
    if (type != QLatin1String("TTABSHEET") && !row.wholePlace)
        throw RowSkipped{};
    // An empty parent means the details page. A named parent may be a control made by an earlier
    // row, so a container has to come before what it contains.
    QWidget *parent = row.parent.isEmpty() ? target.detailsPage : windowedControl(target.form, row.parent);
    QWidget *control = nullptr;
    QSize size;
    if (type == QLatin1String("TDBEDIT")) {
        auto *edit = new TExitNotifyDBEdit(parent);
        edit->clear();
        edit->setDataSource(target.mainSource);
        control = edit;
    } else if (type == QLatin1String("TDBCOMBOBOX")) {
        auto *combo = new DBComboBox(parent);
        combo->clearEditText();
        combo->setDataSource(target.mainSource);
        // Read back when items are added (property 28), which then puts them in alphabetical
        // order.
        combo->setProperty("sorted", true);
        control = combo;
    } else if (type == QLatin1String("TWWDBDATETIMEPICKER")) {
        auto *date = new DBDateEdit(parent);
        date->setDataSource(target.mainSource);
        control = date;
    } else if (type == QLatin1String("TDBMEMO")) {
        auto *memo = new DBMemo(parent);
        memo->setDataSource(target.mainSource);
        control = memo;
    } else if (type == QLatin1String("TDBCHECKBOX")) {
        auto *check = new DBCheckBox(parent);
        check->setDataSource(target.mainSource);
        control = check;
    } else if (type == QLatin1String("TLABEL")) {
        auto *label = new QLabel(parent);
        label->setAutoFillBackground(false);
        // The filter is a child of the label and is deleted with it.
        label->installEventFilter(new GrowWithFont(label));
        control = label;
    } else if (type == QLatin1String("TPAGECONTROL")) {
        control = new QTabWidget(parent);
        // Without pages its size hint is a few pixels: it starts as a frame the user can see.
        size = QSize(289, 193);
    } else if (type == QLatin1String("TRADIOBUTTON")) {
        control = new QRadioButton(parent);
    } else if (type == QLatin1String("TKOPOPUPLIST")) {
        auto *pick = new TKOPopUpList(parent);
        TfrmBaseBlank::SetTag(pick, 12);
        pick->IniFile = QStringLiteral("Reraru.Ini");
        control = pick;
    } else if (type == QLatin1String("TTABSHEET")) {
        // Without a named parent the sheet goes to the screen's own page control. The lookup comes
        // before the sheet is made, so a skipped row leaves no widget behind.
        QTabWidget *pages = row.parent.isEmpty() ? target.pages : qobject_cast<QTabWidget *>(windowedControl(target.form, row.parent));
        if (!pages)
            throw RowSkipped{};
        // Made without a parent because addTab takes ownership of it.
        auto *sheet = new QWidget;
        sheet->setObjectName(row.objectName);
        // The object name serves as the tab's text until a caption row (property 1) replaces it.
        pages->addTab(sheet, row.objectName);
        return sheet;
    } else {
        throw RowSkipped{};
    }
    control->setObjectName(row.objectName);
    // A default QSize is invalid, so the size hint applies unless the branch set a size, as the
    // one for the page control does.
    control->resize(size.isValid() ? size : control->sizeHint());
    control->move(row.left, row.top);
    // A child added to a parent that is already visible stays hidden until it is shown.
    control->show();
    // The mark lets KeepUserLabelsBeneathInputs tell these labels from the screen's own, which it
    // leaves alone.
    if (qobject_cast<QLabel *>(control))
        control->setProperty(UserLabelProperty, true);
    return control;
}

// Finds any kind of object, such as an action or a data source, where windowedControl finds
// widgets only; the form itself is not found here.
QObject *component(QWidget *form, const QString &name)
{
    if (QObject *found = form->findChild<QObject *>(name))
        return found;
    throw RowSkipped{};
}

// Turns an object of the wrong class into a skipped row, so the result is never null and callers
// use it directly.
template <class T>
T *as(QObject *object)
{
    if (auto *typed = qobject_cast<T *>(object))
        return typed;
    throw RowSkipped{};
}

// The same for a type such as DBControl, by dynamic_cast, which needs no Qt meta-object for the
// type asked for.
template <class T>
T *asControl(QObject *object)
{
    if (auto *typed = dynamic_cast<T *>(object))
        return typed;
    throw RowSkipped{};
}

// A caption is readable whole: the control grows to its text (never shrinks below a width
// the designer gave).
template <class T>
void growToText(T *control, const QString &text)
{
    // The text goes in first because the size hint is measured from it.
    control->setText(text);
    const QSize hint = control->sizeHint();
    control->resize(std::max(control->width(), hint.width()), std::max(control->height(), hint.height()));
}

// The exact spelling is needed: "true", "1" or an empty value reads as false.
bool isTrue(const QString &value)
{
    return value == QLatin1String("True");
}

// The comparison respects case, so the type has to arrive in upper case.
bool isDataControlType(const QString &type)
{
    static const QStringList types{QStringLiteral("TDBEDIT"), QStringLiteral("TDBCHECKBOX"), QStringLiteral("TDBMEMO"),
                                   QStringLiteral("TDBCOMBOBOX"), QStringLiteral("TWWDBDATETIMEPICKER")};
    return types.contains(type);
}

// A tab sheet's page control and index.
QTabWidget *pagesOf(QWidget *sheet, int &index)
{
    // A page's direct parent is a container inside the tab widget, so the search climbs. The index
    // test passes over tab widgets that hold the widget only somewhere within a page.
    for (QWidget *p = sheet->parentWidget(); p; p = p->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
            index = tabs->indexOf(sheet);
            if (index >= 0)
                return tabs;
        }
    }
    throw RowSkipped{};
}

// The date picker's display format: the designer's "dd/mm/yyyy" spelling becomes Qt's.
QString qtDateFormat(const QString &format)
{
    // Qt reads a small m as minutes and a capital M as months. Every m is changed, so the format
    // is taken to hold a date without a time.
    QString out = format;
    out.replace(QLatin1Char('m'), QLatin1Char('M'));
    return out;
}

// Applies one row, chosen by its property index. Lookups and number readings that can fail come
// before the change in each case, so a row skipped by them leaves its control as it was. Tab
// positions are only gathered here; the caller sets the order at the end.
void applyProperty(const UserScreenTarget &target, const UserScreenProperty &row, QHash<QWidget *, int> &tabOrders)
{
    const QString &v = row.value;
    const QString &type = row.objectType;
    // Such a row names a QAction, not a widget, so caption, enabled and visible take a separate
    // path for it.
    const bool menuEntry = type == QLatin1String("TUSERSCREEN");
    switch (row.propIndex) {
    case 1: {
        QObject *c = component(target.form, row.objectName);
        if (menuEntry) {
            as<QAction>(c)->setText(v);
        } else if (type == QLatin1String("TTABSHEET")) {
            int index = -1;
            QTabWidget *tabs = pagesOf(as<QWidget>(c), index);
            tabs->setTabText(index, v);
        } else if (type == QLatin1String("TDBCHECKBOX")) {
            growToText(as<QCheckBox>(c), v);
        } else {
            // Any other type has to be a label here, or the row is skipped.
            growToText(as<QLabel>(c), v);
        }
        break;
    }
    case 2: {
        // Other types ignore a colour row without counting it as an error.
        if (type != QLatin1String("TDBEDIT") && type != QLatin1String("TWWDBDATETIMEPICKER"))
            break;
        auto *w = as<QWidget>(component(target.form, row.objectName));
        const std::optional<QColor> colour = UserScreenColour(v);
        if (!colour)
            throw RowSkipped{};
        QPalette palette = w->palette();
        // Base is the palette role that input fields paint their background with.
        palette.setColor(QPalette::Base, *colour);
        w->setPalette(palette);
        break;
    }
    case 3:
        if (isDataControlType(type))
            asControl<DBControl>(component(target.form, row.objectName))->setDataField(v);
        break;
    case 4:
        if (isDataControlType(type)) {
            DBControl *control = asControl<DBControl>(component(target.form, row.objectName));
            // The value is the object name of a data source beneath the form; an unknown name
            // skips the row and the control keeps its present source.
            control->setDataSource(as<DataSource>(component(target.form, v)));
        }
        break;
    case 5:
        if (menuEntry)
            as<QAction>(component(target.form, row.objectName))->setEnabled(isTrue(v));
        else
            as<QWidget>(component(target.form, row.objectName))->setEnabled(isTrue(v));
        break;
    case 6:
        as<TKOPopUpList>(component(target.form, row.objectName))->FieldNo = v;
        break;
    // Height here, left in 10, top in 21 and width in 23: each row changes one number and keeps
    // its partner, so these four may come in any order.
    case 8: {
        auto *w = as<QWidget>(component(target.form, row.objectName));
        w->resize(w->width(), UserScreenInteger(v));
        break;
    }
    case 9:
        as<QWidget>(component(target.form, row.objectName))->setToolTip(v);
        break;
    case 10: {
        auto *w = as<QWidget>(component(target.form, row.objectName));
        w->move(UserScreenInteger(v), w->y());
        break;
    }
    case 11: {
        QObject *c = component(target.form, row.objectName);
        // The search also finds the control itself, so a rename to its present name is skipped
        // too.
        if (v.trimmed().isEmpty() || target.form->findChild<QObject *>(v))
            throw RowSkipped{}; // two controls of one name: later rows could not tell them apart
        c->setObjectName(v);
        break;
    }
    case 14: {
        auto *w = as<QWidget>(component(target.form, row.objectName));
        QWidget *parent = windowedControl(target.form, v);
        // Putting a control into itself or into one of its own descendants would close a loop in
        // the widget tree.
        if (parent == w || w->isAncestorOf(parent))
            throw RowSkipped{};
        // setParent moves the widget to the corner of the new parent and hides it, hence the saved
        // position and the show. The numbers are kept as they are: 40, 20 on the page becomes 40,
        // 20 inside the new parent.
        const QPoint at = w->pos();
        w->setParent(parent);
        w->move(at);
        w->show();
        break;
    }
    case 16:
        as<TKOPopUpList>(component(target.form, row.objectName))->Table = v;
        break;
    case 17:
        // A second row for the same control replaces its earlier position.
        tabOrders.insert(as<QWidget>(component(target.form, row.objectName)), UserScreenInteger(v));
        break;
    case 19:
        // ClickFocus takes the control out of the Tab sequence but still lets a click enter it.
        as<QWidget>(component(target.form, row.objectName))->setFocusPolicy(isTrue(v) ? Qt::StrongFocus : Qt::ClickFocus);
        break;
    case 20:
        as<TKOPopUpList>(component(target.form, row.objectName))->Title = v;
        break;
    case 21: {
        auto *w = as<QWidget>(component(target.form, row.objectName));
        w->move(w->x(), UserScreenInteger(v));
        break;
    }
    case 22:
        if (menuEntry)
            as<QAction>(component(target.form, row.objectName))->setVisible(isTrue(v));
        else
            as<QWidget>(component(target.form, row.objectName))->setVisible(isTrue(v));
        break;
    case 23: {
        auto *w = as<QWidget>(component(target.form, row.objectName));
        w->resize(UserScreenInteger(v), w->height());
        break;
    }
    // The row's value is not used here: the target's callback does the attaching, and a target
    // without one leaves the edit unchanged.
    case FormulaPropertyIndex: {
        auto *edit = as<TExitNotifyDBEdit>(component(target.form, row.objectName));
        if (target.attachFormula)
            target.attachFormula(edit);
        break;
    }
    case 25:
        TfrmBaseBlank::SetTag(component(target.form, row.objectName), UserScreenInteger(v));
        break;
    case 26: {
        int index = -1;
        QTabWidget *tabs = pagesOf(as<QWidget>(component(target.form, row.objectName)), index);
        // With 4 pages a value of 9 becomes index 3. pagesOf has found the sheet among the pages,
        // so there is at least one and the upper bound is never below 0.
        const int to = std::clamp(UserScreenInteger(v), 0, tabs->count() - 1);
        // Moving the tab in the bar takes its page along.
        tabs->tabBar()->moveTab(index, to);
        break;
    }
    case 27:
        as<QDateTimeEdit>(component(target.form, row.objectName))->setDisplayFormat(qtDateFormat(v));
        break;
    case 28: {
        auto *combo = as<QComboBox>(component(target.form, row.objectName));
        // Finds the first item that sorts after the new one, ignoring case: with Admin and Sales
        // present, Clerk passes Admin, stops at Sales and goes in at index 1. An equal item is
        // passed, so duplicates are kept in order of arrival.
        if (combo->property("sorted").toBool()) {
            int at = 0;
            while (at < combo->count() && QString::compare(combo->itemText(at), v, Qt::CaseInsensitive) <= 0)
                ++at;
            combo->insertItem(at, v);
        } else {
            combo->addItem(v);
        }
        break;
    }
    case 29: {
        auto *combo = as<QComboBox>(component(target.form, row.objectName));
        const QString style = v.toUpper();
        // Any other style leaves the combo box as it is.
        if (style == QLatin1String("CSDROPDOWNLIST"))
            combo->setEditable(false);
        else if (style == QLatin1String("CSDROPDOWN"))
            combo->setEditable(true);
        break;
    }
    default:
        break; // properties the overlay does not set
    }
}

} } // namespace KESTRUM_UNITY_ID

void CreateUserScreenComponents(const UserScreenTarget &target, const QList<UserScreenComponent> &rows)
{
    // The details page is the parent of rows that name none, so without it nothing is created.
    if (!target.form || !target.detailsPage)
        return;
    for (const UserScreenComponent &row : rows) {
        try {
            KESTRUM_UNITY_ID::createControl(target, row);
        } catch (const KESTRUM_UNITY_ID::RowSkipped &) {
            // A row the screen cannot place is passed over.
        }
    }
    // Left until the rows are done, so that a label is also compared with inputs created after it.
    KeepUserLabelsBeneathInputs(target.form);
}

void KeepUserLabelsBeneathInputs(QWidget *form)
{
    if (!form)
        return;
    // The DBControl test covers data-bound controls whatever widget they are built on; the rest
    // are recognised by their Qt class.
    const auto isInput = [](const QWidget *w) {
        return dynamic_cast<const DBControl *>(w) || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
               || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w)
               || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractButton *>(w);
    };
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (!label->property(UserLabelProperty).toBool() || !label->parentWidget())
            continue;
        // The lowest input control the caption runs into: the label goes just beneath it,
        // and so beneath every input it touches, as the page's pictures stay beneath it.
        for (QObject *sibling : label->parentWidget()->children()) {
            // children() lists the siblings from the lowest to the topmost, so the first match is
            // the lowest input touched.
            auto *w = qobject_cast<QWidget *>(sibling);
            if (w && w != label && !w->isWindow() && isInput(w) && w->geometry().intersects(label->geometry())) {
                // stackUnder reorders the very list being walked, so the loop has to end right
                // after it.
                label->stackUnder(w);
                break;
            }
        }
    }
}

void ApplyUserScreenProperties(const UserScreenTarget &target, const QList<UserScreenProperty> &rows)
{
    if (!target.form)
        return;
    // Filled by the property 17 rows and used once the other properties, including changes of
    // parent, are in place.
    QHash<QWidget *, int> tabOrders;
    const auto apply = [&](const UserScreenProperty &row) {
        try {
            KESTRUM_UNITY_ID::applyProperty(target, row, tabOrders);
        } catch (const KESTRUM_UNITY_ID::RowSkipped &) {
            // A missing control or a wrong type: the row is passed over.
        } catch (const UserScreenValueError &) {
            // An unreadable number: the row is passed over.
        }
    };
    // The designer stores the changes made after a rename under the new name, which may sort
    // before the renaming row: such rows are applied once the renames are done. A row that
    // still names a control by the name it had before its rename finds nothing and is passed over.
    QList<UserScreenProperty> waiting;
    for (const UserScreenProperty &row : rows) {
        // Tested afresh for each row, so a rename takes effect for the rows after it. Example: a
        // width row for edtB waits, the next row renames edtA to edtB, and the second loop then
        // sets the width.
        if (row.objectName.isEmpty() || target.form->findChild<QObject *>(row.objectName))
            apply(row);
        else
            waiting << row;
    }
    // One pass in the original order; a waiting row that is itself a rename still helps the rows
    // behind it.
    for (const UserScreenProperty &row : std::as_const(waiting)) {
        if (target.form->findChild<QObject *>(row.objectName))
            apply(row);
    }
    // Tab order within each parent, by the positions given.
    QMap<QWidget *, QList<QPair<int, QWidget *>>> byParent;
    // Grouped by the parent a control has now, after the property 14 rows have moved it.
    for (auto it = tabOrders.cbegin(); it != tabOrders.cend(); ++it)
        byParent[it.key()->parentWidget()].append({it.value(), it.key()});
    for (auto &list : byParent) {
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        // Positions need not be consecutive: 5, 2 and 9 are sorted to 2, 5, 9 and linked as 2 to
        // 5, then 5 to 9. The pairs go from first to last because each call places the second
        // control directly after the first.
        for (int i = 1; i < list.size(); ++i)
            QWidget::setTabOrder(list.at(i - 1).second, list.at(i).second);
    }
    // The rows may have moved or resized labels and inputs, so the overlaps are worked out again.
    KeepUserLabelsBeneathInputs(target.form);
}

// Reads a colour name or a number; no value means it could not be read, and applyProperty then
// skips the row. The table writes red first, while numbers hold red last, so an entry cannot be
// copied from one form to the other.
std::optional<QColor> UserScreenColour(const QString &value)
{
    static const QMap<QString, QRgb> names{
        {QStringLiteral("CLBLACK"), 0x000000},   {QStringLiteral("CLMAROON"), 0x800000}, {QStringLiteral("CLGREEN"), 0x008000},
        {QStringLiteral("CLOLIVE"), 0x808000},   {QStringLiteral("CLNAVY"), 0x000080},   {QStringLiteral("CLPURPLE"), 0x800080},
        {QStringLiteral("CLTEAL"), 0x008080},    {QStringLiteral("CLGRAY"), 0x808080},   {QStringLiteral("CLSILVER"), 0xC0C0C0},
        {QStringLiteral("CLRED"), 0xFF0000},     {QStringLiteral("CLLIME"), 0x00FF00},   {QStringLiteral("CLYELLOW"), 0xFFFF00},
        {QStringLiteral("CLBLUE"), 0x0000FF},    {QStringLiteral("CLFUCHSIA"), 0xFF00FF}, {QStringLiteral("CLAQUA"), 0x00FFFF},
        {QStringLiteral("CLWHITE"), 0xFFFFFF},   {QStringLiteral("CLMONEYGREEN"), 0xC0DCC0}, {QStringLiteral("CLSKYBLUE"), 0xA6CAF0},
        {QStringLiteral("CLCREAM"), 0xFFFBF0},   {QStringLiteral("CLMEDGRAY"), 0xA0A0A4}, {QStringLiteral("CLWINDOW"), 0xFFFFFF},
        {QStringLiteral("CLBTNFACE"), 0xF0F0F0}, {QStringLiteral("CLINFOBK"), 0xFFFFE1}, {QStringLiteral("CLWINDOWTEXT"), 0x000000}};
    const QString text = value.trimmed();
    const auto named = names.constFind(text.toUpper());
    if (named != names.constEnd())
        return QColor(*named);
    bool ok = false;
    qint64 number = 0;
    // A leading $ or 0x marks hexadecimal, anything else is read as decimal: $0000FF, 0x0000FF and
    // 255 all give pure red, and $FF0000 gives pure blue.
    if (text.startsWith(QLatin1Char('$')))
        number = text.mid(1).toLongLong(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = text.mid(2).toLongLong(&ok, 16);
    else
        number = text.toLongLong(&ok);
    // Read as 64 bits, so a value with a fourth byte, such as $FF000005, is refused here rather
    // than cut down to a wrong colour.
    if (!ok || number < 0 || number > 0xFFFFFF)
        return std::nullopt;
    // Stored with red in the low byte and blue in the high byte.
    return QColor(static_cast<int>(number & 0xFF), static_cast<int>((number >> 8) & 0xFF), static_cast<int>((number >> 16) & 0xFF));
}

// The first class that matches decides. A widget that fits none, such as a plain QWidget, is
// reported as TControl, which createControl does not accept as a type.
QString UserScreenKindOf(const QWidget *w)
{
    if (qobject_cast<const DBEdit *>(w))
        return QStringLiteral("TDbEdit");
    if (qobject_cast<const DBMemo *>(w))
        return QStringLiteral("TDbMemo");
    if (qobject_cast<const DBCheckBox *>(w))
        return QStringLiteral("TDbCheckBox");
    if (qobject_cast<const QLabel *>(w))
        return QStringLiteral("TLabel");
    if (qobject_cast<const TKOPopUpList *>(w))
        return QStringLiteral("TKOPopupList");
    if (qobject_cast<const QTabWidget *>(w))
        return QStringLiteral("TpageControl");
    if (qobject_cast<const QRadioButton *>(w))
        return QStringLiteral("TRadioButton");
    return QStringLiteral("TControl");
}

// Covers widgets at every depth but not the form itself; a null form gives an empty list.
QStringList UserScreenComponentList(QWidget *form)
{
    QStringList list;
    if (!form)
        return list;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // Unnamed widgets are left out, as property rows find controls by name. An entry reads
        // like "edtNotes: TDbMemo".
        if (!w->objectName().isEmpty())
            list << w->objectName() + QStringLiteral(": ") + UserScreenKindOf(w);
    }
    return list;
}
