/*
 * Lets the user type the target language's text for a component, a screen or field labels, one
 * record at a time. Open keeps a single window; the constructor builds the controls, reads the
 * target language and calls load, which picks a mode from the kind of target and fills either the
 * label list or the text list. From then on m_mode, m_index and those lists steer the rest: moving
 * or closing writes the current record through saveCurrent, and showCurrent reads the next one
 * from the database. Component texts and field labels live in two different databases.
 */
#include "UnityId.h"
#include "fTranslateEditor.h"

#include "forms/MerovelNav.h"
#include "forms/Superlab.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "uConnections.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// QPointer turns null when its widget is deleted, so a closed editor can never be handed out as a
// dangling pointer.
QPointer<TfrmTranslate> &openEditor()
{
    static QPointer<TfrmTranslate> editor;
    return editor;
}

Database &langDatabase()
{
    return RequireSystemDatabase(aliases::GlobalProd());
}

Database &labelDatabase()
{
    return RequireSystemDatabase(aliases::VezozaVU());
}

bool isForm(const QWidget *widget)
{
    // The tests go by class name and window flag. A form embedded in another widget still counts
    // through its class, and so does a top-level window of some other class.
    return widget->inherits("TfrmBaseBlank") || widget->inherits("QMainWindow") || widget->isWindow();
}

// The form a component belongs to: its nearest form among its parents.
QWidget *ownerForm(QWidget *component)
{
    // The walk starts at the parent, so a component that is itself a form gives the form around
    // it.
    for (QWidget *w = component->parentWidget(); w; w = w->parentWidget()) {
        if (isForm(w))
            return w;
    }
    // Reached only for a component without a parent, since the topmost parent is a window and so
    // counts as a form. window() then gives the component itself.
    return component->window();
}

// The screen's texts that the table does not hold yet, with the English the screen shows, so
// that a new site's screens can be translated (the table starts empty).
void captureTexts(QWidget *form)
{
    // Texts are filed under the form's object name, the same key load reads them by, so renaming a
    // form's object cuts it off from its stored texts.
    translateedit::CaptureTexts(langDatabase(), form->objectName(), CaptureFormTexts(form));
}

QToolButton *navButton(QWidget *parent, const char *name, const char *text, const char *hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(text));
    button->setToolTip(QString::fromLatin1(hint));
    button->setMinimumWidth(32);
    return button;
}

} } // namespace KESTRUM_UNITY_ID

TfrmTranslate *TfrmTranslate::Open(QWidget *target, bool blankLabels)
{
    QPointer<TfrmTranslate> &editor = KESTRUM_UNITY_ID::openEditor();
    // The arguments are not looked at while an editor is open: it comes to the front still on its
    // own target and records.
    if (editor) {
        editor->show();
        editor->raise();
        editor->activateWindow();
        return editor;
    }
    // Created without a parent, so nothing else owns the window: WA_DeleteOnClose frees it.
    auto *created = new TfrmTranslate(target, blankLabels);
    // A constructor cannot return a failure, so it leaves isUsable false when there is no target
    // language. Such a window was never shown and gets no close event to free it, hence the delete
    // here.
    if (!created->isUsable()) {
        delete created;
        return nullptr;
    }
    editor = created;
    created->show();
    created->edtTranslation->setFocus();
    return created;
}

TfrmTranslate *TfrmTranslate::Current()
{
    return KESTRUM_UNITY_ID::openEditor();
}

