/*
 * Builds the exception that carries a failed automation step, storing its text both as UTF-8 in
 * the std::runtime_error base, for what(), and as a QString for message().
 */
#include "AutomationError.h"

AutomationError::AutomationError(const QString &message, Kind kind, const QString &name)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_kind(kind)
    , m_name(name)
{
}

AutomationError AutomationError::standard(Kind kind, const QString &name)
{
    QString text;
    // There is no default case, so a kind added to the enum without a case here would produce an
    // error with an empty text.
    switch (kind) {
    case Kind::Failed:
        text = QStringLiteral("Unspecified error");
        break;
    case Kind::InvalidClassString:
        text = QStringLiteral("Invalid class string");
        break;
    case Kind::ClassNotRegistered:
        text = QStringLiteral("Class not registered");
        break;
    case Kind::ClassNotAvailable:
        text = QStringLiteral("ClassFactory cannot supply requested class");
        break;
    case Kind::OperationUnavailable:
        text = QStringLiteral("Operation unavailable");
        break;
    case Kind::UnknownName:
        text = QStringLiteral("Unknown name.");
        break;
    case Kind::BadParamCount:
        text = QStringLiteral("Invalid number of parameters.");
        break;
    case Kind::TypeMismatch:
        text = QStringLiteral("Type mismatch.");
        break;
    }
    return AutomationError(text, kind, name);
}
