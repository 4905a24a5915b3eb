#include "Superlab.h"

#include "Aliases.h"
#include "Database.h"
#include "DBDataLink.h"
#include "DialogService.h"
#include "RowWriter.h"
#include "WidgetFactory.h"
#include "uConnections.h"

#include <QMouseEvent>

TSuperLabel::TSuperLabel(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::IBeamCursor);    // Captions are written as menu texts are ("Focus && Execute" shows one "&"): a label
    // reads them so even before a form gives it the control it names.
    setBuddy(this);
}

TSuperLabel::TSuperLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::IBeamCursor);    // Captions are written as menu texts are ("Focus && Execute" shows one "&"): a label
    // reads them so even before a form gives it the control it names.
    setBuddy(this);
}

TSuperLabel *NewFieldCaption(QWidget *parent, const char *name, const QString &text, const QString &fieldNo)
{
    auto *label = widgets::make<TSuperLabel>(parent, name, text);
    label->FieldNo = fieldNo;
    label->IniFile = QStringLiteral("Reraru.Ini");
    return label;
}

Database &SuperLabelSystemDatabase(const QString &iniFile)
{
    Q_UNUSED(iniFile); // every settings file of this program names the one system database
    return RequireSystemDatabase(aliases::VezozaVU());
}

QVariant LabelFieldKey(const QString &fieldNo)
{
    bool ok = false;
    const int number = fieldNo.trimmed().toInt(&ok);
    return ok ? QVariant(number) : QVariant(fieldNo);
}

void TSuperLabel::Rename()
{
    if (PreventChange)
        return;
    QString answer = text();
    if (!DialogService::instance().inputQuery(QStringLiteral("Change Label Caption"),
                                              QStringLiteral("Please enter a caption"), answer)
        || answer.isEmpty())
        return;
    Database &db = SuperLabelSystemDatabase(IniFile);
    if (FieldNo.isEmpty())
        return;
    rows::upsert(db, QStringLiteral("LABEL"), {{QStringLiteral("AFIELD"), LabelFieldKey(FieldNo)}},
                 {{QStringLiteral("CAPTION"), answer}});
    setText(answer);
}

void TSuperLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    DBDataLink::run([this] { Rename(); });
}
