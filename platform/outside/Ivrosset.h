#pragma once

#include "AutomationObject.h"

#include <QString>

// Stand-in of the maker's input-mask checker "Ivrosset.IvrossetApp". The employee screens
// set FieldLabel, FieldValue and FieldMask, call Result (true when the value fits the mask)
// and, when it is false, show the text of ErrorMessage.
//
// Masks are written as the screens' edit masks are: "<characters>;<literals saved>;<blank>",
// the last two parts optional. The characters:
//   0 digit          9 digit or blank      # digit, "+", "-" or blank
//   L letter         l letter or blank
//   A letter/digit   a letter/digit or blank
//   C any character  c any character or blank
//   > upper case from here   < lower case from here   <> either case from here
//   \ the next character as it stands   _ a blank   ! (ignored)
//   anything else stands for itself (a literal such as "/", ":", "-" or "(").
// With "0" as second part the value holds no literals. A position that may be blank may also
// be left out. An empty value fits every mask: whether a field must be filled is the
// mandatory-field check's business.
class TIvrossetApp : public AutomationObject
{
public:
    TIvrossetApp();

    bool result() const;
    QString errorMessage() const;

private:
    QString m_fieldLabel;
    QString m_fieldValue;
    QString m_fieldMask;
};

// Whether a value fits an input mask of the syntax above.
bool ValueFitsInputMask(const QString &value, const QString &mask);

// Registers the stand-in's factory under "Ivrosset.IvrossetApp".
void RegisterIvrossetStandIn();
