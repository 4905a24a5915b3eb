#pragma once

#include "AutomationObject.h"
#include "IOutlookBar.h"

#include <QImage>
#include <QString>

class TfrmManage;
namespace crandor {
class TdmGlobal;
}

// "Crandor.OutlookBar": the thin object through which a program lets a user arrange one
// user's navigation bar. It creates the library's data module and the manager form
// (CreateLib), connects the product's databases (Product), takes the caller's icons one at a
// time (SetImage, WriteImageList), shows the form modeless (Execute) and frees the data
// module (FreeLib, after the form has closed itself).
//
// The product, the data module, the transfer picture and the form belong to the loaded
// library and are shared by every object of it; the user name belongs to the object.
class TOutlookBar : public AutomationObject, public IOutlookBar
{
public:
    TOutlookBar();
    ~TOutlookBar() override;

    void Execute() override;
    void SetProduct(const QString &product) override;
    void WriteImageList() override;
    void SetImage(const QVariant &picture) override;
    void SetSigla(const QVariant &picture) override;
    void FreeLib() override;
    void CreateLib() override;
    QString UserName() const override { return m_userName; }
    void SetUserName(const QString &user) override { m_userName = user; }

    // The library's shared parts (null before CreateLib and after FreeLib; the form is null
    // once it has closed).
    static crandor::TdmGlobal *DataModule();
    static TfrmManage *ManagerForm();
    static QString ProductCode();
    static QString ProductIni();

    // A picture value as the automation object receives it (QImage or QPixmap; an empty
    // value is a blank picture); raises "Type mismatch." for anything else.
    static QImage PictureOf(const QVariant &picture);

private:
    QString m_userName;
};
