/*
 * Turns stored component and property rows into live widgets on a screen. BuildUserControls first
 * creates the controls, then hands the property rows in turn to applyProperty, which finds its
 * target by object name. Names therefore tie the two passes together, and a row that renames a
 * control changes what later rows can find. Calculation rows are collected in a Calculations
 * object owned by the screen, which runs them when a watched edit loses the focus.
 */
#include "UnityId.h"
#include "uUserControls.h"

#include "uUserScreen.h"

#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/uSharedForms.h"

#include "Aliases.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBControl.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "uConnections.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>

using namespace userscreen;

namespace { namespace KESTRUM_UNITY_ID {

// Runs the screen's calculations when an edit that has one loses the focus.
class Calculations : public QObject
{
public:
    Calculations(QWidget *screen, DataSource *source)
        : QObject(screen)
        , m_screen(screen)
        , m_source(source)
    {
        setObjectName(QStringLiteral("UserCalculations"));
    }
    QList<PropertyRow> rows;

    // Edits are remembered so that one with several calculation rows is registered once.
    void watch(QWidget *edit)
    {
        if (!m_watched.contains(edit)) {
            m_watched << edit;
            edit->installEventFilter(this);
        }
    }

    // Works through the stored rows in order while the data set is being edited or inserted; in
    // another state it leaves the screen alone. For these rows `value` holds the formula and
    // `objectType` the name of the edit that takes the result. Results go back into the data set,
    // so a formula further down can use the field an earlier one has just set.
    void run()
    {
        Query *q = m_source ? m_source->dataSet() : nullptr;
        if (!q || (q->state() != dsEdit && q->state() != dsInsert))
            return;
        for (const PropertyRow &row : std::as_const(rows)) {
            double result = 0;
            // Names in the formula are looked up as fields of the current record in any letter
            // case; returning false reports an unknown name to the evaluator.
            const bool ok = EvaluateFormula(row.value,
                                            [q](const QString &name, QString &value) {
                                                if (!q->fieldNames().contains(name, Qt::CaseInsensitive))
                                                    return false;
                                                value = q->fieldByName(name).asString();
                                                return true;
                                            },
                                            result);
            auto *target = m_screen ? m_screen->findChild<DBEdit *>(row.objectType) : nullptr;
            if (!ok || !target)
                return; // ends this and the remaining calculations, without a message
            const QString text = QString::number(result, 'f', 2);
            // An edit bound to a field of this data set has the field set as well; an unbound one
            // just shows the text.
            if (!target->dataField().isEmpty() && q->fieldNames().contains(target->dataField(), Qt::CaseInsensitive))
                q->fieldByName(target->dataField()).setAsString(text);
            target->setText(text);
        }
    }

protected:
    // Losing the focus of one edit runs the whole list, not just that edit's rows. The event is
    // passed on, so the edit still does its own focus handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            run();
        return QObject::eventFilter(watched, event);
    }

private:
    // Guarded pointers turn null when the screen or source is deleted, which run() checks before
    // using them.
    QPointer<QWidget> m_screen;
    QPointer<DataSource> m_source;
    QList<QObject *> m_watched;
};

// Creates a bare control owned by `parent`, or returns null for a kind without a case here. Data
// controls are reached through a second pointer of type DBControl so that the source is set in one
// place after the switch.
QWidget *createControl(ControlKind kind, QWidget *parent, const QString &name, DataSource *source)
{
    QWidget *w = nullptr;
    DBControl *data = nullptr;
    switch (kind) {
    case ControlKind::Edit: {
        auto *edit = new TExitNotifyDBEdit(parent);
        data = edit;
        w = edit;
        break;
    }
    case ControlKind::ComboBox: {
        auto *combo = new DBComboBox(parent);
        data = combo;
        w = combo;
        break;
    }
    case ControlKind::DateTimePicker: {
        auto *date = new DBDateEdit(parent);
        data = date;
        w = date;
        break;
    }
    case ControlKind::Memo: {
        auto *memo = new DBMemo(parent);
        data = memo;
        w = memo;
        break;
    }
    case ControlKind::CheckBox: {
        auto *check = new DBCheckBox(parent);
        data = check;
        w = check;
        break;
    }
    case ControlKind::Label: {
        auto *label = new QLabel(parent);
        label->setAttribute(Qt::WA_TranslucentBackground);
        w = label;
        break;
    }
    case ControlKind::PageControl:
        w = new QTabWidget(parent);
        break;
    case ControlKind::RadioButton:
        w = new QRadioButton(parent);
        break;
    case ControlKind::PopupList: {
        auto *popup = new TKOPopUpList(parent);
        popup->setProperty("Tag", 12);
        popup->IniFile = QStringLiteral("Reraru.Ini");
        popup->setText(QStringLiteral("..."));
        w = popup;
        break;
    }
    default:
        return nullptr;
    }
    if (data)
        data->setDataSource(source);
    w->setObjectName(name);
    return w;
}

// Carries out one property row and returns whether it counts as applied; `row.number` selects the
// property. Flags count as true just for the exact text "True", so "TRUE" disables or hides.
bool applyProperty(QWidget *screen, const PropertyRow &row, Calculations &calculations)
{
    const QString type = row.objectType.trimmed().toUpper();
    if (type == QLatin1String("TUSERSCREEN")) {
        // A QAction is not a widget, so these rows need a search of their own, ahead of the widget
        // lookup. Numbers other than the three below change nothing yet are counted as applied.
        auto *item = screen->findChild<QAction *>(row.object);
        if (!item)
            return false;
        if (row.number == 1)
            item->setText(row.value);
        else if (row.number == 5)
            item->setEnabled(row.value == QLatin1String("True"));
        else if (row.number == 22)
            item->setVisible(row.value == QLatin1String("True"));
        return true;
    }
    QWidget *w = screen->findChild<QWidget *>(row.object);
    if (row.number == 24) {
        // The cast also yields null when no widget was found, so this test covers a missing edit
        // too.
        if (!qobject_cast<DBEdit *>(w))
            return false;
        calculations.rows << row;
        calculations.watch(w);
        return true;
    }
    if (!w)
        return false;
    auto *data = dynamic_cast<DBControl *>(w);
    int number = 0;
    const bool whole = WholeNumber(row.value, number);
    switch (row.number) {
    case 1:
        if (type == QLatin1String("TTABSHEET")) {
            // QTabWidget keeps its pages inside an internal stack, so the tab widget is the page's
            // grandparent.
            auto *pages = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
            if (!pages || pages->indexOf(w) < 0)
                return false;
            pages->setTabText(pages->indexOf(w), row.value);
        } else if (type == QLatin1String("TDBCHECKBOX")) {
            auto *check = qobject_cast<QCheckBox *>(w);
            if (!check)
                return false;
            check->setText(row.value);
        } else {
            auto *label = qobject_cast<QLabel *>(w);
            if (!label)
                return false;
            label->setText(row.value);
            label->adjustSize();
        }
        return true;
    case 2:
        if (type == QLatin1String("TDBEDIT") || type == QLatin1String("TWWDBDATETIMEPICKER")) {
            QPalette palette = w->palette();
            palette.setColor(QPalette::Base, ColourFromName(row.value));
            w->setPalette(palette);
        }
        return true;
    case 3:
        if (!data)
            return false;
        data->setDataField(row.value);
        return true;
    case 4: {
        auto *named = screen->findChild<DataSource *>(row.value);
        if (!data || !named)
            return false;
        data->setDataSource(named);
        return true;
    }
    case 5:
        w->setEnabled(row.value == QLatin1String("True"));
        return true;
    case 6:
        if (auto *popup = qobject_cast<TKOPopUpList *>(w)) {
            popup->FieldNo = row.value;
            return true;
        }
        return false;
    case 8:
        if (!whole)
            return false;
        w->resize(w->width(), number);
        return true;
    case 9:
        w->setToolTip(row.value);
        return true;
    case 10:
        if (!whole)
            return false;
        w->move(number, w->y());
        return true;
    case 11:
        // A name already in use is refused, since lookups by name could then find the wrong
        // widget.
        if (row.value.trimmed().isEmpty() || screen->findChild<QWidget *>(row.value))
            return false;
        w->setObjectName(row.value);
        return true;
    case 14: {
        QWidget *parent = screen->findChild<QWidget *>(row.value);
        // A widget cannot become its own parent or move into one of its descendants; that would
        // make the parent chain a loop.
        if (!parent || parent == w || w->isAncestorOf(parent))
            return false;
        // setParent moves the widget to (0, 0) and hides it, so the position is kept here and both
        // are restored below.
        const QPoint at = w->pos();
        w->setParent(parent);
        w->move(at);
        w->show();
        return true;
    }
    case 16:
        if (auto *popup = qobject_cast<TKOPopUpList *>(w)) {
            popup->Table = row.value;
            return true;
        }
        return false;
    case 17:
        if (!whole)
            return false;
        w->setProperty("TabOrder", number);
        return true;
    case 19:
        // Without the tab stop the control can still be focused with a click.
        w->setFocusPolicy(row.value == QLatin1String("True") ? Qt::StrongFocus : Qt::ClickFocus);
        return true;
    case 20:
        if (auto *popup = qobject_cast<TKOPopUpList *>(w)) {
            popup->Title = row.value;
            return true;
        }
        return false;
    case 21:
        if (!whole)
            return false;
        w->move(w->x(), number);
        return true;
    case 22:
        w->setVisible(row.value == QLatin1String("True"));
        return true;
    case 23:
        if (!whole)
            return false;
        w->resize(number, w->height());
        return true;
    case 25:
        if (!whole)
            return false;
        w->setProperty("Tag", number);
        return true;
    case 26: {
        auto *pages = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
        if (!whole || !pages || pages->indexOf(w) < 0 || number < 0 || number >= pages->count())
            return false;
        // Removing a tab drops its caption but not the page, so the caption is saved first. With
        // three tabs, moving the first to 2 leaves two and inserts at the end; that is why the
        // highest index allowed is one below the count.
        const QString caption = pages->tabText(pages->indexOf(w));
        pages->removeTab(pages->indexOf(w));
        pages->insertTab(number, w, caption);
        return true;
    }
    case 27:
        if (auto *date = qobject_cast<DBDateEdit *>(w)) {
            date->setDisplayFormat(row.value);
            return true;
        }
        return false;
    case 28:
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            combo->addItem(row.value);
            return true;
        }
        return false;
    case 29:
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (row.value.toUpper() == QLatin1String("CSDROPDOWNLIST"))
                combo->setEditable(false);
            else if (row.value.toUpper() == QLatin1String("CSDROPDOWN"))
                combo->setEditable(true);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} } // namespace KESTRUM_UNITY_ID

