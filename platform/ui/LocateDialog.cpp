/*
 * Searches the rows of a data source's query for a field whose displayed text matches a value, and
 * moves the query to the first hit. The settings live in members that the setters write and
 * findFirst and findNext read, so a search also works without the window. execute copies them into
 * the controls and opens the window; each press of First or Next copies the controls back before
 * searching. A miss leaves the window open for another try.
 */
#include "LocateDialog.h"

#include "DBDataLink.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

LocateDialog::LocateDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("wwLocateDialog"));
    setWindowTitle(QStringLiteral("Locate Field Value"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_fieldBox = new QComboBox(this);
    m_fieldBox->setObjectName(QStringLiteral("cboField"));
    m_valueEdit = new QLineEdit(this);
    m_valueEdit->setObjectName(QStringLiteral("edtValue"));
    form->addRow(QStringLiteral("&Field"), m_fieldBox);
    form->addRow(QStringLiteral("&Value"), m_valueEdit);
    layout->addLayout(form);

    auto *matchBox = new QGroupBox(QStringLiteral("Match"), this);
    auto *matchLayout = new QVBoxLayout(matchBox);
    // Both arrays follow the order of MatchType: execute and takeInput convert between a button's
    // position and the enum value, so a reordering here alone would select the wrong kind of
    // match.
    const char *const matchNames[3] = {"rbnMatchStart", "rbnMatchExact", "rbnMatchAnywhere"};
    const char *const matchTexts[3] = {"&Start of value", "&Exact", "&Anywhere in value"};
    for (int i = 0; i < 3; ++i) {
        m_matchButtons[i] = new QRadioButton(QString::fromLatin1(matchTexts[i]), matchBox);
        m_matchButtons[i]->setObjectName(QString::fromLatin1(matchNames[i]));
        matchLayout->addWidget(m_matchButtons[i]);
    }
    m_matchButtons[MatchStart]->setChecked(true);
    layout->addWidget(matchBox);
    m_caseBox = new QCheckBox(QStringLiteral("&Case sensitive"), this);
    m_caseBox->setObjectName(QStringLiteral("chkCaseSensitive"));
    layout->addWidget(m_caseBox);

    auto *buttons = new QDialogButtonBox(this);
    // An ActionRole button neither accepts nor rejects the dialog by itself, so search decides
    // whether the window closes.
    QPushButton *first = buttons->addButton(QStringLiteral("&First"), QDialogButtonBox::ActionRole);
    first->setObjectName(QStringLiteral("cmdFirst"));
    first->setDefault(true);
    QPushButton *next = buttons->addButton(QStringLiteral("&Next"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("cmdNext"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdClose"));
    layout->addWidget(buttons);
    connect(first, &QPushButton::clicked, this, [this] { search(true); });
    connect(next, &QPushButton::clicked, this, [this] { search(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void LocateDialog::setDataSource(DataSource *source)
{
    m_source = source;
}

void LocateDialog::setSearchField(const QString &fieldName)
{
    m_field = fieldName;
}

void LocateDialog::setFieldValue(const QString &value)
{
    m_value = value;
}

void LocateDialog::setMatchType(MatchType type)
{
    m_match = type;
}

void LocateDialog::setCaseSensitive(bool on)
{
    m_caseSensitive = on;
}

void LocateDialog::fillFields()
{
    // execute fills the box on each call, so the entries of the previous call must go first;
    // without a data set the box stays empty.
    m_fieldBox->clear();
    Query *q = m_source ? m_source->dataSet() : nullptr;
    if (!q)
        return;
    QList<Field *> fields = q->fields();
    std::sort(fields.begin(), fields.end(), [](const Field *a, const Field *b) {
        return a->displayLabel().compare(b->displayLabel(), Qt::CaseInsensitive) < 0;
    });
    for (const Field *f : std::as_const(fields)) {
        if (f->isBlob())
            continue;
        // The user sees the label, while the field name travels as item data for takeInput to read
        // back.
        m_fieldBox->addItem(f->displayLabel(), f->fieldName());
    }
    // MatchFixedString ignores case, so "custno" selects "CustNo". An unknown field falls back to
    // the first entry; in an empty box nothing is selected, takeInput then yields an empty name
    // and findFrom finds nothing.
    const int at = m_fieldBox->findData(m_field, Qt::UserRole, Qt::MatchFixedString);
    m_fieldBox->setCurrentIndex(at >= 0 ? at : 0);
}

void LocateDialog::takeInput()
{
    m_field = m_fieldBox->currentData().toString();
    m_value = m_valueEdit->text();
    for (int i = 0; i < 3; ++i) {
        if (m_matchButtons[i]->isChecked())
            m_match = MatchType(i);
    }
    m_caseSensitive = m_caseBox->isChecked();
}

bool LocateDialog::execute()
{
    fillFields();
    m_valueEdit->setText(m_value);
    m_matchButtons[m_match]->setChecked(true);
    m_caseBox->setChecked(m_caseSensitive);
    // The object can be executed again, and closing the window without a hit must not return the
    // previous call's result.
    m_found = false;
    m_valueEdit->setFocus();
    exec();
    return m_found;
}

void LocateDialog::search(bool fromStart)
{
    takeInput();
    if (DBDataLink::run([&] { m_found = fromStart ? findFirst() : findNext(); }) && m_found) {
        accept();
        return;
    }
    if (!m_found)
        dialogs::showInformation(QStringLiteral("No record matches \"%1\".").arg(m_value));
}

bool LocateDialog::findFirst()
{
    return findFrom(0);
}

bool LocateDialog::findNext()
{
    Query *q = m_source ? m_source->dataSet() : nullptr;
    // Starts below the current record, so repeated calls advance: from row 4 the search begins at
    // row 5. It does not wrap round to the first row.
    return findFrom(q ? q->currentRow() + 1 : 0);
}

bool LocateDialog::findFrom(int start)
{
    Query *q = m_source ? m_source->dataSet() : nullptr;
    // An empty value is refused because every text starts with and contains the empty string, so
    // the first row tested would always hit.
    if (!q || !q->active() || m_field.isEmpty() || m_value.isEmpty())
        return false;
    const Field *f = q->findField(m_field);
    if (!f || f->index() < 0)
        return false;
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int rows = q->recordCount();
    for (int row = std::max(0, start); row < rows; ++row) {
        // With "an", case ignored and rows "Jan", "Anna", "AN", MatchStart stops at row 1,
        // MatchExact at row 2 and MatchAnywhere at row 0.
        const QString text = q->displayTextAt(row, f->index());
        bool hit = false;
        switch (m_match) {
        case MatchStart:
            hit = text.startsWith(m_value, cs);
            break;
        case MatchExact:
            hit = text.compare(m_value, cs) == 0;
            break;
        case MatchAnywhere:
            hit = text.contains(m_value, cs);
            break;
        }
        if (hit) {
            // The query moves only on a hit; after a miss the current record is unchanged.
            q->moveTo(row);
            return true;
        }
    }
    return false;
}
