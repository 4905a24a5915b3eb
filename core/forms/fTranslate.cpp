/*
 * Puts translated texts into a live form and, in the other direction, collects the texts the form
 * shows now. The TranslateForm overloads narrow down to one walk: the entries are loaded for a
 * form and language, the form's own caption and hint are set, then each named component gets a
 * Reader that builds its keys and is passed through a series of helpers. Each helper tests the
 * component's type and does nothing for types it doesn't handle. An empty text means "no
 * translation" throughout, so the text already on the control stays. CaptureFormTexts uses the
 * same name filter and the same page lookup, so its keys match those the walk reads.
 */
#include "fTranslate.h"

#include "Superlab.h"

#include "Aliases.h"
#include "Database.h"
#include "Query.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uTranslate.h"
#include "zqSetStatesUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>
#include <QWidget>

namespace { namespace KESTRUM_UNITY_ID {

// Reads the texts of one component ("<form>.<name>.").
class Reader
{
public:
    Reader(const LangEntries &texts, const QString &formName, const QString &componentName)
        : m_texts(texts)
        , m_prefix(formName + QLatin1Char('.') + componentName + QLatin1Char('.'))
    {
    }
    QString read(const QString &part) const { return m_texts.ReadLangEntry(m_prefix + part); }
    // Numbered entries use the plain decimal index: read(3) for component lstA on form frmX looks
    // up "frmX.lstA.3".
    QString read(int index) const { return read(QString::number(index)); }

private:
    // A reference, not a copy: the entries must outlive the Reader.
    const LangEntries &m_texts;
    QString m_prefix;
};

// A component without a name can't form a key. The "qt_" test also keeps out the inner parts Qt
// names itself, such as the tab bar inside a QTabWidget, which would otherwise be handled as
// separate components.
bool skipped(const QString &name)
{
    return name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name.toUpper().contains(QLatin1String("CHART"));
}

// The tab widget or tool box that shows a page, with the page's index.
bool pageOwner(QWidget *page, QWidget *&owner, int &index)
{
    // A page's direct parent is the container's inner widget, not the container itself, so the
    // search climbs. It ends at the first tab widget or tool box found: for a control deeper
    // inside a page, indexOf gives -1 and the result is false, so that control's caption can't
    // rename the tab around it. The index and owner are meaningful only when the result is true.
    for (QWidget *w = page->parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            index = tabs->indexOf(page);
            owner = tabs;
            return index >= 0;
        }
        if (auto *box = qobject_cast<QToolBox *>(w)) {
            index = box->indexOf(page);
            owner = box;
            return index >= 0;
        }
    }
    return false;
}

void setPageText(QWidget *owner, int index, const QString &text)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(owner))
        tabs->setTabText(index, text);
    else if (auto *box = qobject_cast<QToolBox *>(owner))
        box->setItemText(index, text);
}

void translateCaption(QObject *c, const QString &text)
{
    if (text.isEmpty())
        return;
    // The order of the tests matters. Labels, buttons, group boxes, docks and menus are widgets
    // too, so the page case has to come last; a group box used directly as a tab page gets its own
    // title changed, not the tab's.
    if (auto *menu = qobject_cast<QMenu *>(c)) {
        menu->setTitle(text);
    } else if (auto *action = qobject_cast<QAction *>(c)) {
        // A separator's text stays as it is, since some styles would draw it as a section heading.
        if (!action->isSeparator())
            action->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(c)) {
        button->setText(text);
    } else if (auto *label = qobject_cast<QLabel *>(c)) {
        label->setText(text);
    } else if (auto *group = qobject_cast<QGroupBox *>(c)) {
        group->setTitle(text);
    } else if (auto *dock = qobject_cast<QDockWidget *>(c)) {
        dock->setWindowTitle(text);
    } else if (HasPublishedProperty(c, "Caption")) {
        SetStringProperty(c, "Caption", text);
    } else if (auto *page = qobject_cast<QWidget *>(c)) {
        QWidget *owner = nullptr;
        int index = -1;
        if (pageOwner(page, owner, index))
            setPageText(owner, index, text);
    }
}

void translateHint(QObject *c, const QString &text)
{
    if (text.isEmpty())
        return;
    if (auto *widget = qobject_cast<QWidget *>(c))
        widget->setToolTip(text);
    else if (auto *action = qobject_cast<QAction *>(c))
        action->setToolTip(text);
}

// Returns as many lines as it was given, since entries beyond the last line are never read. For
// lines "A" and "B" with an entry only for index 1, "A" stays and "B" is replaced.
QStringList translateLines(const QStringList &lines, const Reader &reader)
{
    QStringList result = lines;
    for (int i = 0; i < result.size(); ++i) {
        const QString text = reader.read(i);
        if (!text.isEmpty())
            result[i] = text;
    }
    return result;
}

void treeItems(QTreeWidgetItem *item, int &line, const Reader &reader)
{
    const QString text = reader.read(line++);
    if (!text.isEmpty())
        item->setText(0, text);
    for (int i = 0; i < item->childCount(); ++i)
        treeItems(item->child(i), line, reader);
}

