#pragma once

#include <QString>
#include <QVariant>

// The interface of the bar manager's automation object "Crandor.OutlookBar", in the order of
// its members. Late-bound callers reach the same members by name: Execute, Product (put),
// WriteImageList, SetImage (put, a picture), SetSigla (put, a picture), FreeLib, CreateLib,
// UserName (get and put). Every member raises its failure with the error's text.
class IOutlookBar
{
public:
    virtual ~IOutlookBar() = default;
    virtual void Execute() = 0;
    virtual void SetProduct(const QString &product) = 0;
    virtual void WriteImageList() = 0;
    virtual void SetImage(const QVariant &picture) = 0;
    virtual void SetSigla(const QVariant &picture) = 0;
    virtual void FreeLib() = 0;
    virtual void CreateLib() = 0;
    virtual QString UserName() const = 0;
    virtual void SetUserName(const QString &user) = 0;
};
