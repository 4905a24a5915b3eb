// kestrum-audit: prints the entries of a daily audit file (<global folder>audit/yyyymmdd.kol)
// in clear text, one line each, control characters escaped. A damaged file still shows every
// whole entry; where the damage is follows on the error output (exit code 1).
//
//   kestrum-audit --read-audit <file>
//   kestrum-audit <file>
#include "uAuditReader.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunAuditReader(QCoreApplication::arguments().mid(1), out, err);
}
