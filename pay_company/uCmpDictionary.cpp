/*
 * Holds the fixed table and field descriptions of the company set-up screens and writes them into
 * the data dictionary. The seeding first adds the missing TABLES rows, then passes the full label
 * list to RegisterLabels. That list is built from kFields, with text widths looked up in the
 * declared schema, so a width is not repeated here.
 */
#include "uCmpDictionary.h"

#include "Aliases.h"
#include "Database.h"
#include "Schema.h"
#include "UnityId.h"

namespace cmpdictionary {

namespace { namespace KESTRUM_UNITY_ID {

struct NumberedField
{
    int number;
    const char *table, *field, *caption, *type;
};

// As the screens number and caption them (logical columns are stored as text).
constexpr NumberedField kFields[] = {
    {5400, "TCurrncy", "ACurrency", "Currency", "A"},
    {5405, "TCurrncy", "ADescription", "Description", "A"},
    {5410, "TCurrncy", "NRate", "Rate", "N"},
    {5415, "TCurrncy", "LEuro", "Euro", "A"},
    {5420, "TCurrncy", "LDefault", "Default", "A"},
    {9200, "tcmpSP", "ASPCode", "Special Payment Code", "A"},
    {9210, "tcmpSP", "ASPDesc", "Description", "A"},
    {9220, "tcmpSP", "NRate", "Rate", "N"},
    {9230, "tcmpSP", "LTaxable", "Taxable", "A"},
    {9240, "tcmpSP", "LSupable", "Pensionable", "A"},
    {9250, "tcmpSP", "LPRSI", "PRSI", "A"},
    {9260, "tcmpSP", "Arate", "Frequency", "A"},
    {9100, "tcmpExp", "ASPCode", "Expense Code", "A"},
    {9110, "tcmpExp", "ASPDesc", "Description", "A"},
    {9120, "tcmpExp", "NRate", "Rate", "N"},
    {9130, "tcmpExp", "LTaxable", "Taxable", "A"},
    {9140, "tcmpExp", "LSupable", "Pensionable", "A"},
    {9150, "tcmpExp", "LPRSI", "PRSI", "A"},
    {9160, "tcmpExp", "LApproved", "Pre-Approved", "A"},
    {9170, "tcmpExp", "Lwaiting", "Wait for Approval", "A"},
    {9190, "tcmpExp", "AApprovedBy", "Approved By", "A"},
};

// A text column's declared width, 0 when the table or column is not declared.
int widthOf(const QString &table, const QString &field)
{
    // An undeclared table gives a null def; an empty list then stands in for its columns, and the
    // search ends in 0.
    const TableDef *def = Schema::instance().find(aliases::VezozaVU(), table);
    for (const ColumnDef &c : def ? def->columns : QList<ColumnDef>())
        if (c.name.compare(field, Qt::CaseInsensitive) == 0)
            return c.width;
    return 0;
}

} } // namespace KESTRUM_UNITY_ID

const QList<CompanyScreenTable> &CompanyScreenTables()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<CompanyScreenTable> tables{
        {QStringLiteral("qryCmpCur"), QStringLiteral("TCurrncy"), QStringLiteral("Currencies")},
        {QStringLiteral("qryCmpSP"), QStringLiteral("tcmpSP"), QStringLiteral("Company Allowances")},
        {QStringLiteral("qryCmpExp"), QStringLiteral("tcmpExp"), QStringLiteral("Company Expense Codes")},
    };
    return tables;
}

QList<LabelRegistration> CompanyScreenLabels()
{
    QList<LabelRegistration> labels;
    for (const auto &f : KESTRUM_UNITY_ID::kFields) {
        const QString table = QLatin1String(f.table), field = QLatin1String(f.field), type = QLatin1String(f.type);
        // Type "A" fields carry the declared width; the numeric ones, such as 5410 "Rate", get 0
        // without a schema lookup.
        labels.append({f.number, type == QLatin1String("A") ? KESTRUM_UNITY_ID::widthOf(table, field) : 0, QLatin1String(f.caption), table,
                       field, type});
    }
    return labels;
}

void SeedCompanyScreenDictionary(Database &dictionary)
{
    for (const CompanyScreenTable &t : CompanyScreenTables()) {
        // Both sides are put in upper case, so a row stored as "TCURRNCY" counts as TCurrncy. A
        // table already listed is skipped, which keeps its display name and query setting as they
        // are.
        if (dictionary.scalar(QStringLiteral("SELECT count(*) FROM TABLES WHERE upper(TABLENAME) = :t"), {{QStringLiteral("t"), t.table.toUpper()}})
                .toInt()
            > 0)
            continue;
        dictionary.execute(QStringLiteral("INSERT INTO TABLES (ATYPE, TABLENAME, TABLEDISPLAYNAME, ALLOWQUERY, DATASET) "
                                          "VALUES ('Company', :t, :d, 'True', :s)"),
                           {{QStringLiteral("t"), t.table}, {QStringLiteral("d"), t.displayName}, {QStringLiteral("s"), t.dataSet}});
    }
    // Runs even when no TABLES row was missing, so the labels are also offered to a dictionary
    // that already lists the tables.
    RegisterLabels(dictionary, CompanyScreenLabels());
}

} // namespace cmpdictionary
