#pragma once

#include "fFilterContext.h"

#include <QDialog>

class QComboBox;
class QTableWidget;

// "Add Filter": one condition of a named filter: a report field and the ticked values of
// that field in the ticked databases (right click: Select All, Deselect All).
class TfrmAddFilter : public QDialog
{
    Q_OBJECT
public:
    TfrmAddFilter(const FilterContext &context, QWidget *parent = nullptr);

    // Fills the values of the chosen field (ticks from the settings file, default ticked).
    void cboFieldChange();
    // Ticks or unticks every value.
    void setAllTicked(bool ticked);
    void setTicked(int row, bool ticked);
    QStringList tickedValues() const;
    // Ticks exactly the values of a stored value list.
    void tickValuesOf(const QString &valueList);

    QComboBox *cboField;
    QTableWidget *grdValues;

private:
    FilterContext m_context;
};
