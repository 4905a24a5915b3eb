#pragma once

#include "AutomationObject.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// Stand-ins of the maker's separate components that have no work of their own here: report
// designer and printer, purge, mail merge, import and export, user administration, the
// contact form, the organisation charts and the employee wizard. Each accepts the properties
// and methods its callers use (any other name raises "Unknown name." as a missing member of
// the real component would) and, when one of its methods that would open the component's
// windows is called, shows a plain box naming the component, the call and the values it
// was given. Other methods (OpenDatabase, CloseDatabase of the organisation chart) do
// nothing.
class TOutsideStandIn : public AutomationObject
{
public:
    struct Description
    {
        QString progId;
        QString title;            // what the component is, for the box
        QStringList properties;   // accepted properties
        QStringList windowMethods; // methods that show the box
        QStringList quietMethods; // methods that do nothing
    };

    explicit TOutsideStandIn(const Description &description);

    // The values set so far, in the order they were set.
    const QList<QPair<QString, QVariant>> &values() const { return m_values; }

private:
    void showWindow(const QString &method, const QVariantList &args);

    Description m_description;
    QList<QPair<QString, QVariant>> m_values;
};

// The components above, one description each.
const QList<TOutsideStandIn::Description> &OutsideStandInDescriptions();

// Registers every stand-in of OutsideStandInDescriptions under its ProgID, and the input-mask
// checker (Ivrosset.h), which has work of its own.
void RegisterOutsideStandIns();
