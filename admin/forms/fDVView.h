#pragma once

#include "forms/fBasDialog.h"

#include <memory>

class DBGrid;
class DataSource;
class Query;
class QLabel;
class QPushButton;
class QTabWidget;

// "Runtime Development View": the stored rows of one screen (its property settings and added
// controls) and the list of user-defined screens, with delete on the first two pages and
// insert, edit and save on the controls' page. Changes are written with their old values,
// so a row another user changed meanwhile is refused, never overwritten.
class TfrmDVView : public TfrmBasDialog
{
    Q_OBJECT
public:
    TfrmDVView(const QString &screenKey, const QString &caption, QWidget *parent = nullptr);
    ~TfrmDVView() override;

    QLabel *lblEditing;
    QTabWidget *pgcView;
    DBGrid *grdProps;
    DBGrid *grdComps;
    DBGrid *grdScreens;
    QPushButton *cmdDelProp;
    QPushButton *cmdInsComp;
    QPushButton *cmdEditComp;
    QPushButton *cmdDelComp;
    QPushButton *cmdSaveComp;
    QPushButton *cmdExit;
    std::unique_ptr<Query> qryProps;
    std::unique_ptr<Query> qryComps;
    std::unique_ptr<Query> qryScreens;

    void cmdDelPropClick();
    void cmdDelCompClick();
    void cmdSaveCompClick();

private:
    void applyChanges(Query &query);
    DataSource *m_propSource;
    DataSource *m_compSource;
    DataSource *m_screenSource;
};
