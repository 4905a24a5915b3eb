#pragma once

#include "fBasDia.h"
#include "fFilterContext.h"

class QCheckBox;
class QComboBox;

// "Filter": the simple filter dialog of two conditions (field, operator, value).
class TfrmFilterSim : public TfrmBasDia
{
    Q_OBJECT
public:
    TfrmFilterSim(const FilterContext &context, QWidget *parent = nullptr);
    // The distinct non-blank values of the chosen field.
    void fillValues(QComboBox *field, QComboBox *values);

    QCheckBox *cbx1, *cbx2;
    QComboBox *cboField1, *cboField2, *cboOp1, *cboOp2, *cboValue1, *cboValue2;

private:
    FilterContext m_context;
};
