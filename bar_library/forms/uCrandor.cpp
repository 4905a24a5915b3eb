/*
 * Carries out the automation calls on one static Library record, so a call on any object acts on
 * the same data module, transfer picture and form. CreateLib fills the record, SetProduct connects
 * its databases, and each SetImage followed by WriteImageList hands one icon to the form. Execute
 * then binds the user to the queries and shows the form, and FreeLib takes the set down. Calls
 * that need the set fail with an exception when CreateLib has not run.
 */
#include "uCrandor.h"

#include "UnityId.h"
#include "d_Global.h"
#include "fManage.h"

#include "AutomationError.h"
#include "Field.h"

#include <QPixmap>
#include <QPointer>
#include <memory>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// What the loaded library holds for the object in use.
struct Library
{
    QString productCode;
    QString productIni;
    std::unique_ptr<crandor::TdmGlobal> dm;
    std::unique_ptr<QImage> transfer;
    // Does not own the form: it turns null by itself when the form is deleted, which is how the
    // code here notices that the user has closed it.
    QPointer<TfrmManage> form;
};

Library &loadedLibrary()
{
    static Library library;
    return library;
}

Library &createdLibrary()
{
    Library &library = loadedLibrary();
    // The form is left out of this test because it may already have closed; WriteImageList and
    // Execute check for it themselves.
    if (!library.dm || !library.transfer)
        throw std::runtime_error("The bar manager library has not been created (CreateLib).");
    return library;
}

} } // namespace KESTRUM_UNITY_ID

TOutlookBar::TOutlookBar()
{
    members()
        .method("Execute", [this] { Execute(); })
        .setter("Product", [this](const QVariant &v) { SetProduct(automation::toString(v)); })
        .method("WriteImageList", [this] { WriteImageList(); })
        .setter("SetImage", [this](const QVariant &v) { SetImage(v); })
        .setter("SetSigla", [this](const QVariant &v) { SetSigla(v); })
        .method("FreeLib", [this] { FreeLib(); })
        .method("CreateLib", [this] { CreateLib(); })
        .property("UserName", [this] { return m_userName; },
                  [this](const QVariant &v) { SetUserName(automation::toString(v)); });
}

TOutlookBar::~TOutlookBar() = default;

crandor::TdmGlobal *TOutlookBar::DataModule()
{
    return KESTRUM_UNITY_ID::loadedLibrary().dm.get();
}

TfrmManage *TOutlookBar::ManagerForm()
{
    return KESTRUM_UNITY_ID::loadedLibrary().form.data();
}

QString TOutlookBar::ProductCode()
{
    return KESTRUM_UNITY_ID::loadedLibrary().productCode;
}

QString TOutlookBar::ProductIni()
{
    return KESTRUM_UNITY_ID::loadedLibrary().productIni;
}

QImage TOutlookBar::PictureOf(const QVariant &picture)
{
    if (!picture.isValid() || picture.isNull())
        return {};
    // The types are compared exactly, with no conversion tried, so a file name or a number ends in
    // the type mismatch below.
    if (picture.metaType() == QMetaType::fromType<QImage>())
        return picture.value<QImage>();
    if (picture.metaType() == QMetaType::fromType<QPixmap>())
        return picture.value<QPixmap>().toImage();
    throw AutomationError::standard(AutomationError::Kind::TypeMismatch);
}

void TOutlookBar::CreateLib()
{
    KESTRUM_UNITY_ID::Library &library = KESTRUM_UNITY_ID::loadedLibrary();
    // One set at a time: a form left from an earlier object goes with its data module.
    delete library.form.data();
    library.dm = std::make_unique<crandor::TdmGlobal>();
    library.transfer = std::make_unique<QImage>();
    // The form has no parent and keeps a reference to the data module, so the module must exist
    // first and must be destroyed after it.
    auto *form = new TfrmManage(*library.dm);
    form->FixedBarCount = 6;
    library.form = form;
}

void TOutlookBar::SetProduct(const QString &product)
{
    KESTRUM_UNITY_ID::Library &library = KESTRUM_UNITY_ID::createdLibrary();
    // The settings file name is derived from the upper-case code, so "kestrum" and "KESTRUM" lead
    // to the same file.
    library.productCode = product.toUpper();
    library.productIni = crandor::ProductIniName(library.productCode);
    library.dm->ProductCode = library.productCode;
    library.dm->ConnectDatabases(library.productIni);
}

void TOutlookBar::SetSigla(const QVariant &)
{
    // The caller passes its company logo; the manager shows none.
}

// There is a single transfer slot, so a second SetImage before WriteImageList replaces the first
// picture. A value of the wrong type raises before the assignment and leaves the earlier picture
// in place.
void TOutlookBar::SetImage(const QVariant &picture)
{
    *KESTRUM_UNITY_ID::createdLibrary().transfer = PictureOf(picture);
}

void TOutlookBar::WriteImageList()
{
    KESTRUM_UNITY_ID::Library &library = KESTRUM_UNITY_ID::createdLibrary();
    if (!library.form)
        throw std::runtime_error("The bar manager form is not open.");
    // The slot is not emptied here: calling WriteImageList twice after one SetImage appends the
    // same picture twice. The order of these calls decides the icon order.
    library.form->AppendIcon(*library.transfer);
}

void TOutlookBar::Execute()
{
    KESTRUM_UNITY_ID::Library &library = KESTRUM_UNITY_ID::createdLibrary();
    if (!library.form)
        throw std::runtime_error("The bar manager form is not open.");
    crandor::TdmGlobal &dm = *library.dm;
    const QString user = crandor::BarUser(m_userName);
    dm.qryToolbars.paramByName(QStringLiteral("AUser")).setValue(user);
    dm.qryComponents.paramByName(QStringLiteral("Auser")).setValue(user);
    // The user's security code; a user the product does not know gets none, so that no
    // button shows as restricted.
    QString securityCode;
    // Closing first makes open() run the query again instead of going on with rows from an earlier
    // call.
    dm.qryUsers.close();
    dm.qryUsers.open();
    for (dm.qryUsers.first(); !dm.qryUsers.eof(); dm.qryUsers.next()) {
        if (dm.qryUsers.fieldByName(QStringLiteral("cusercode")).asString().compare(m_userName, Qt::CaseInsensitive) == 0) {
            securityCode = dm.qryUsers.fieldByName(QStringLiteral("asecuritycode")).asString();
            break;
        }
    }
    dm.qryUsers.close();
    // Despite its name, this parameter receives the security code found above, not the user name.
    dm.qrySecAcc.paramByName(QStringLiteral("usercode")).setValue(securityCode);
    library.form->User = m_userName;
    library.form->ProductIni = library.productIni;
    // show() triggers the form's showEvent, so the query parameters, the user and the settings
    // file must all be set before it. It returns at once, while the form stays open.
    library.form->show();
}

// Goes through loadedLibrary rather than createdLibrary, so a call before CreateLib, or a second
// one, finds null pointers and does nothing instead of throwing. The product code and settings
// file name are kept until the next SetProduct.
void TOutlookBar::FreeLib()
{
    KESTRUM_UNITY_ID::Library &library = KESTRUM_UNITY_ID::loadedLibrary();
    if (library.dm) {
        library.dm->qryMessages.close();
        library.dm->tbllang.close();
    }
    library.transfer.reset();
    // The form frees itself when closed; it must not outlive its data module.
    delete library.form.data();
    library.dm.reset();
}
