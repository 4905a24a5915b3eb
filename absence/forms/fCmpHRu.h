#pragma once

#include <QDialog>
#include <QString>

class DBEdit;
class DBGrid;
class DBNavigator;
class QLabel;
class QPushButton;
class TKOPopUpList;

// "Paid Leave Rules": one paid-leave rule of a holiday scheme (the current row of qryCmpHRu,
// put in insert or edit by the scheme page) with its pay bands (qryCmpHRes). OK and the band
// buttons need a category. A band confirmed in its dialog is written at once.
class TfrmCmpHRu : public QDialog
{
    Q_OBJECT
public:
    // The scheme's unit: exactly "Hours" shows the captions in hours.
    explicit TfrmCmpHRu(const QString &unit, QWidget *parent = nullptr);

    QString Unit;
    QLabel *lblCategory;
    DBEdit *edtARulName;
    TKOPopUpList *popCategory;
    QLabel *lblTimePerm;
    DBEdit *edtITimePerm;
    QLabel *lblRestrict;
    DBGrid *grdBands;
    QPushButton *cmdBandAdd;
    QPushButton *cmdBandEdit;
    QPushButton *cmdBandDelete;
    DBNavigator *navBands;
    QPushButton *cmdHelp;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // OK and band add need a category; band edit and delete also a band.
    void ApplyEnableRule();
    void cmdBandAddClick();
    void cmdBandEditClick();
    void cmdBandDeleteClick();

private:
    void openBand(bool adding);
};