void linesOf(QObject *c, const Reader &reader)
{
    // Plain memos only: a data-aware memo shows its field's text.
    if (c->inherits("DBMemo"))
        return;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(c)) {
        const QString text = memo->toPlainText();
        const QString translated = translateLines(text.split(QLatin1Char('\n')), reader).join(QLatin1Char('\n'));
        // Setting the text resets the cursor and the undo history and signals a change, so an
        // unchanged memo is left alone.
        if (translated != text)
            memo->setPlainText(translated);
    } else if (auto *memo = qobject_cast<QTextEdit *>(c)) {
        const QString text = memo->toPlainText();
        const QString translated = translateLines(text.split(QLatin1Char('\n')), reader).join(QLatin1Char('\n'));
        if (translated != text)
            memo->setPlainText(translated);
    } else if (auto *tree = qobject_cast<QTreeWidget *>(c)) {
        int line = 0;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            treeItems(tree->topLevelItem(i), line, reader);
    }
}

void itemsOf(QObject *c, const Reader &reader)
{
    if (auto *list = qobject_cast<QListWidget *>(c)) {
        for (int i = 0; i < list->count(); ++i) {
            const QString text = reader.read(i);
            if (!text.isEmpty())
                list->item(i)->setText(text);
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
        // Plain combo boxes keep their items; data-aware ones are translated and extended.
        if (!combo->inherits("DBComboBox") && !combo->property("TranslateItems").toBool())
            return;
        // Declared outside the loop because the appending loop below carries on from the index
        // where this one stops.
        int i = 0;
        for (; i < combo->count(); ++i) {
            const QString text = reader.read(i);
            if (!text.isEmpty())
                combo->setItemText(i, text);
        }
        // Appends until the first gap. With two items and entries 0, 1, 2, 3 and 5, the first two
        // are replaced, 2 and 3 are appended and 5 is not reached. A second run finds four items
        // and replaces them instead of appending duplicates.
        for (QString text = reader.read(i); !text.isEmpty(); text = reader.read(++i))
            combo->addItem(text);
    }
}

// A tab can get its text here by index or through its page's "Caption" entry. Where both exist,
// the component that comes later in the walk decides.
void pagesOf(QObject *c, const Reader &reader)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(c)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (const QString text = reader.read(i); !text.isEmpty())
                tabs->setTabText(i, text);
        }
    } else if (auto *box = qobject_cast<QToolBox *>(c)) {
        for (int i = 0; i < box->count(); ++i) {
            if (const QString text = reader.read(i); !text.isEmpty())
                box->setItemText(i, text);
        }
    } else if (auto *bar = qobject_cast<QTabBar *>(c)) {
        for (int i = 0; i < bar->count(); ++i) {
            if (const QString text = reader.read(i); !text.isEmpty())
                bar->setTabText(i, text);
        }
    }
    // Tested apart from the chain above because NavigationItemList is an interface a component may
    // implement besides its Qt class; dynamic_cast finds it without needing Qt's meta-object data.
    if (auto *nav = dynamic_cast<NavigationItemList *>(c)) {
        for (int i = 0; i < nav->navigationItemCount(); ++i) {
            if (const QString text = reader.read(i); !text.isEmpty())
                nav->setNavigationItemText(i, text);
        }
    }
}

void fieldLabels(Query *query, const LangEntries &texts, const QString &formName)
{
    for (Field *field : query->fields()) {
        // The query and field names are joined without a dot, unlike the other keys: query
        // qryEmpDts and field Surname give "<form>.qryEmpDtsSurname.DisplayLabel". Letter case is
        // ignored here, as it isn't in Reader.
        const QString text = texts.ReadLangEntryIgnoringCase(formName + QLatin1Char('.') + query->objectName() +
                                                             field->fieldName() + QStringLiteral(".DisplayLabel"));
        if (!text.isEmpty())
            field->setDisplayLabel(text);
    }
}

} } // namespace KESTRUM_UNITY_ID

bool HasPublishedProperty(const QObject *component, const char *name)
{
    if (!component || component->objectName().isEmpty())
        return false;
    // Declared properties are found in the meta-object, and those added at run time with
    // setProperty in the dynamic list. Checking both first matters because setProperty with an
    // unknown name would quietly create a new dynamic property.
    return component->metaObject()->indexOfProperty(name) >= 0 || component->dynamicPropertyNames().contains(name);
}

void SetStringProperty(QObject *component, const char *name, const QString &value)
{
    if (!value.isEmpty() && HasPublishedProperty(component, name))
        component->setProperty(name, value);
}

