/*
 * Gives callers access by name to an object's members and converts the values that pass through.
 * The public calls run inside guard(), which turns a standard exception into an AutomationError,
 * and reach the members through the virtual putProperty, getProperty and invoke. Those answer
 * false for an unknown name, and the public call then tries the other kind of access or raises the
 * error.
 */
#include "AutomationObject.h"

#include "AutomationError.h"
#include "UnityId.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <exception>

namespace { namespace KESTRUM_UNITY_ID {

// Changed by the base constructor and destructor alone; as copying is deleted, no object escapes
// the count. It is atomic so that objects may come and go on different threads.
std::atomic<int> instances{0};

// Runs one member access; a failure that is not already an automation error reaches the
// caller as one, with its own text.
template<class F>
auto guard(const QString &name, F &&f)
{
    // AutomationError derives from std::exception, so its handler must come first; otherwise a
    // BadParamCount would be rewrapped as Failed and lose its kind.
    try {
        return f();
    } catch (const AutomationError &) {
        throw;
    } catch (const std::exception &e) {
        throw AutomationError(QString::fromUtf8(e.what()), AutomationError::Kind::Failed, name);
    }
}

} } // namespace KESTRUM_UNITY_ID

AutomationObject::AutomationObject()
{
    ++KESTRUM_UNITY_ID::instances;
}

AutomationObject::~AutomationObject()
{
    --KESTRUM_UNITY_ID::instances;
}

int AutomationObject::instanceCount()
{
    return KESTRUM_UNITY_ID::instances.load();
}

void AutomationObject::setProperty(const QString &name, const QVariant &value)
{
    KESTRUM_UNITY_ID::guard(name, [&] {
        if (!putProperty(name, value))
            throw AutomationError::standard(AutomationError::Kind::UnknownName, name);
    });
}

QVariant AutomationObject::property(const QString &name)
{
    return KESTRUM_UNITY_ID::guard(name, [&] {
        QVariant value;
        if (getProperty(name, value))
            return value;
        // The bool decides, not the value: a getter that returns an empty QVariant has still
        // answered, and no method is tried.
        QVariantList none;
        if (invoke(name, none, value))
            return value;
        throw AutomationError::standard(AutomationError::Kind::UnknownName, name);
    });
}

QVariant AutomationObject::call(const QString &name, const QVariantList &args)
{
    // The named, non-const copy selects the by-reference overload; whatever the method changes is
    // dropped with it.
    QVariantList copy = args;
    return call(name, copy);
}

QVariant AutomationObject::call(const QString &name, QVariantList &args)
{
    return KESTRUM_UNITY_ID::guard(name, [&] {
        QVariant result;
        if (invoke(name, args, result))
            return result;
        // Reached when no method has the name. A method called with the wrong count has already
        // thrown from invoke().
        if (args.isEmpty() && getProperty(name, result))
            return result;
        throw AutomationError::standard(AutomationError::Kind::UnknownName, name);
    });
}

bool AutomationObject::putProperty(const QString &name, const QVariant &value)
{
    return m_members.set(name, value);
}

bool AutomationObject::getProperty(const QString &name, QVariant &value)
{
    return m_members.get(name, value);
}

bool AutomationObject::invoke(const QString &name, QVariantList &args, QVariant &result)
{
    return m_members.invoke(name, args, result);
}

namespace automation {

QVariant fromObject(const AutomationHandle &object)
{
    return QVariant::fromValue(object);
}

AutomationHandle toObject(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<AutomationHandle>())
        return {};
    return value.value<AutomationHandle>();
}

double toDouble(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw AutomationError::standard(AutomationError::Kind::TypeMismatch);
    return d;
}

int toInt(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    // Floating values skip toInt(), whose rounding sends 2.5 to 3, and go to nearbyint(), which
    // gives 2 in the default rounding mode. Text such as "-1.5" fails toInt() and arrives there
    // too.
    const int id = value.metaType().id();
    if (id != QMetaType::Double && id != QMetaType::Float) {
        const int i = value.toInt(&ok);
        if (ok)
            return i;
    }
    // A fractional value rounds to the nearest whole number, halves to even, as
    // automation conversions do.
    const double d = std::nearbyint(value.toDouble(&ok));
    // The range is tested before the cast, because casting a double such as 1e12 to int is
    // undefined.
    if (!ok || d < INT_MIN || d > INT_MAX)
        throw AutomationError::standard(AutomationError::Kind::TypeMismatch);
    return static_cast<int>(d);
}

bool toBool(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (!value.canConvert<bool>())
        throw AutomationError::standard(AutomationError::Kind::TypeMismatch);
    return value.toBool();
}

QString toString(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (!value.canConvert<QString>())
        throw AutomationError::standard(AutomationError::Kind::TypeMismatch);
    return value.toString();
}

} // namespace automation
