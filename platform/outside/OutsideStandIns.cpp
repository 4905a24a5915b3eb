#include "OutsideStandIns.h"

#include "Automation.h"
#include "DialogService.h"
#include "Ivrosset.h"

#include <memory>

TOutsideStandIn::TOutsideStandIn(const Description &description)
    : m_description(description)
{
    for (const QString &name : m_description.properties) {
        members().property(
            name,
            [this, name] {
                for (const auto &[key, value] : m_values) {
                    if (key.compare(name, Qt::CaseInsensitive) == 0)
                        return value;
                }
                return QVariant();
            },
            [this, name](const QVariant &value) {
                for (auto &entry : m_values) {
                    if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                        entry.second = value;
                        return;
                    }
                }
                m_values.append({name, value});
            });
    }
    for (const QString &name : m_description.windowMethods) {
        members().method(name, [this, name](QVariantList &args) {
            showWindow(name, args);
            return QVariant();
        });
    }
    for (const QString &name : m_description.quietMethods)
        members().method(name, [] {});
}

void TOutsideStandIn::showWindow(const QString &method, const QVariantList &args)
{
    QString text = m_description.title + QStringLiteral(" (") + m_description.progId + QStringLiteral(") is not installed on this machine.\n\n")
                   + QStringLiteral("It was asked to run ") + method;
    if (!args.isEmpty()) {
        QStringList shown;
        for (const QVariant &arg : args)
            shown << arg.toString();
        text += QStringLiteral("(") + shown.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    if (!m_values.isEmpty()) {
        text += QStringLiteral(" with");
        for (const auto &[name, value] : m_values)
            text += QStringLiteral("\n  ") + name + QStringLiteral(" = ") + value.toString();
    }
    text += QLatin1Char('.');
    DialogService::instance().messageBox(m_description.title, text, DialogService::Information, DialogService::Ok);
}

const QList<TOutsideStandIn::Description> &OutsideStandInDescriptions()
{
    auto list = [](std::initializer_list<const char *> names) {
        QStringList result;
        for (const char *name : names)
            result << QString::fromLatin1(name);
        return result;
    };
    static const QList<TOutsideStandIn::Description> descriptions = {
        {QStringLiteral("Quenmar.PurgeObject"), QStringLiteral("Data purge"), list({"IniFile", "Product", "DatabaseType"}),
         list({"LoadPurge"}), {}},
        {QStringLiteral("Tessorin.TReporter"), QStringLiteral("Report list"), list({"IniFile", "AppTitle", "AllowGraph", "UserCode"}),
         list({"wpShowReportList"}), {}},
        {QStringLiteral("Tessorin.GraphWizard"), QStringLiteral("Graph wizard"), list({"IniFile", "AppName"}), list({"LoadChartWizard"}), {}},
        {QStringLiteral("Tessorin.TRepWizard"), QStringLiteral("Report wizard"), list({"IniFile", "AppTitle", "DatabaseType"}),
         list({"wpShowReportWizard"}), {}},
        {QStringLiteral("Brolleck.BrolleckObject"), QStringLiteral("Mail merge letters"),
         list({"IniFile", "Product", "MasterTable", "DatabaseType", "RefNumber"}), list({"ShowTemplateList", "CreateNewTemplate"}), {}},
        {QStringLiteral("Kallidor.KallidorExportObject"), QStringLiteral("Import and export"),
         list({"IniFile", "KeyField", "DatabaseType", "IsImport", "Product"}), list({"LoadImportExport"}), {}},
        {QStringLiteral("Halvric.ContactUsObject"), QStringLiteral("Contact form"), list({"IniFile"}), list({"LoadContactUsForm"}), {}},
        {QStringLiteral("Sarnov.SarnovListObject"), QStringLiteral("Organisation chart list"), {}, list({"wpShowOrgList"}), {}},
        {QStringLiteral("Orvandel.Organization"), QStringLiteral("Organisation chart"), list({"StaffNo", "IniFile", "Product", "DBType"}),
         list({"RunVisio"}), list({"OpenDatabase", "CloseDatabase"})},
        {QStringLiteral("Halvern.HalvernObj"), QStringLiteral("User and security administration"),
         list({"Product", "IniFile", "MasterTable", "MainTblFld1", "MainTblFld2", "DbListType"}), list({"LoadSecurityForm"}), {}},
        {QStringLiteral("Dobrennic.Dobrennic"), QStringLiteral("Employee wizard"), list({"Addemployee"}), list({"view"}), {}},
    };
    return descriptions;
}

void RegisterOutsideStandIns()
{
    for (const TOutsideStandIn::Description &description : OutsideStandInDescriptions())
        automation::registerFactory(description.progId, [description] { return std::make_shared<TOutsideStandIn>(description); });
    RegisterIvrossetStandIn();
}
