/*
 * Edits an ordered list of pieces, each with a prefix, a field, a suffix and a first-letter flag,
 * one to a grid row. FormCreate reads the field captions from the Label table and the pieces
 * through postname::Read, and cmdokClick turns the rows back into pieces for postname::Write. The
 * user sees captions while the pieces hold field names, so both directions convert. The field
 * column is a combo box laid over its cell, and its value has to be read from that widget rather
 * than from the cell text.
 */
#include "fPostName.h"

#include "uPostName.h"
#include "uReportGrid.h"

#include "Aliases.h"
#include "Database.h"
#include "uConnections.h"
#include "uShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

TfrmPostName::TfrmPostName(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmPostName"));
    setWindowTitle(QStringLiteral("Post Name Builder"));
    resize(560, 400);
    auto *layout = new QVBoxLayout(ClientArea);
    grdPostname = NewReportGrid(ClientArea, QStringLiteral("grdPostname"),
                                {QStringLiteral("Prefix"), QStringLiteral("Field"), QStringLiteral("Suffix"), QStringLiteral("First Letter")});
    grdPostname->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grdPostname->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdPostname->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grdPostname);
    cbxUse = new QCheckBox(QStringLiteral("Use this builder to construct postname"), ClientArea);
    cbxUse->setObjectName(QStringLiteral("cbxUse"));
    layout->addWidget(cbxUse);
    auto *buttons = new QHBoxLayout;
    cmdAdd = NewButton(ClientArea, QStringLiteral("cmdAdd"), QStringLiteral("Add"));
    cmdDelete = NewButton(ClientArea, QStringLiteral("cmdDelete"), QStringLiteral("Delete"));
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    createForm();
}

// Appends one row. findText gives -1 for a caption that is not in m_captions, and qMax turns that
// into 0, the blank entry added first, so an unknown caption and an empty one look the same.
// m_captions must be filled beforehand, because each combo box takes its own copy of the list.
void TfrmPostName::addRow(const QString &prefix, const QString &caption, const QString &suffix, bool first)
{
    const int row = grdPostname->rowCount();
    grdPostname->insertRow(row);
    SetGridRow(grdPostname, row, {prefix, QString(), suffix});
    auto *field = new QComboBox(grdPostname);
    field->addItem(QString());
    field->addItems(m_captions);
    field->setCurrentIndex(qMax(0, field->findText(caption)));
    grdPostname->setCellWidget(row, 1, field);
    SetCheckCell(grdPostname, row, 3, first);
}

// A row without a combo box gives an empty caption, the same answer as the blank entry.
QString TfrmPostName::FieldCaptionAt(int row) const
{
    auto *field = qobject_cast<QComboBox *>(grdPostname->cellWidget(row, 1));
    return field ? field->currentText() : QString();
}

void TfrmPostName::SetFieldCaption(int row, const QString &caption)
{
    if (auto *field = qobject_cast<QComboBox *>(grdPostname->cellWidget(row, 1)))
        field->setCurrentIndex(qMax(0, field->findText(caption)));
}

void TfrmPostName::FormCreate()
{
    // Cleared first, so that running this again does not list the captions twice.
    m_captions.clear();
    const ResultSet labels = RequireSystemDatabase(aliases::VezozaVU())
                                 .select(QStringLiteral("SELECT Caption, TableName, aType, FieldName FROM Label WHERE "
                                                        "Upper(TableName) = 'MASTER' and upper(aType) = 'A' order by caption"));
    for (int i = 0; i < labels.rows.size(); ++i)
        m_captions << labels.value(i, QStringLiteral("Caption")).toString();
    const postname::Builder builder = postname::Read();
    cbxUse->setChecked(builder.use);
    grdPostname->setRowCount(0);
    for (const postname::Piece &piece : builder.pieces)
        addRow(piece.prefix, FieldCaption(piece.fieldName, QStringLiteral("Master")), piece.suffix, piece.first == QLatin1String("Y"));
    // With no stored pieces the user still gets one blank row to fill in.
    if (builder.pieces.isEmpty())
        addRow({}, {}, {}, false);
    TfrmBasDialog::FormCreate();
}

void TfrmPostName::cmdAddClick()
{
    addRow({}, {}, {}, false);
}

void TfrmPostName::cmdDeleteClick()
{
    // currentRow() is -1 when no cell is current, and then nothing is deleted.
    if (grdPostname->rowCount() > 0 && grdPostname->currentRow() >= 0)
        grdPostname->removeRow(grdPostname->currentRow());
}

void TfrmPostName::cmdokClick()
{
    WaitCursor wait;
    // Commits a cell being edited.
    grdPostname->setCurrentItem(nullptr);
    setFocus();
    postname::Builder builder;
    builder.use = cbxUse->isChecked();
    // Grid order becomes the order of the pieces, and blank rows are stored too.
    for (int r = 0; r < grdPostname->rowCount(); ++r) {
        const QStringList cells = GridRowTexts(grdPostname, r);
        const QString caption = FieldCaptionAt(r);
        // The blank entry is stored as an empty field name without a lookup. The last value is the
        // check cell's text, which FormCreate compares with "Y" when it reads the pieces back.
        builder.pieces << postname::Piece{cells.value(0), caption.isEmpty() ? QString() : FieldNameByCaption(caption, QStringLiteral("Master")),
                                          cells.value(2), CheckCellText(grdPostname, r, 3)};
    }
    postname::Write(builder);
    // Restored early so that the base class handler does not run under the wait cursor.
    wait.restore();
    TfrmBasDialog::cmdokClick();
}