int BuildUserControls(QWidget *screen, QWidget *details, QTabWidget *pages, DataSource *source, const QString &screenKey)
{
    if (!screen)
        return 0;
    Database &db = RequireSystemDatabase(aliases::GlobalProd());
    for (const ComponentRow &row : ComponentRows(db, screenKey)) {
        // The search covers any kind of object below the screen, so of two component rows with one
        // name the first wins.
        if (row.name.isEmpty() || screen->findChild<QObject *>(row.name))
            continue;
        const ControlKind kind = KindOf(row.type);
        if (kind == ControlKind::None)
            continue;
        if (kind == ControlKind::TabSheet) {
            // The owner must exist by now: a page or control named as a parent has to come earlier
            // in the rows than what sits on it.
            auto *owner = row.parent.isEmpty() ? pages : screen->findChild<QTabWidget *>(row.parent);
            if (!owner)
                continue;
            auto *page = new QWidget(owner);
            page->setObjectName(row.name);
            owner->addTab(page, row.name);
            continue;
        }
        QWidget *parent = row.parent.isEmpty() ? details : screen->findChild<QWidget *>(row.parent);
        int left = 0;
        int top = 0;
        if (!parent || !WholeNumber(row.left, left) || !WholeNumber(row.top, top))
            continue;
        QWidget *control = KESTRUM_UNITY_ID::createControl(kind, parent, row.name, source);
        if (!control)
            continue;
        control->adjustSize();
        control->move(left, top);
        // A child added to a parent that is already visible stays hidden until shown.
        control->show();
    }
    // Created after the controls and owned by the screen, so its event filter outlives this call.
    auto *calculations = new KESTRUM_UNITY_ID::Calculations(screen, source);
    int applied = 0;
    for (const PropertyRow &row : PropertyRows(db, screenKey)) {
        if (KESTRUM_UNITY_ID::applyProperty(screen, row, *calculations))
            ++applied;
    }
    return applied;
}
