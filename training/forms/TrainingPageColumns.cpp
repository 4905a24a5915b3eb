/*
 * Lays out an edit page as two grids side by side, each with its own running row number. The small
 * makers return widgets without placing them in a column; addLeft() and addRight() do the placing
 * and move the row number on. finish() has to come last, because it gives the spare height to the
 * row after the last one filled.
 */
#include "TrainingPageColumns.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBLookupCombo.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "forms/fBaseBas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

TrainingPageColumns::TrainingPageColumns(TfrmBaseBasic &screen, QWidget *page)
    : m_screen(screen)
    , m_page(page)
    , m_left(new QGridLayout)
    , m_right(new QGridLayout)
{
    auto *columns = new QHBoxLayout(page);
    // Adding the grids to the page's layout also gives them their owner; they share the width 3 to
    // 2.
    columns->addLayout(m_left, 3);
    columns->addSpacing(16);
    columns->addLayout(m_right, 2);
}

QWidget *TrainingPageColumns::caption(const char *name, const QString &text, const QString &fieldNo) const
{
    return NewFieldCaption(m_page, name, text, fieldNo);
}

TKOPopUpList *TrainingPageColumns::pick(const char *name, const QString &list) const
{
    auto *button = NewPickListButton(m_page, name, list, QString(), QString(), PickListsLocked);
    TfrmBaseBasic::SetTag(button, 12);
    return button;
}

QWidget *TrainingPageColumns::withUnit(QWidget *control, QLabel *unit) const
{
    auto *holder = new QWidget(m_page);
    auto *box = new QHBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(control);
    box->addWidget(unit);
    // The stretch takes the leftover width, which keeps the unit right beside its control.
    box->addStretch();
    return holder;
}

DBLookupCombo *TrainingPageColumns::currencyBox(DataSource *ds) const
{
    auto *box = m_screen.makeDataControl<DBLookupCombo>(m_page, "cboCurrency", ds, "ACURRENCY", 12);
    box->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    return box;
}

DBCheckBox *TrainingPageColumns::grantAidedBox(DataSource *ds) const
{
    auto *box = m_screen.makeDataControl<DBCheckBox>(m_page, "chkGrantAided", ds, "LGRANTAIDED", 12);
    box->setText(QString());
    // These two texts are the ones CourseSubjectBoxes::markGrantAided() writes into the same
    // field.
    box->setValueChecked(QStringLiteral("True"));
    box->setValueUnchecked(QStringLiteral("False"));
    return box;
}

void TrainingPageColumns::addLeft(QWidget *caption, QWidget *control, QWidget *button)
{
    m_left->addWidget(caption, m_leftRow, 0);
    m_left->addWidget(control, m_leftRow, 1);
    if (button)
        m_left->addWidget(button, m_leftRow, 2);
    ++m_leftRow;
}

void TrainingPageColumns::addRight(QWidget *caption, QWidget *control)
{
    m_right->addWidget(caption, m_rightRow, 0);
    m_right->addWidget(control, m_rightRow, 1);
    ++m_rightRow;
}

void TrainingPageColumns::finish()
{
    m_left->setColumnStretch(1, 1);
    m_right->setColumnStretch(1, 1);
    // With three rows placed, m_leftRow is 3, the empty row beneath them, which now takes all
    // spare height.
    m_left->setRowStretch(m_leftRow, 1);
    m_right->setRowStretch(m_rightRow, 1);
}
