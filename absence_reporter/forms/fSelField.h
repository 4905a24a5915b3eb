#pragma once

#include "uRepFiles.h"

#include <QDialog>

class QTableWidget;

// "Select Additional Fields": the additional columns of the absence rows, each ticked or
// not; OK writes the list to its file.
class TfrmSelField : public QDialog
{
    Q_OBJECT
public:
    TfrmSelField(const QList<absrep::AdditionalField> &fields, const QString &fileName, QWidget *parent = nullptr);
    QList<absrep::AdditionalField> fields() const;
    void setTicked(int row, bool ticked);
    void cmdOKClick();

    QTableWidget *grdFields;

private:
    QString m_fileName;
};
