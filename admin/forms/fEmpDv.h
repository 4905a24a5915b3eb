#pragma once

#include "forms/fBaseHR.h"

#include "uUserScreenRows.h"

#include <memory>

class DataSource;
class UpdateSql;

// A user-defined employee screen: the current employee's rows of the table that its tdvscrn
// row names, with the controls and settings the screen designer stored under its caption.
// One class for every caption; the form name is always "frmEmpDv".
class TfrmEmpDv : public TfrmBaseHR
{
    Q_OBJECT
public:
    // Prepares the user-screen query from the tdvscrn row of the caption and creates the
    // screen; a missing row, a table that does not exist or has no StaffNo, or a bad order
    // shows the error and creates nothing (null).
    static TfrmEmpDv *Create(const QString &caption);
    ~TfrmEmpDv() override;

    DataSource *dsEmpDv;
    userscreen::ScreenRow Screen;

protected:
    // The overlay of this screen is keyed by its caption and reads its own table; it is built
    // while the screen is created, whether or not run-time customisation is on.
    QString UserScreenName() const override;
    QString UserScreenTableName() const override;
    void ApplyUserDefinedScreen() override;

private:
    TfrmEmpDv(const userscreen::ScreenRow &screen, std::unique_ptr<UpdateSql> update);
    // Pairs each pick-list button of the Details page with its edit.
    void pairPickLists();
    // Heads the list's columns that the data dictionary does not name (FieldHeadings).
    void nameListColumns();

    std::unique_ptr<UpdateSql> updEmpDv;
};