void TranslateForm(const LangEntries &texts, QWidget *form)
{
    if (!form || texts.isEmpty())
        return;
    const QString formName = form->objectName();
    // The form's own entries carry its name twice, as in "frmX.frmX.Caption".
    const KESTRUM_UNITY_ID::Reader own(texts, formName, formName);
    if (const QString caption = LangLineBreaks(own.read(QStringLiteral("Caption"))); !caption.isEmpty())
        form->setWindowTitle(caption);
    if (const QString hint = LangLineBreaks(own.read(QStringLiteral("Hint"))); !hint.isEmpty())
        form->setToolTip(hint);

    // Changing a text may replace a control's internal objects: watch each for deletion.
    QList<QPointer<QObject>> components;
    for (QObject *c : FormComponents(form))
        components.append(c);
    for (const QPointer<QObject> &watched : components) {
        QObject *c = watched.data();
        if (!c)
            continue;
        const QString name = c->objectName();
        if (KESTRUM_UNITY_ID::skipped(name))
            continue;
        // A query has no text of its own to show, so it gets its field labels and skips the
        // control helpers.
        if (auto *query = qobject_cast<Query *>(c)) {
            KESTRUM_UNITY_ID::fieldLabels(query, texts, formName);
            continue;
        }
        const KESTRUM_UNITY_ID::Reader reader(texts, formName, name);
        KESTRUM_UNITY_ID::translateCaption(c, reader.read(QStringLiteral("Caption")));
        KESTRUM_UNITY_ID::translateHint(c, LangLineBreaks(reader.read(QStringLiteral("Hint"))));
        SetStringProperty(c, "Title", reader.read(QStringLiteral("Title")));
        SetStringProperty(c, "DisplayLabel", reader.read(QStringLiteral("DisplayLabel")));
        KESTRUM_UNITY_ID::linesOf(c, reader);
        KESTRUM_UNITY_ID::itemsOf(c, reader);
        KESTRUM_UNITY_ID::pagesOf(c, reader);
    }
}

// Separators and labels explicitly set to rich text give an empty caption, which the add helper
// drops. The result follows the order of the walk, with the form's own texts first.
QList<QPair<QString, QString>> CaptureFormTexts(QWidget *form)
{
    QList<QPair<QString, QString>> texts;
    if (!form || form->objectName().isEmpty())
        return texts;
    const QString formName = form->objectName();
    // Blank texts are dropped, but a kept text is stored untrimmed, exactly as shown.
    auto add = [&](const QString &name, const char *part, const QString &text) {
        if (!text.trimmed().isEmpty())
            texts.append({formName + QLatin1Char('.') + name + QLatin1Char('.') + QLatin1String(part), text});
    };
    add(formName, "Caption", form->windowTitle());
    add(formName, "Hint", form->toolTip());
    for (QObject *c : FormComponents(form)) {
        const QString name = c->objectName();
        if (KESTRUM_UNITY_ID::skipped(name))
            continue;
        if (auto *label = qobject_cast<TSuperLabel *>(c); label && !label->FieldNo.isEmpty())
            continue;
        QString caption;
        if (auto *menu = qobject_cast<QMenu *>(c))
            caption = menu->title();
        else if (auto *action = qobject_cast<QAction *>(c))
            caption = action->isSeparator() ? QString() : action->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(c))
            caption = button->text();
        else if (auto *label = qobject_cast<QLabel *>(c))
            caption = label->textFormat() == Qt::RichText ? QString() : label->text();
        else if (auto *group = qobject_cast<QGroupBox *>(c))
            caption = group->title();
        else if (auto *dock = qobject_cast<QDockWidget *>(c))
            caption = dock->windowTitle();
        else if (auto *page = qobject_cast<QWidget *>(c)) {
            QWidget *owner = nullptr;
            int index = -1;
            if (KESTRUM_UNITY_ID::pageOwner(page, owner, index)) {
                if (auto *tabs = qobject_cast<QTabWidget *>(owner))
                    caption = tabs->tabText(index);
                else if (auto *box = qobject_cast<QToolBox *>(owner))
                    caption = box->itemText(index);
            }
        }
        add(name, "Caption", caption);
        // An action without a tool tip of its own reports one derived from its text. A tip that
        // equals the text without its ampersands is therefore not listed as a hint.
        if (auto *widget = qobject_cast<QWidget *>(c))
            add(name, "Hint", widget->toolTip());
        else if (auto *action = qobject_cast<QAction *>(c); action && action->toolTip() != action->text().remove(QLatin1Char('&')))
            add(name, "Hint", action->toolTip());
    }
    return texts;
}

void TranslateForm(Database &globalProd, QWidget *form, const QString &language)
{
    if (!form)
        return;
    // The form is tested first because its name is needed for loading. The loaded entries are a
    // temporary that lives until the call ends, long enough for the Readers that refer to them.
    TranslateForm(LangEntries::Load(globalProd, form->objectName(), language), form);
}

void TranslateForm(QWidget *form, const QString &language)
{
    TranslateForm(RequireSystemDatabase(aliases::GlobalProd()), form, language);
}

bool TranslateFormOrReport(QWidget *form, const QString &language)
{
    // Only database errors are turned into a message and false; any other exception passes on to
    // the caller. A null form counts as success if the connection is found.
    try {
        TranslateForm(form, language);
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(10, e.message());
        return false;
    }
}
