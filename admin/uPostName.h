#pragma once

#include <QList>
#include <QString>

// inifiles/postname.ini of the global folder: whether post names are composed by the builder
// ([use] On) and its pieces ([field1], [field2], ... numbered without gaps: prefix, fieldname,
// suffix, First "Y" for the first letter only). The list ends at the first section without a
// field name.
namespace postname {

struct Piece
{
    QString prefix;
    QString fieldName;
    QString suffix;
    QString first; // "Y": the first letter only
};
struct Builder
{
    bool use = false;
    QList<Piece> pieces;
};

QString FileName();
Builder Read();
// Replaces every section. Pieces without a field name are left out, and the sections are
// numbered from 1 without gaps, so no piece is ever lost behind an empty one.
void Write(const Builder &builder);

} // namespace postname
