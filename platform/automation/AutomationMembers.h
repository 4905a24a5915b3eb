#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <type_traits>
#include <utility>

// The member table of an automation object: properties and methods by case-insensitive
// name, each a small lambda, so that an object class reads like its interface list:
//
//     members()
//         .setter("IniFile", [this](const QVariant &v) { m_iniFile = v.toString(); })
//         .getter("Allowance", [this] { return m_allowance; })
//         .method("OpenDatabase", [this] { openDatabase(); })
//         .method("CalcAllowance", 8, [this](QVariantList &args) { calcAllowance(args); });
//
// A method takes either nothing (it then accepts no arguments) or the argument list,
// whose elements it may change (arguments passed by reference); it may return a value
// or nothing. A name may carry a getter, a setter and a method at once.
class AutomationMembers
{
public:
    using Getter = std::function<QVariant()>;
    using Setter = std::function<void(const QVariant &)>;
    using Method = std::function<QVariant(QVariantList &)>;
    static constexpr int AnyCount = -1;

    template<class G, class S>
    AutomationMembers &property(const QString &name, G &&get, S &&set)
    {
        getter(name, std::forward<G>(get));
        return setter(name, std::forward<S>(set));
    }

    template<class G>
    AutomationMembers &getter(const QString &name, G &&get)
    {
        entry(name).get = [g = std::forward<G>(get)]() mutable { return toVariant(g()); };
        return *this;
    }

    template<class S>
    AutomationMembers &setter(const QString &name, S &&set)
    {
        entry(name).set = Setter(std::forward<S>(set));
        return *this;
    }

    // The argument count is 0 when the method takes nothing, any count when it takes the list.
    template<class F>
    AutomationMembers &method(const QString &name, F &&fn)
    {
        constexpr bool takesList = std::is_invocable_v<std::decay_t<F> &, QVariantList &>;
        return method(name, takesList ? AnyCount : 0, std::forward<F>(fn));
    }

    // A method that must be called with exactly argCount arguments (AnyCount: any number).
    template<class F>
    AutomationMembers &method(const QString &name, int argCount, F &&fn)
    {
        Member &m = entry(name);
        m.argCount = argCount;
        m.call = wrapMethod(std::forward<F>(fn));
        return *this;
    }

    // Lookups; false when the name has no member of that kind. invoke() raises
    // "Invalid number of parameters." when the method's count does not match.
    bool get(const QString &name, QVariant &value) const;
    bool set(const QString &name, const QVariant &value) const;
    bool invoke(const QString &name, QVariantList &args, QVariant &result) const;

    bool contains(const QString &name) const;
    // Member names as registered, in no particular order.
    QStringList names() const;

private:
    struct Member
    {
        QString name;
        Getter get;
        Setter set;
        Method call;
        int argCount = AnyCount;
    };

    template<class R>
    static QVariant toVariant(R &&value)
    {
        using D = std::decay_t<R>;
        if constexpr (std::is_same_v<D, QVariant>)
            return std::forward<R>(value);
        else if constexpr (std::is_constructible_v<QVariant, R>)
            return QVariant(std::forward<R>(value));
        else
            return QVariant::fromValue(std::forward<R>(value));
    }

    template<class F>
    static Method wrapMethod(F &&fn)
    {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Fn &, QVariantList &>) {
            return [f = std::forward<F>(fn)](QVariantList &args) mutable -> QVariant {
                if constexpr (std::is_void_v<std::invoke_result_t<Fn &, QVariantList &>>) {
                    f(args);
                    return {};
                } else {
                    return toVariant(f(args));
                }
            };
        } else {
            static_assert(std::is_invocable_v<Fn &>,
                          "a method takes nothing or the argument list (QVariantList &)");
            return [f = std::forward<F>(fn)](QVariantList &) mutable -> QVariant {
                if constexpr (std::is_void_v<std::invoke_result_t<Fn &>>) {
                    f();
                    return {};
                } else {
                    return toVariant(f());
                }
            };
        }
    }

    static QString key(const QString &name) { return name.toCaseFolded(); }
    Member &entry(const QString &name);
    const Member *find(const QString &name) const;

    QHash<QString, Member> m_members;
};