TfrmTranslate::TfrmTranslate(QWidget *target, bool blankLabels, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_target(target)
    , m_blank(blankLabels)
{
    setObjectName(QStringLiteral("frmTranslate"));
    setWindowTitle(QStringLiteral("Translate"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 250);

    auto *layout = new QVBoxLayout(this);
    pgcTranslate = new QTabWidget(this);
    pgcTranslate->setObjectName(QStringLiteral("pgcTranslate"));
    tbsSelection = new QWidget(pgcTranslate);
    tbsSelection->setObjectName(QStringLiteral("tbsSelection"));
    auto *grid = new QGridLayout(tbsSelection);
    lblEnglish = new QLabel(QStringLiteral("English"), tbsSelection);
    lblEnglish->setObjectName(QStringLiteral("lblEnglish"));
    lblTarget = new QLabel(QStringLiteral("Gaeilge"), tbsSelection);
    lblTarget->setObjectName(QStringLiteral("lblTarget"));
    lblType = new QLabel(QStringLiteral("Type"), tbsSelection);
    lblType->setObjectName(QStringLiteral("lblType"));
    edtEnglish = new QLineEdit(tbsSelection);
    edtEnglish->setObjectName(QStringLiteral("edtEnglish"));
    edtEnglish->setReadOnly(true);
    edtEnglish->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffc0; }"));
    edtTranslation = new QLineEdit(tbsSelection);
    edtTranslation->setObjectName(QStringLiteral("edtTranslation"));
    lblUpdate = new QLabel(QStringLiteral("Update all corresponding Buttons"), tbsSelection);
    lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    cmdUpdate = new QPushButton(QStringLiteral("Update"), tbsSelection);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    grid->addWidget(lblEnglish, 0, 0);
    grid->addWidget(edtEnglish, 0, 1);
    grid->addWidget(lblType, 0, 2);
    grid->addWidget(lblTarget, 1, 0);
    grid->addWidget(edtTranslation, 1, 1, 1, 2);
    grid->addWidget(lblUpdate, 2, 1);
    grid->addWidget(cmdUpdate, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    pgcTranslate->addTab(tbsSelection, QStringLiteral("Selection"));
    layout->addWidget(pgcTranslate, 1);

    auto *bottom = new QHBoxLayout;
    nvFirst = KESTRUM_UNITY_ID::navButton(this, "nvFirst", "|<", "First record");
    nvPrior = KESTRUM_UNITY_ID::navButton(this, "nvPrior", "<", "Prior record");
    nvNext = KESTRUM_UNITY_ID::navButton(this, "nvNext", ">", "Next record");
    nvLast = KESTRUM_UNITY_ID::navButton(this, "nvLast", ">|", "Last record");
    for (QToolButton *b : {nvFirst, nvPrior, nvNext, nvLast})
        bottom->addWidget(b);
    bottom->addStretch();
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    bottom->addWidget(cmdExit);
    layout->addLayout(bottom);

    // The handlers pass a plain index, even one out of range such as -1; MoveTo does the checking
    // for all four.
    connect(nvFirst, &QToolButton::clicked, this, [this] { MoveTo(0); });
    connect(nvPrior, &QToolButton::clicked, this, [this] { MoveTo(m_index - 1); });
    connect(nvNext, &QToolButton::clicked, this, [this] { MoveTo(m_index + 1); });
    connect(nvLast, &QToolButton::clicked, this, [this] { MoveTo(RecordCount() - 1); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdateClick(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExitClick(); });

    // The language is read after the controls are built, because load ends by filling them.
    // Without a code the constructor returns before load, and m_index stays -1.
    const translateedit::Target language = translateedit::ReadTarget();
    if (language.code.isEmpty()) {
        DialogService::instance().messageBox(QStringLiteral("Translation Error"),
                                             QStringLiteral("The ini file needs a ToLang or ToLangDescription entry"),
                                             DialogService::Critical, DialogService::Ok);
        return;
    }
    m_code = language.code;
    m_usable = true;
    load();
}

TfrmTranslate::~TfrmTranslate()
{
    // The constructor is public, so a window that Open did not register can exist; destroying it
    // must leave the registered one in place.
    if (KESTRUM_UNITY_ID::openEditor() == this)
        KESTRUM_UNITY_ID::openEditor() = nullptr;
}

int TfrmTranslate::RecordCount() const
{
    // Mode None counts m_texts too, which is empty then, so the result is 0.
    return m_mode == Mode::Label ? int(m_labels.size()) : int(m_texts.size());
}

// Picks the mode and the records by testing the target in a fixed order: blank labels of a screen,
// a label with a field number, the navigation bar, a single component, and last a whole form. The
// order matters because a label with a field number would also pass the later test for a
// component.
void TfrmTranslate::load()
{
    QWidget *target = m_target;
    if (!target)
        return;
    auto *caption = qobject_cast<TSuperLabel *>(target);
    if (m_blank) {
        // The screen's field labels whose target caption is still empty.
        QList<int> fields;
        // The search goes through all levels, and one field may have several labels: the numbers
        // 12, 12 and abc give the single field 12, because abc fails toInt.
        for (TSuperLabel *label : target->findChildren<TSuperLabel *>()) {
            bool ok = false;
            const int field = label->FieldNo.toInt(&ok);
            if (ok && !fields.contains(field))
                fields << field;
        }
        const QList<int> blank = translateedit::BlankLabelFields(KESTRUM_UNITY_ID::labelDatabase(), m_code, fields);
        // Set even when no label is blank, so the window still opens as a label editor, with empty
        // edits and no update button.
        m_mode = Mode::Label;
        if (blank.isEmpty())
            dialogs::showMessage(QStringLiteral("No labels are blank for this form..."));
        else
            m_labels = translateedit::LabelRows(KESTRUM_UNITY_ID::labelDatabase(), m_code, blank);
    } else if (caption && !caption->FieldNo.isEmpty()) {
        // The whole number: the extra lines of the employee record have seven-digit numbers.
        bool ok = false;
        const int field = caption->FieldNo.toInt(&ok);
        m_mode = Mode::Label;
        // A failed toInt yields 0, so without this test field 0 would be asked for.
        if (ok)
            m_labels = translateedit::LabelRows(KESTRUM_UNITY_ID::labelDatabase(), m_code, {field});
    } else if (qobject_cast<TMerovelNav *>(target)) {
        // The navigation bar itself has no texts of its own here.
        m_mode = Mode::None;
    } else if (qobject_cast<TNavItemList *>(target) || !KESTRUM_UNITY_ID::isForm(target)) {
        // A TNavItemList is treated as a component even if it would count as a form.
        m_mode = Mode::Text;
        QWidget *form = KESTRUM_UNITY_ID::ownerForm(target);
        // Capturing comes before the read, so that texts added just now can be among the rows
        // found.
        KESTRUM_UNITY_ID::captureTexts(form);
        m_texts = translateedit::ComponentTexts(KESTRUM_UNITY_ID::langDatabase(), m_code, form->objectName(), target->objectName());
    } else {
        m_mode = Mode::Text;
        KESTRUM_UNITY_ID::captureTexts(target);
        m_texts = translateedit::FormTexts(KESTRUM_UNITY_ID::langDatabase(), m_code, target->objectName());
    }
    // An index of -1 is what the other methods take as no current record.
    m_index = RecordCount() > 0 ? 0 : -1;
    showCurrent();
}

void TfrmTranslate::saveCurrent()
{
    if (m_index < 0 || m_index >= RecordCount())
        return;
    // The text is written whether or not it was changed. The list's copy follows the database
    // write, so an exception there leaves the copy as it was.
    const QString text = edtTranslation->text();
    if (m_mode == Mode::Label) {
        translateedit::SaveLabel(KESTRUM_UNITY_ID::labelDatabase(), m_code, m_labels.at(m_index).field, text);
        m_labels[m_index].translation = text;
    } else if (m_mode == Mode::Text) {
        translateedit::SaveText(KESTRUM_UNITY_ID::langDatabase(), m_code, m_texts.at(m_index).objeto, text);
        m_texts[m_index].translation = text;
    }
}

void TfrmTranslate::showCurrent()
{
    const bool any = m_index >= 0 && m_index < RecordCount();
    if (m_mode == Mode::Label) {
        // A field label has one caption for every screen: there is nothing corresponding to update.
        lblType->setText(QStringLiteral("Label"));
        edtEnglish->setText(any ? m_labels.at(m_index).caption : QString());
        edtTranslation->setText(any ? translateedit::StoredLabelText(KESTRUM_UNITY_ID::labelDatabase(), m_code, m_labels.at(m_index).caption)
                                    : QString());
        lblUpdate->hide();
        cmdUpdate->hide();
    } else if (m_mode == Mode::Text && any) {
        Database &lang = KESTRUM_UNITY_ID::langDatabase();
        const translateedit::TextRow &row = m_texts.at(m_index);
        lblType->setText(translateedit::TextKind(row.objeto));
        edtEnglish->setText(row.english);
        // Read afresh rather than taken from the row, whose copy is out of date if cmdUpdateClick
        // on another row has changed this one.
        edtTranslation->setText(translateedit::StoredText(lang, m_code, row.objeto));
        // An empty caption is the sign that there is nothing to offer, and it hides both the label
        // and the button.
        const QString update = translateedit::UpdateCaption(translateedit::CorrespondingCount(lang, row.objeto, row.english));
        lblUpdate->setText(update);
        lblUpdate->setVisible(!update.isEmpty());
        cmdUpdate->setVisible(!update.isEmpty());
    } else {
        edtEnglish->clear();
        edtTranslation->clear();
        lblUpdate->setVisible(m_mode == Mode::None);
        cmdUpdate->setVisible(m_mode == Mode::None);
    }
    updateNavigator();
}

void TfrmTranslate::updateNavigator()
{
    const int count = RecordCount();
    // With three records, index 0 enables only next and last, index 1 all four, index 2 only first
    // and prior. At -1 all are off.
    nvFirst->setEnabled(m_index > 0);
    nvPrior->setEnabled(m_index > 0);
    nvNext->setEnabled(m_index >= 0 && m_index < count - 1);
    nvLast->setEnabled(m_index >= 0 && m_index < count - 1);
}

void TfrmTranslate::MoveTo(int index)
{
    if (index < 0 || index >= RecordCount() || index == m_index)
        return;
    // The save must come before m_index changes: saveCurrent writes to the record m_index points
    // at, so the other order would put the old text on the new record.
    saveCurrent();
    m_index = index;
    showCurrent();
    edtTranslation->setFocus();
}

void TfrmTranslate::cmdUpdateClick()
{
    if (m_mode != Mode::Text || m_index < 0 || m_index >= RecordCount())
        return;
    const translateedit::TextRow &row = m_texts.at(m_index);
    // The text in the edit is passed, not the stored one, so a translation can be copied before it
    // has been saved itself.
    translateedit::UpdateCorresponding(KESTRUM_UNITY_ID::langDatabase(), m_code, row.objeto, row.english, edtTranslation->text());
    m_texts[m_index].translation = edtTranslation->text();
}

void TfrmTranslate::cmdExitClick()
{
    close();
}

void TfrmTranslate::closeEvent(QCloseEvent *event)
{
    // The Exit button and the title bar both end here, and WA_DeleteOnClose destroys the window
    // afterwards, so this is the last chance to save. The flag is set first, so later close events
    // do not write again, even after a save that threw.
    if (!m_saved) {
        m_saved = true;
        saveCurrent();
    }
    QWidget::closeEvent(event);
}
