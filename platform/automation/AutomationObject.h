#pragma once

#include "AutomationMembers.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class AutomationObject;

// Callers hold an automation object through a handle; releasing the last handle destroys
// the object (and may unload the library it came from).
using AutomationHandle = std::shared_ptr<AutomationObject>;

// A late-bound automation object: properties and methods reached by case-insensitive name.
// Each property set reaches the object at once, in the caller's order. An unknown member
// raises AutomationError "Unknown name."; any other failure of a member reaches the caller
// as an AutomationError carrying the member's text.
//
// As on the platform this stands in for, reading a property that is not there calls a
// method of that name without arguments, and calling a name without arguments that is not
// a method reads the property of that name.
//
// Implementations either register their members in the table (members(), the usual way)
// or override putProperty/getProperty/invoke for names decided at run time. A library may
// also expose a C++ interface by deriving from it; callers reach it with queryInterface.
class AutomationObject
{
public:
    AutomationObject();
    virtual ~AutomationObject();
    AutomationObject(const AutomationObject &) = delete;
    AutomationObject &operator=(const AutomationObject &) = delete;

    void setProperty(const QString &name, const QVariant &value);
    QVariant property(const QString &name);

    // Calls a method with arguments passed by value.
    QVariant call(const QString &name, const QVariantList &args = {});
    // Calls a method whose arguments it may change (arguments passed by reference).
    QVariant call(const QString &name, QVariantList &args);

    // The object's C++ interface T, or nullptr when it does not implement it.
    template<class T>
    T *queryInterface()
    {
        return dynamic_cast<T *>(this);
    }

    // Objects of this class alive in this module (program or library); a library's
    // DllCanUnloadNow answers from it.
    static int instanceCount();

protected:
    // Each returns false when the object has no such member; the default implementations
    // look the name up in members().
    virtual bool putProperty(const QString &name, const QVariant &value);
    virtual bool getProperty(const QString &name, QVariant &value);
    virtual bool invoke(const QString &name, QVariantList &args, QVariant &result);

    AutomationMembers &members() { return m_members; }
    const AutomationMembers &members() const { return m_members; }

private:
    AutomationMembers m_members;
};

Q_DECLARE_METATYPE(AutomationHandle)

namespace automation {

// The object's interface T sharing ownership with the handle; null when the object has none.
template<class T>
std::shared_ptr<T> queryInterface(const AutomationHandle &object)
{
    if (!object)
        return {};
    T *iface = object->template queryInterface<T>();
    return iface ? std::shared_ptr<T>(object, iface) : std::shared_ptr<T>();
}

// An object handle as a value (a method may return an object) and back; toObject gives
// a null handle when the value holds no object.
QVariant fromObject(const AutomationHandle &object);
AutomationHandle toObject(const QVariant &value);

// Conversions of argument and property values for implementations: an empty value is
// 0 / "" / false; a value that cannot be converted raises "Type mismatch.".
double toDouble(const QVariant &value);
int toInt(const QVariant &value);
bool toBool(const QVariant &value);
QString toString(const QVariant &value);

} // namespace automation
