// kestrum-audit: prints the entries of a daily audit file (<global folder>audit/yyyymmdd.kol)
// in clear text, one line each.
//
//   kestrum-audit --read-audit <file>
//   kestrum-audit <file>
#include "Database.h"
#include "logfile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--read-audit"))
        args.removeFirst();
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kestrum-audit [--read-audit] <audit file>\n");
        return 2;
    }
    try {
        for (const QString &line : ReadAuditFile(args.first())) {
            const QByteArray text = line.toLocal8Bit();
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            std::fputc('\n', stdout);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "kestrum-audit: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
