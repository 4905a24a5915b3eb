#pragma once

#include <QString>
#include <stdexcept>

// The error of a failed automation step: creating an object, attaching to a running one,
// reaching a member, or a member's own failure. The message is the platform's dispatch
// text ("Invalid class string", "Unknown name.", ...), so the caller's error box reads as
// it did; kind() lets code tell the cases apart and name() says which ProgID or member
// was concerned.
class AutomationError : public std::runtime_error
{
public:
    enum class Kind {
        Failed,               // a member's own failure, with the member's text
        InvalidClassString,   // "Invalid class string": the ProgID is not known
        ClassNotRegistered,   // "Class not registered": its library cannot be loaded
        ClassNotAvailable,    // "ClassFactory cannot supply requested class"
        OperationUnavailable, // "Operation unavailable": no running object of the ProgID
        UnknownName,          // "Unknown name.": no such property or method
        BadParamCount,        // "Invalid number of parameters."
        TypeMismatch,         // "Type mismatch."
    };

    explicit AutomationError(const QString &message, Kind kind = Kind::Failed,
                             const QString &name = {});

    // An error of the given kind with the platform's standard text.
    static AutomationError standard(Kind kind, const QString &name = {});

    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }
    // The ProgID or member name the error concerns (empty when not known).
    QString name() const { return m_name; }

private:
    QString m_message;
    Kind m_kind;
    QString m_name;
};
