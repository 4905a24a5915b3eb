// Test helper: waits for a line on standard input (so that two copies start together),
// then writes <prefix>0 .. <prefix><count-1> into [<section>] of the given file.
#include "IniFile.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: ini_test_writer <file> <section> <prefix> <count>\n", stderr);
        return 2;
    }
    QTextStream in(stdin);
    in.readLine();
    IniFile ini(args.at(1));
    const int count = args.at(4).toInt();
    try {
        for (int i = 0; i < count; ++i)
            ini.writeInteger(args.at(2), args.at(3) + QString::number(i), i);
    } catch (const IniFileError &e) {
        std::fputs(e.what(), stderr);
        return 1;
    }
    return 0;
}
