/*
 * Stores the pieces of a built name in postname.ini, each in a numbered section with its field,
 * prefix, suffix and First value, beside a switch for using them. Read and Write must agree on the
 * numbering, because Read counts up from field1 until a field name is empty.
 */
#include "uPostName.h"

#include "IniFile.h"
#include "Paths.h"
#include "uSettings.h"

#include <QDir>
#include <QFileInfo>

namespace postname {

QString FileName()
{
    return paths::join(paths::join(GetGlobalSystemDirectory(), QStringLiteral("inifiles")), QStringLiteral("postname.ini"));
}

Builder Read()
{
    const IniFile ini(FileName());
    Builder builder;
    builder.use = ini.readBool(QStringLiteral("use"), QStringLiteral("On"), false);
    for (int n = 1;; ++n) {
        const QString section = QStringLiteral("field%1").arg(n);
        const QString field = ini.readString(section, QStringLiteral("fieldname"));
        if (field.isEmpty())
            break;
        builder.pieces << Piece{ini.readString(section, QStringLiteral("prefix")), field,
                                ini.readString(section, QStringLiteral("suffix")), ini.readString(section, QStringLiteral("First"))};
    }
    return builder;
}

void Write(const Builder &builder)
{
    const QString file = FileName();
    QDir().mkpath(QFileInfo(file).absolutePath());
    IniFile ini(file);
    // Every section is cleared first, so pieces left from a longer list cannot be read back after
    // the new ones.
    for (const QString &section : ini.readSections())
        ini.eraseSection(section);
    ini.writeBool(QStringLiteral("use"), QStringLiteral("On"), builder.use);
    int n = 0;
    for (const Piece &piece : builder.pieces) {
        // A blank field name would end the reading early. Such a piece is skipped without using up
        // a number: A, blank, C become field1 and field2.
        if (piece.fieldName.trimmed().isEmpty())
            continue;
        const QString section = QStringLiteral("field%1").arg(++n);
        ini.writeString(section, QStringLiteral("prefix"), piece.prefix);
        ini.writeString(section, QStringLiteral("fieldname"), piece.fieldName);
        ini.writeString(section, QStringLiteral("suffix"), piece.suffix);
        ini.writeString(section, QStringLiteral("First"), piece.first);
    }
}

} // namespace postname
