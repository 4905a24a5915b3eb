#pragma once

#include "AutomationObject.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Stand-ins of the maker's separate components that have no work of their own here: report
// designer and printer, purge, mail merge, import and export, user administration, the
// contact form, the organisation charts and the employee wizard. Each accepts the properties
// and methods its callers use (any other name raises "Unknown name." as a missing member of
// the real component would) and, when one of its methods that would open the component's
// windows is called, shows a plain box that tells the user, in words, which component is not
// installed and what it would have done. Other methods (OpenDatabase, CloseDatabase of the
// organisation chart) do nothing.
class TOutsideStandIn : public AutomationObject
{
public:
    // What the component would have done for a call, in words ("It would have ..."), from the
    // method, its arguments and the values set; empty: a general sentence.
    using Purpose = std::function<QString(const QString &method, const QVariantList &args, const TOutsideStandIn &component)>;

    struct Description
    {
        QString progId;
        QString title;            // what the component is, in words, for the box
        QStringList properties;   // accepted properties
        QStringList windowMethods; // methods that show the box
        QStringList quietMethods; // methods that do nothing
        Purpose purpose = {};
    };

    explicit TOutsideStandIn(const Description &description);

    // The values set so far, in the order they were set.
    const QList<QPair<QString, QVariant>> &values() const { return m_values; }
    // The value of a property (its name without regard to case); invalid when never set.
    QVariant value(const QString &name) const;

    // The text of the box a window method shows.
    QString WindowText(const QString &method, const QVariantList &args) const;

private:
    void showWindow(const QString &method, const QVariantList &args);

    Description m_description;
    QList<QPair<QString, QVariant>> m_values;
};

// The components above, one description each.
const QList<TOutsideStandIn::Description> &OutsideStandInDescriptions();

// Registers every stand-in of OutsideStandInDescriptions under its ProgID, and the input-mask
// checker (Ivrosset.h) and the diary reminders (Jastrell.h), which have work of their own.
void RegisterOutsideStandIns();
