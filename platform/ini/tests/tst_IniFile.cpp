/*
 * Checks IniFile against real files on disk. A typical test writes raw bytes into a new folder,
 * reads or writes through one or more IniFile objects, then compares the values, the bytes left in
 * the file, its inode or the number of parses. The objects work on state shared across the
 * process: the Windows folder comes from an environment variable, and parseCount() and the settle
 * time are static. So tests that count parses take a starting value first and compare against it,
 * and they set the settle time to zero before reading. Tests that tell a rewrite from an untouched
 * file by inode keep the old file open meanwhile.
 */
#include "IniFile.h"
#include "IniReadScope.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

// Each test gets its own Windows folder, so bare names never meet another test's files.
QString freshWindowsDir()
{
    const QString dir = testenv::newDir(QStringLiteral("win"));
    // The variable belongs to the whole process and is not put back, so it goes on naming the last
    // folder made here. A test that opens a file by bare name has to call this before its first
    // IniFile.
    qputenv("KESTRUM_WINDOWS_DIR", dir.toUtf8());
    return dir;
}

// Nearly each oddity here answers to a row or list in ProfileRulesForReads: an entry before the
// first section, outer blanks, a key repeated in another case, an empty value, a line without "=",
// blanks inside the brackets, a second "=" and a second block of the same section. A changed line
// or order changes the lists and the index expected there.
const QByteArray kHandWritten =
    "; settings written by hand\r\n"
    "orphan=before any section\r\n"
    "[Program]\r\n"
    "  GlobalSystemDirectory =  /srv/kestrum/global/  \r\n"
    "Path=/opt/first\r\n"
    "PATH=/opt/second\r\n"
    "EmptyValue=\r\n"
    "NoEqualsSign\r\n"
    "\r\n"
    "[ user ]\r\n"
    "UserName=abc=def\r\n"
    "[PROGRAM]\r\n"
    "Later=only in the second block\r\n"
    "Path=/opt/third\r\n";

} } // namespace KESTRUM_UNITY_ID

TEST(IniFile, BareNameIsFoundInWindowsFolderWhateverTheCase)
{
    const QString win = KESTRUM_UNITY_ID::freshWindowsDir();
    testenv::writeFile(win + QStringLiteral("/ReRaRu.INI"), KESTRUM_UNITY_ID::kHandWritten);
    // The name asked for differs in case from the file on disk, so opening the exact name on a
    // case-sensitive file system would find nothing.
    const IniFile ini(QStringLiteral("Reraru.Ini"));
    // fileName() gives the spelling found in the folder, not the one passed to the constructor.
    EXPECT_EQ(ini.fileName(), win + QStringLiteral("/ReRaRu.INI"));
    EXPECT_EQ(ini.readString(QStringLiteral("program"), QStringLiteral("globalsystemdirectory")),
              QStringLiteral("/srv/kestrum/global/"));
}

TEST(IniFile, ProfileRulesForReads)
{
    const QString win = KESTRUM_UNITY_ID::freshWindowsDir();
    testenv::writeFile(win + QStringLiteral("/Mixed.Ini"), KESTRUM_UNITY_ID::kHandWritten);
    const IniFile ini(QStringLiteral("mixed.ini"));
    // This text does not occur in the file, so a row that expects it proves the key was not found,
    // while EmptyValue has to give an empty text instead.
    const QString missing = QStringLiteral("<default>");
    struct Case
    {
        const char *section;
        const char *key;
        const char *expected;
    };
    const Case cases[] = {
        {"PROGRAM", "GLOBALSYSTEMDIRECTORY", "/srv/kestrum/global/"}, // trimmed, any case
        {"Program", "path", "/opt/first"}, // first of duplicate keys
        {"Program", "Later", "<default>"}, // second block of a duplicate section is not seen
        {"Program", "EmptyValue", ""}, // present but empty: not the default
        {"Program", "NoEqualsSign", "<default>"},
        {"User", "UserName", "abc=def"}, // value is everything after the first "="
        {"", "orphan", "<default>"}, // entries before any section belong to none
        {"Nowhere", "Path", "<default>"},
    };
    for (const Case &c : cases) {
        // Runs the lookup with the same default for each row; the streamed section and key tell
        // which row failed.
        EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), missing),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;
    }
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("USER")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("program"), QStringLiteral("emptyvalue")));
    // A key that stands just in the second [PROGRAM] block is absent for valueExists() too, in
    // line with what readString() gives for it.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("program"), QStringLiteral("later")));
    // Section names come in file order and trimmed, so "[ user ]" is listed as "user". The second
    // block [PROGRAM] adds no entry, and the spelling of the first block is the one kept.
    EXPECT_EQ(ini.readSections(), (QStringList{QStringLiteral("Program"), QStringLiteral("user")}));
    // Path and PATH count as one key, listed once in the first spelling. The line without "=" is
    // left out, and so is Later from the second block.
    EXPECT_EQ(ini.readSection(QStringLiteral("program")),
              (QStringList{QStringLiteral("GlobalSystemDirectory"), QStringLiteral("Path"),
                           QStringLiteral("EmptyValue")}));
    // Entry 1 is the second key of the section. It carries the first of the duplicate values, and
    // the line is rebuilt as key, "=", value.
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("program")).at(1), QStringLiteral("Path=/opt/first"));
}

TEST(IniFile, MissingFileGivesDefaults)
{
    const QString dir = testenv::newDir();
    const IniFile ini(dir + QStringLiteral("/none.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 7), 7);
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true));
    EXPECT_EQ(ini.readDate(QStringLiteral("S"), QStringLiteral("K"), QDate(2001, 2, 3)), QDate(2001, 2, 3));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("S")));
    EXPECT_TRUE(ini.readSections().isEmpty());
    // Neither the constructor nor the reads may create the file they did not find.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/none.ini")));
}

// A run that reads the same settings for many records reads each file once; another
// program's change is seen once the scope ends, the run's own writes at once.
TEST(IniFile, AReadScopeReadsEachFileOnce)
{
    const IniFile::ScopedSettleTime settled(0);
    const QString path = testenv::newDir() + QStringLiteral("/Run.ini");
    testenv::writeFile(path, "[S]\nk=1\n");
    const IniFile ini(path);
    {
        const IniReadScope scope;
        // This first read inside the scope makes the copy that the scope holds on to. It has to
        // come before the file is changed below, or the scope would start out with k=2.
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
        testenv::writeFile(path, "[S]\nk=2\n[T]\n");
        // Taken after the first read, so the parse that filled the scope's copy is not counted.
        // The 100 reads and the section lookup that follow must add nothing to it.
        const int before = IniFile::parseCount();
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
        // [T] is already in the file but not in the scope's copy, so section lookups are answered
        // from the same copy as values.
        EXPECT_FALSE(ini.sectionExists(QStringLiteral("T")));
        EXPECT_EQ(IniFile::parseCount(), before);
        {
            const IniReadScope inner; // nested: the outer scope's copies serve
            // Another IniFile object on the same path still gets 1 although the file says 2: the
            // scope's copy goes with the file, not with the object that first read it.
            EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("S"), QStringLiteral("k")), 1);
        }
        // The write has to start from the file as it is now, not from the scope's older copy. The
        // file holds k=2, so after the write both m=3 and k=2 are visible; starting from the copy
        // would have put k=1 back and lost the other program's change.
        IniFile(path).writeString(QStringLiteral("S"), QStringLiteral("m"), QStringLiteral("3"));
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("m")), QStringLiteral("3"));
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("2"));
    }
    testenv::writeFile(path, "[S]\nk=4\n");
    // The same object that was used inside the scope sees the later change, so nothing of the
    // scope's copy stays behind in it.
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("4"));
}

TEST(IniFile, TypedReadsConvertOrFallBack)
{
    const QString dir = testenv::newDir();
    const QString path = dir + QStringLiteral("/typed.ini");
    // "hex" and "HEX" are one key as far as lookups go, so the value 0XfF is shadowed by 0x1F. d3
    // is a day that does not exist, and d4 has the year first.
    testenv::writeFile(path, "[T]\n"
                             "one=1\nzero=0\nword=True\nminus=-1\ntwo=2\nempty=\nhex=0x1F\nHEX=0XfF\n"
                             "dollar=$10\nneg=-42\nplus=+5\njunk=12abc\nhuge=99999999999\nbadhex=0x1G\n"
                             "d1=05/03/2021\nd2=5/3/2021\nd3=31/02/2021\nd4=2021-03-05\n"
                             "dt1=05/03/2021 14:30:15\ndt2=05/03/2021 9:05\nt1=14:30:15\nt2=25:00:00\n"
                             "f1=2.5\nf2=1e3\nf3=2,5\n");
    const IniFile ini(path);
    const QString t = QStringLiteral("T");

    // Each key is read with both defaults, which tells a converted value from a fallback: "word",
    // "empty" and "absent" echo the default, the others give the same answer twice. A number other
    // than zero is true, -1 and 0x1F included, while the word "True" is not understood.
    struct BoolCase
    {
        const char *key;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    };
    const BoolCase bools[] = {
        {"one", true, true},   {"zero", false, false}, {"word", false, true}, {"minus", true, true},
        {"two", true, true},   {"empty", false, true}, {"hex", true, true},   {"absent", false, true},
    };
    for (const BoolCase &c : bools) {
        EXPECT_EQ(ini.readBool(t, QString::fromLatin1(c.key), false), c.whenDefaultFalse) << c.key;
        EXPECT_EQ(ini.readBool(t, QString::fromLatin1(c.key), true), c.whenDefaultTrue) << c.key;
    }

    struct IntCase
    {
        const char *key;
        int expected;
    };
    // The default -999 stands for none of the values in the file. Both prefixes mean hexadecimal:
    // 0x1F is 16 + 15 = 31 and $10 is 16. A text has to convert as a whole, so 12abc does not give
    // 12, and 99999999999, beyond the 2147483647 of a 32-bit int, gives the default and not a
    // wrapped number.
    const IntCase ints[] = {{"one", 1},       {"hex", 31},    {"HEX", 31}, // first of HEX/hex
                            {"dollar", 16},   {"neg", -42},   {"plus", 5},   {"junk", -999},
                            {"huge", -999},   {"badhex", -999}, {"word", -999}, {"empty", -999}};
    for (const IntCase &c : ints)
        EXPECT_EQ(ini.readInteger(t, QString::fromLatin1(c.key), -999), c.expected) << c.key;

    const QDate def(1999, 1, 1);
    // Day comes before month: 05/03/2021 is the fifth of March, with or without leading zeros.
    EXPECT_EQ(ini.readDate(t, QStringLiteral("d1"), def), QDate(2021, 3, 5));
    EXPECT_EQ(ini.readDate(t, QStringLiteral("d2"), def), QDate(2021, 3, 5));
    // 31 February gives the default; it is not carried over into March.
    EXPECT_EQ(ini.readDate(t, QStringLiteral("d3"), def), def);
    EXPECT_EQ(ini.readDate(t, QStringLiteral("d4"), def), def);
    // readDate() takes no time after the date. The same text is accepted by readDateTime() below.
    EXPECT_EQ(ini.readDate(t, QStringLiteral("dt1"), def), def);

    const QDateTime defDt(def, QTime(1, 2, 3));
    EXPECT_EQ(ini.readDateTime(t, QStringLiteral("dt1"), defDt), QDateTime(QDate(2021, 3, 5), QTime(14, 30, 15)));
    EXPECT_EQ(ini.readDateTime(t, QStringLiteral("dt2"), defDt), QDateTime(QDate(2021, 3, 5), QTime(9, 5)));
    // A date without a time is read as midnight of that day.
    EXPECT_EQ(ini.readDateTime(t, QStringLiteral("d1"), defDt), QDateTime(QDate(2021, 3, 5), QTime(0, 0)));
    // A bad date gives the whole default, its time of 01:02:03 included, not a mix of default date
    // and midnight.
    EXPECT_EQ(ini.readDateTime(t, QStringLiteral("d3"), defDt), defDt);

    EXPECT_EQ(ini.readTime(t, QStringLiteral("t1")), QTime(14, 30, 15));
    // Hour 25 is out of range, so the default of 01:01 comes back.
    EXPECT_EQ(ini.readTime(t, QStringLiteral("t2"), QTime(1, 1)), QTime(1, 1));

    EXPECT_DOUBLE_EQ(ini.readFloat(t, QStringLiteral("f1")), 2.5);
    EXPECT_DOUBLE_EQ(ini.readFloat(t, QStringLiteral("f2")), 1000.0);
    // The decimal sign is a point. "2,5" gives the default, not 2 or 25.
    EXPECT_DOUBLE_EQ(ini.readFloat(t, QStringLiteral("f3"), -1.0), -1.0);
}

// Dates and times are read by the classic patterns exactly: "d/m/yyyy", a time after blanks
// where one is allowed, "h:n" with optional seconds; anything else gives the default.
TEST(IniFile, DateAndTimeTextsFollowTheClassicPatternsExactly)
{
    const QString path = testenv::newDir() + QStringLiteral("/dt.ini");
    const QString t = QStringLiteral("T");
    const QDate dateDef(1999, 1, 1);
    const QDateTime dateTimeDef(dateDef, QTime(1, 2, 3));
    const QTime timeDef(1, 1, 1);
    // One text is read by all three methods. A column that holds its default means that this
    // method refuses the text, so a row such as "9:05" shows at once that readTime() alone takes
    // it.
    struct Case
    {
        const char *text;
        QDate date;          // readDate (no time allowed)
        QDateTime dateTime;  // readDateTime
        QTime time;          // readTime
    };
    const QDate d(2021, 3, 5);
    // The three defaults differ from the values of the accepted rows. Rows two and three show that
    // a run of blanks and tabs may stand before the time and that seconds may be missing; the row
    // ending in " 14" shows that minutes may not. A year needs exactly four digits, and day, month
    // and hour take one or two.
    const Case cases[] = {
        {"5/3/2021", d, QDateTime(d, QTime(0, 0)), timeDef},
        {"05/03/2021 14:30", dateDef, QDateTime(d, QTime(14, 30)), timeDef},
        {"5/3/2021 \t 9:05:07", dateDef, QDateTime(d, QTime(9, 5, 7)), timeDef},
        {"5/3/21", dateDef, dateTimeDef, timeDef},
        {"5/3/20211", dateDef, dateTimeDef, timeDef},
        {"105/3/2021", dateDef, dateTimeDef, timeDef},
        {"5/3/2021x", dateDef, dateTimeDef, timeDef},
        {"5/3/2021 14", dateDef, dateTimeDef, timeDef},
        {"5/3/2021 14:", dateDef, dateTimeDef, timeDef},
        {"5/3/2021 14:30:", dateDef, dateTimeDef, timeDef},
        {"5/3/2021 14:30:15:01", dateDef, dateTimeDef, timeDef},
        {"5/3/202114:30", dateDef, dateTimeDef, timeDef},
        {"31/2/2021", dateDef, dateTimeDef, timeDef},
        {"5/3/2021 25:00", dateDef, dateTimeDef, timeDef},
        {"+5/3/2021", dateDef, dateTimeDef, timeDef},
        {"5-3-2021", dateDef, dateTimeDef, timeDef},
        {"\xd9\xa5/3/2021", dateDef, dateTimeDef, timeDef}, // an Arabic-Indic five is no digit here
        {"9:05", dateDef, dateTimeDef, QTime(9, 5)},
        {"23:59:59", dateDef, dateTimeDef, QTime(23, 59, 59)},
        {"9:5:7", dateDef, dateTimeDef, QTime(9, 5, 7)},
        {"123:00", dateDef, dateTimeDef, timeDef},
        {"9:60", dateDef, dateTimeDef, timeDef},
        {"9", dateDef, dateTimeDef, timeDef},
        {"", dateDef, dateTimeDef, timeDef},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The rows share one path, so each pass also depends on a new IniFile noticing that the
        // file has just been changed.
        testenv::writeFile(path, QByteArray("[T]\nk=") + c.text + "\n");
        const IniFile ini(path);
        EXPECT_EQ(ini.readDate(t, QStringLiteral("k"), dateDef), c.date);
        EXPECT_EQ(ini.readDateTime(t, QStringLiteral("k"), dateTimeDef), c.dateTime);
        EXPECT_EQ(ini.readTime(t, QStringLiteral("k"), timeDef), c.time);
    }
}

TEST(IniFile, TypedWritesUseTheClassicFormats)
{
    const QString path = testenv::newDir() + QStringLiteral("/w.ini");
    IniFile ini(path);
    const QString s = QStringLiteral("S");
    ini.writeBool(s, QStringLiteral("yes"), true);
    ini.writeBool(s, QStringLiteral("no"), false);
    ini.writeInteger(s, QStringLiteral("int"), -12);
    ini.writeDate(s, QStringLiteral("date"), QDate(2020, 1, 9));
    ini.writeDateTime(s, QStringLiteral("stamp"), QDateTime(QDate(2020, 12, 31), QTime(23, 5, 7)));
    ini.writeTime(s, QStringLiteral("time"), QTime(8, 0, 30));
    ini.writeFloat(s, QStringLiteral("float"), 0.1);
    // A line break inside a value would start a new line in the file, so it is stored as a blank.
    // The ë becomes the two UTF-8 bytes C3 AB.
    ini.writeString(s, QStringLiteral("text"), QStringLiteral("Zoë\nnext"));
    // The file did not exist before the first write. It gets its section once, its keys in the
    // order written and plain "\n" line ends. Booleans are stored as 1 and 0, and day, month and
    // hour have two digits, so 9 January is 09/01/2020.
    EXPECT_EQ(testenv::readFile(path), QByteArray("[S]\nyes=1\nno=0\nint=-12\ndate=09/01/2020\n"
                                                  "stamp=31/12/2020 23:05:07\ntime=08:00:30\nfloat=0.1\n"
                                                  "text=Zo\xC3\xAB next\n"));
    // What the typed writers store has to be accepted by the matching typed readers.
    EXPECT_EQ(ini.readDateTime(s, QStringLiteral("stamp")), QDateTime(QDate(2020, 12, 31), QTime(23, 5, 7)));
    EXPECT_DOUBLE_EQ(ini.readFloat(s, QStringLiteral("float")), 0.1);
}

TEST(IniFile, RewriteKeepsOtherLinesAndReplacesTheFile)
{
    const QString dir = testenv::newDir();
    const QString path = dir + QStringLiteral("/Keep.INI");
    testenv::writeFile(path, "; top comment\r\n"
                             "[First]\r\n"
                             "A = 1\r\n"
                             "; inside first\r\n"
                             "B=2\r\n"
                             "\r\n"
                             "; about second\r\n"
                             "[Second]\r\n"
                             "C=3\r\n");
    struct stat before{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // Held open so that the file system cannot hand the old inode to a later rewrite.
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));

    IniFile ini(dir + QStringLiteral("/keep.ini")); // another spelling of the same file
    // The line is replaced where it stands. The file's spelling "A" is kept over the "a" passed
    // in, but the blanks around "=" are not: "A = 1" turns into "A=10".
    ini.writeString(QStringLiteral("first"), QStringLiteral("a"), QStringLiteral("10"));
    // A new key goes after the last entry of its section, B=2, and before the blank line. Put
    // right before [Second], it would land below the comment that describes that section.
    ini.writeString(QStringLiteral("FIRST"), QStringLiteral("New"), QStringLiteral("x"));
    // A section that is not there yet is added at the end, with a blank line before it.
    ini.writeString(QStringLiteral("Third"), QStringLiteral("D"), QStringLiteral("4"));
    // Deleting the last key of a section leaves its header in place, so [Second] remains in the
    // expected text with nothing under it.
    ini.deleteKey(QStringLiteral("second"), QStringLiteral("c"));

    // Comments, blank lines and the "\r\n" line ends come through four rewrites, and the added
    // lines take the file's line ends as well.
    EXPECT_EQ(testenv::readFile(path), QByteArray("; top comment\r\n"
                                                  "[First]\r\n"
                                                  "A=10\r\n"
                                                  "; inside first\r\n"
                                                  "B=2\r\n"
                                                  "New=x\r\n"
                                                  "\r\n"
                                                  "; about second\r\n"
                                                  "[Second]\r\n"
                                                  "\r\n"
                                                  "[Third]\r\n"
                                                  "D=4\r\n"));
    // Replaced by rename, not rewritten in place, and no temporary or lock file left over.
    struct stat after{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    // The object was opened as "keep.ini", yet the folder holds just "Keep.INI": a write goes to
    // the file found, under its own spelling, and does not create a second one.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Keep.INI")});
}

TEST(IniFile, SeveralKeysOfASectionAreWrittenInOneRewrite)
{
    const QString dir = testenv::newDir();
    const QString path = dir + QStringLiteral("/s.ini");
    testenv::writeFile(path, "[Pay]\nA=1\n\n[Other]\nX=9\n");
    IniFile ini(path);
    // Reads the inode afresh at each call and gives 0 when the file cannot be looked up.
    const auto inode = [&path] {
        struct stat now{};
        return ::stat(QFile::encodeName(path).constData(), &now) == 0 ? now.st_ino : ino_t(0);
    };
    // Held open so that the file system cannot hand the old inode to the rewrite.
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const ino_t before = inode();
    // The call mixes both cases: "a" updates the existing A in place, while B and C are added
    // after it in the order given, ahead of the blank line. The line break in B becomes a blank,
    // as with writeString().
    ini.writeStrings(QStringLiteral("pay"), {{QStringLiteral("a"), QStringLiteral("2")},
                                             {QStringLiteral("B"), QStringLiteral("two\nlines")},
                                             {QStringLiteral("C"), QStringLiteral("3")}});
    ini.writeStrings(QStringLiteral("New"), {{QStringLiteral("K"), QStringLiteral("v")}});
    EXPECT_EQ(testenv::readFile(path), QByteArray("[Pay]\nA=2\nB=two lines\nC=3\n\n[Other]\nX=9\n\n[New]\nK=v\n"));
    EXPECT_NE(inode(), before);

    // Values the file already holds: no rewrite, and no lock file left behind.
    QFile rewritten(path);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    // The comparison needs a new starting value, since the writes above have already replaced the
    // file.
    const ino_t written = inode();
    // Section and key are given in another case and the pairs in another order than in the file,
    // and still count as unchanged.
    ini.writeStrings(QStringLiteral("PAY"), {{QStringLiteral("C"), QStringLiteral("3")}, {QStringLiteral("a"), QStringLiteral("2")}});
    EXPECT_EQ(inode(), written);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("s.ini")});
}

TEST(IniFile, EraseSectionRemovesEveryBlock)
{
    const QString path = testenv::newDir() + QStringLiteral("/e.ini");
    testenv::writeFile(path, "[A]\nx=1\n[B]\ny=2\n[a]\nx=3\nz=4\n");
    IniFile ini(path);
    // Reads see the first block of a name and stop there, so erasing just that one would bring the
    // old [a] block into view with x=3 and z=4. Both blocks have to go in one call.
    ini.eraseSection(QStringLiteral("a"));
    EXPECT_EQ(testenv::readFile(path), QByteArray("[B]\ny=2\n"));
    // z stood in the second block alone, so finding it here would mean that this block had
    // survived.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("A"), QStringLiteral("z")));
}

TEST(IniFile, AWriteThatCannotLockNamesTheFileAndTheSystemsReason)
{
    const QString dir = testenv::newDir();
    // A plain file under the name of a folder makes the path fail with ENOTDIR, a different reason
    // from the missing folder's ENOENT.
    testenv::writeFile(dir + QStringLiteral("/plain"), "not a folder");
    struct Case
    {
        QString path;
        int cause;
    };
    const Case cases[] = {
        {dir + QStringLiteral("/no/such/folder/Global.ini"), ENOENT},
        {dir + QStringLiteral("/plain/Global.ini"), ENOTDIR},
    };
    for (const Case &c : cases) {
        IniFile ini(c.path);
        try {
            ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
            // Reached when the write throws nothing. ADD_FAILURE records that and lets the loop go
            // on to the next path.
            ADD_FAILURE() << "no error for " << qPrintable(c.path);
        } catch (const IniFileError &e) {
            EXPECT_TRUE(e.message().contains(c.path)) << qPrintable(e.message());
            // The expected text is made from the errno value with strerror(), so the message has
            // to carry the system's own wording for that very cause.
            EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(c.cause)))) << qPrintable(e.message());
        }
    }
}

namespace { namespace KESTRUM_UNITY_ID {

// Moves a file's times into the past, as a file left alone for a while has them.
void ageFile(const QString &path)
{
    // The two entries are the access and the modification time. The change time cannot be set this
    // way; the call itself moves it to the present.
    const timespec past[2] = {{1500000000, 0}, {1500000000, 0}};
    // A failed ASSERT leaves just this helper, not the test that called it, and needs a function
    // that returns void.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, 0), 0);
}

// Overwrites a file's bytes in place (same inode), as an editor that truncates and writes.
void overwriteInPlace(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    // Writes are buffered. The bytes reach the file when the QFile is closed at the end of this
    // function, so the caller can change the times or read right after the call.
    ASSERT_EQ(file.write(content), content.size());
}

} } // namespace KESTRUM_UNITY_ID

TEST(IniFile, AHugeFileIsParsedOnceAndAReplacementIsSeen)
{
    // The file counts as settled at once here, as any file does two seconds after its change.
    const IniFile::ScopedSettleTime settled(0);
    const QString path = testenv::newDir() + QStringLiteral("/Huge.ini");
    QByteArray content = "[Head]\nFirst=one\n[Bulk]\n";
    // Each line is about 50 bytes, so the file comes to roughly 2 MB. The key looked up first
    // stands behind all of it, in the last section.
    for (int i = 0; i < 40000; ++i)
        content += "Key" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\n";
    content += "[Tail]\nLast=end\n";
    testenv::writeFile(path, content);

    // The counter runs for the whole process, so the difference is what counts. Fifty objects with
    // two lookups each have to share a single parse.
    const int before = IniFile::parseCount();
    for (int i = 0; i < 50; ++i) {
        // A new object each time, as every settings read in the program makes one.
        const IniFile ini(path);
        ASSERT_EQ(ini.readString(QStringLiteral("tail"), QStringLiteral("last")), QStringLiteral("end"));
        ASSERT_TRUE(ini.valueExists(QStringLiteral("Bulk"), QStringLiteral("Key39999")));
    }
    EXPECT_EQ(IniFile::parseCount() - before, 1);

    // Another program replaces the file by rename.
    const QString replacement = path + QStringLiteral(".new");
    testenv::writeFile(replacement, "[Tail]\nLast=renamed\n");
    // The path now leads to another inode, while the copy kept from the loop was made from the old
    // one.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Tail"), QStringLiteral("Last")), QStringLiteral("renamed"));
    // The old content is dropped as a whole; its sections are not merged with those of the new
    // file.
    EXPECT_FALSE(IniFile(path).sectionExists(QStringLiteral("Bulk")));
}

TEST(IniFile, ChangesInPlaceKeepingSizeAndTimesAreSeen)
{
    const QString path = testenv::newDir() + QStringLiteral("/InPlace.ini");
    testenv::writeFile(path, "[S]\nValue=0\n");
    // The settle time is left at its normal value in this test. Setting the times to a fixed
    // moment before the first read lets the loop below bring back exactly the same modification
    // time.
    KESTRUM_UNITY_ID::ageFile(path);
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("S"), QStringLiteral("Value")), QStringLiteral("0"));
    // Another program rewrites the file in place, faster than the file system's clock ticks,
    // with the same size and even the old modification time.
    for (const char *value : {"1", "2", "3"}) {
        // Inode and length stay the same, as the value is one digit each time, and ageFile()
        // restores the modification time. A copy trusted on these three alone would still give the
        // previous value.
        KESTRUM_UNITY_ID::overwriteInPlace(path, QByteArray("[S]\nValue=") + value + "\n");
        KESTRUM_UNITY_ID::ageFile(path);
        EXPECT_EQ(IniFile(path).readString(QStringLiteral("S"), QStringLiteral("Value")), QString::fromLatin1(value));
    }
}

// A kept copy never hides what became of the file: deleted, replaced under another spelling,
// or joined by a file of the exact spelling (which wins), even while the folder's clock has
// not ticked.
TEST(IniFile, ACopyFollowsItsFileDeletedRespeltOrShadowed)
{
    const IniFile::ScopedSettleTime settled(0);
    struct Case
    {
        const char *name; // the spelling on disk at first
        const char *removed; // removed after the first reads (or null)
        const char *written; // then written with Value=2 (or null)
        const char *expected;
    };
    // The first two rows start with the exact spelling asked for, the others with a different one.
    // In the last row nothing is removed, so ReRaRu.INI with 1 and Reraru.Ini with 2 stand side by
    // side and the exact spelling has to win. That needs a file system that tells case apart.
    const Case cases[] = {
        {"Reraru.Ini", "Reraru.Ini", nullptr, "none"},
        {"Reraru.Ini", "Reraru.Ini", "RERARU.INI", "2"},
        {"ReRaRu.INI", "ReRaRu.INI", nullptr, "none"},
        {"ReRaRu.INI", "ReRaRu.INI", "rERARU.ini", "2"},
        {"ReRaRu.INI", nullptr, "Reraru.Ini", "2"},
    };
    for (const Case &c : cases) {
        // A new folder for each row keeps the spellings of earlier rows from being found.
        const QString win = KESTRUM_UNITY_ID::freshWindowsDir();
        const auto file = [&win](const char *name) { return win + QLatin1Char('/') + QLatin1String(name); };
        testenv::writeFile(file(c.name), "[S]\nValue=1\n");
        EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("S"), QStringLiteral("Value")),
                  QStringLiteral("1"));
        // Taken after the first read has made the copy. The two reads that follow, one of them
        // under another spelling, must not parse again.
        const int parsed = IniFile::parseCount();
        EXPECT_EQ(IniFile(QStringLiteral("reraru.ini")).readString(QStringLiteral("S"), QStringLiteral("Value")),
                  QStringLiteral("1"));
        EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("S"), QStringLiteral("Value")),
                  QStringLiteral("1"));
        EXPECT_EQ(IniFile::parseCount(), parsed) << "one copy of the file, whatever the spelling asked for";
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(file(c.removed)));
        }
        if (c.written)
            testenv::writeFile(file(c.written), "[S]\nValue=2\n");
        // The default "none" shows that the file is gone: the old value 1 here would mean a copy
        // had outlived its file.
        EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("S"), QStringLiteral("Value"), QStringLiteral("none")),
                  QLatin1String(c.expected))
            << c.name << " " << (c.removed ? c.removed : "-") << " " << (c.written ? c.written : "-");
    }
}

TEST(IniFile, WritesOfThisProcessAreSeenByEveryReader)
{
    const QString path = testenv::newDir() + QStringLiteral("/Seen.ini");
    testenv::writeFile(path, "[S]\nA=1\n");
    KESTRUM_UNITY_ID::ageFile(path);
    // This object stays alive while the changes are made through other, temporary objects, so it
    // passes only if its reads do not rest on values of its own.
    const IniFile reader(path);
    EXPECT_EQ(reader.readString(QStringLiteral("S"), QStringLiteral("A")), QStringLiteral("1"));
    IniFile(path).writeString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
    EXPECT_EQ(reader.readString(QStringLiteral("S"), QStringLiteral("A")), QStringLiteral("2"));
    IniFile(path).deleteKey(QStringLiteral("S"), QStringLiteral("A"));
    EXPECT_FALSE(reader.valueExists(QStringLiteral("S"), QStringLiteral("A")));
}

TEST(IniFile, ALineBeyondTheLimitIsRefusedNamingTheFile)
{
    struct Case
    {
        qsizetype valueBytes; // length of the value of the second line
        bool refused;
    };
    // sizeof counts the closing null of the literal, hence the -1; "Long=" takes 5 bytes.
    const qsizetype prefix = qsizetype(sizeof("Long=") - 1);
    // The limit covers key, "=" and value but not the line end. A value of MaxLineBytes - 5 makes
    // a line of exactly MaxLineBytes, which is still accepted; one byte more is refused.
    const Case cases[] = {
        {IniFile::MaxLineBytes - prefix, false},    // exactly at the limit
        {IniFile::MaxLineBytes - prefix + 1, true}, // one byte over
        {20 * 1024 * 1024, true},                   // the runaway line of a broken writer
    };
    for (const Case &c : cases) {
        const QString path = testenv::newDir() + QStringLiteral("/Global.ini");
        const QByteArray content = "[S]\nLong=" + QByteArray(c.valueBytes, 'x') + "\nShort=1\n";
        testenv::writeFile(path, content);
        IniFile ini(path);
        if (!c.refused) {
            // Short stands after the long line, so the value shows that parsing went on past a
            // line of the full length.
            EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("Short")), QStringLiteral("1"));
            continue;
        }
        // The second attempt must fail like the first: a refused file may not leave behind a
        // partial copy from which a later read would be answered.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                ini.readString(QStringLiteral("S"), QStringLiteral("Short"));
                ADD_FAILURE() << "read accepted " << c.valueBytes;
            } catch (const IniFileError &e) {
                EXPECT_TRUE(e.message().contains(path)) << qPrintable(e.message());
                EXPECT_TRUE(e.message().contains(QStringLiteral("Line 2"))) << qPrintable(e.message());
            }
        }
        // A write neither cuts the line nor loses it.
        EXPECT_THROW(ini.writeString(QStringLiteral("S"), QStringLiteral("Short"), QStringLiteral("2")), IniFileError);
        EXPECT_EQ(testenv::readFile(path), content);
    }
}

TEST(IniFile, AFileThatExistsButCannotBeReadIsAnErrorNotDefaults)
{
    // A folder in the file's place: there, but not readable as a file.
    const QString path = testenv::newDir() + QStringLiteral("/Global.ini");
    ASSERT_TRUE(QDir().mkpath(path));
    try {
        // Returning the default here would look just like a setting that is switched off, so the
        // read has to throw instead.
        IniFile(path).readBool(QStringLiteral("Autologin"), QStringLiteral("On"), false);
        FAIL() << "read as a file without settings";
    } catch (const IniFileError &e) {
        EXPECT_TRUE(e.message().contains(path)) << qPrintable(e.message());
    }
}

TEST(IniFile, NewFilesAreForOwnerAndGroupAndRewritesKeepTheMode)
{
    // The mask is set to a known value because it takes part in the mode of new files, and it
    // holds for the whole process.
    const mode_t saved = ::umask(022);
    const QString dir = testenv::newDir();
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Drops the file type bits and leaves the permissions with the set-id and sticky bits.
        return st.st_mode & 07777;
    };
    const QString fresh = dir + QStringLiteral("/fresh.ini");
    IniFile(fresh).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    // Under a mask of 022 a file created with 0660 would end up as 0640. The group's write bit is
    // there, so the mask has not cut the mode down.
    EXPECT_EQ(modeOf(fresh), 0660u);

    const QString kept = dir + QStringLiteral("/kept.ini");
    testenv::writeFile(kept, "[S]\nK=1\n");
    // 0640 differs from the 0660 of a new file. A rewrite puts a new file in place of the old one,
    // so without carrying the mode over, 0660 would show up here.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    IniFile(kept).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
    EXPECT_EQ(modeOf(kept), 0640u);
    ::umask(saved);
}

TEST(IniFile, TwoProcessesWritingDifferentKeysLoseNothing)
{
    const QString path = testenv::newDir() + QStringLiteral("/Shared.ini");
    testenv::writeFile(path, "; shared by two writers\n[Other]\nKeep=yes\n");
    // Two writers with 200 keys each make 400 separate writes to one file. Each write reads the
    // file, changes it and replaces it; unless the lock covers all three steps, one process can
    // put back a version that lacks the key the other has just added.
    constexpr int count = 200;
    QProcess first;
    QProcess second;
    const QStringList common{path, QStringLiteral("Race")};
    // The arguments follow the order the helper expects: file, section, prefix, count. The
    // prefixes a and b keep the keys of the two apart.
    first.start(QStringLiteral(KESTRUM_INI_TEST_WRITER), common + QStringList{QStringLiteral("a"), QString::number(count)});
    second.start(QStringLiteral(KESTRUM_INI_TEST_WRITER), common + QStringList{QStringLiteral("b"), QString::number(count)});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(second.waitForStarted());
    // Both are released together: QProcess only sends buffered input while it waits.
    first.write("go\n");
    second.write("go\n");
    ASSERT_TRUE(first.waitForBytesWritten());
    ASSERT_TRUE(second.waitForBytesWritten());
    first.closeWriteChannel();
    second.closeWriteChannel();
    // The limit is in milliseconds, two minutes for each process.
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    // The helper ends with 1 when a write throws and with 2 on wrong arguments; its error text is
    // shown with the failure.
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    const IniFile ini(path);
    const QStringList keys = ini.readSection(QStringLiteral("Race"));
    // Expects 400 keys, so a lost key shows in the total, and the loop below then tells which one
    // it was.
    EXPECT_EQ(keys.size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        for (const char *prefix : {"a", "b"}) {
            const QString key = QString::fromLatin1(prefix) + QString::number(i);
            // The default -1 lies outside the written values 0 to 199, so a missing key cannot
            // pass for a stored one.
            EXPECT_EQ(ini.readInteger(QStringLiteral("Race"), key, -1), i) << qPrintable(key);
        }
    }
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("Keep")), QStringLiteral("yes"));
    EXPECT_TRUE(testenv::readFile(path).startsWith("; shared by two writers\n"));
}

TEST(IniFile, WritingTheValueAKeyAlreadyHoldsLeavesTheFileAlone)
{
    const QString dir = testenv::newDir();
    const QString path = dir + QStringLiteral("/Same.ini");
    testenv::writeFile(path, "[Autologin]\r\nOn = 1\r\n");
    struct stat before{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    QFile original(path); // keeps the inode from being handed to a rewrite
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));

    IniFile ini(path);
    // True is stored as 1, and the file already has "On = 1". The comparison goes by the trimmed
    // value and ignores case in the names, so the blanks around "=" are no reason to rewrite the
    // line.
    ini.writeBool(QStringLiteral("AUTOLOGIN"), QStringLiteral("on"), true);
    struct stat same{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &same), 0);
    EXPECT_EQ(before.st_ino, same.st_ino);
    EXPECT_EQ(testenv::readFile(path), QByteArray("[Autologin]\r\nOn = 1\r\n"));

    // Another value, a new key and a value with outer blanks are written as before.
    ini.writeBool(QStringLiteral("Autologin"), QStringLiteral("On"), false);
    // Outer blanks of a value go into the file as given, although a read trims them off again.
    ini.writeString(QStringLiteral("Autologin"), QStringLiteral("User"), QStringLiteral(" x "));
    EXPECT_EQ(testenv::readFile(path), QByteArray("[Autologin]\r\nOn=0\r\nUser= x \r\n"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Same.ini")});
}

TEST(IniFile, UnicodeFilesOfEitherByteOrderAreReadAndKeepTheirEncoding)
{
    const QString text = QStringLiteral("[Program]\r\nGlobalSystemDirectory=/srv/Zürich\r\n[Other]\r\nKey=value\r\n");
    struct Case { const char *what; QStringEncoder::Encoding encoding; QByteArray bom; };
    // The third row has no mark, so the encoding has to be recognised from the content itself.
    const Case cases[] = {
        {"UTF-16 LE with mark", QStringEncoder::Utf16LE, QByteArrayLiteral("\xFF\xFE")},
        {"UTF-16 BE with mark", QStringEncoder::Utf16BE, QByteArrayLiteral("\xFE\xFF")},
        {"UTF-16 LE without mark", QStringEncoder::Utf16LE, QByteArray()},
    };
    for (const Case &c : cases) {
        const QString path = testenv::newDir() + QStringLiteral("/Unicode.ini");
        QStringEncoder encoder(c.encoding);
        // The encoder adds no mark by itself, so the bytes of the row are put in front by hand.
        testenv::writeFile(path, c.bom + QByteArray(encoder.encode(text)));
        IniFile ini(path);
        EXPECT_EQ(ini.readString(QStringLiteral("program"), QStringLiteral("GlobalSystemDirectory")), QStringLiteral("/srv/Zürich"))
            << c.what;
        EXPECT_EQ(ini.readSections(), (QStringList{QStringLiteral("Program"), QStringLiteral("Other")})) << c.what;

        // A write keeps the file's encoding, its mark and its line ends.
        ini.writeString(QStringLiteral("Other"), QStringLiteral("Added"), QStringLiteral("ü"));
        QFile file(path);
        // Opened without text translation, so the "\r\n" pairs are compared as they stand in the
        // file.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // [Other] is the last section and the text ends with a line end, so the new entry simply
        // follows at the end.
        const QString expected = text + QStringLiteral("Added=ü\r\n");
        QStringEncoder again(c.encoding);
        EXPECT_EQ(file.readAll(), c.bom + QByteArray(again.encode(expected))) << c.what;
        EXPECT_EQ(IniFile(path).readString(QStringLiteral("Other"), QStringLiteral("Added")), QStringLiteral("ü")) << c.what;
    }
}

TEST(IniFile, ManySectionsAreReadInTimeThatGrowsWithTheFileNotItsSquare)
{
    // Read as a program reads a list kept one section per entry: the section names, then a
    // value of each. 200,000 sections took minutes when each lookup walked the file.
    const IniFile::ScopedSettleTime settled(0);
    const QString path = testenv::newDir() + QStringLiteral("/Sections.ini");
    constexpr int count = 200000;
    QByteArray content;
    // The longest entry, "[S199999]" and "Value=199999" with their line ends, takes 23 bytes, so
    // 24 for each section is enough to build the text without growing the buffer.
    content.reserve(count * 24);
    for (int i = 0; i < count; ++i)
        content += "[S" + QByteArray::number(i) + "]\nValue=" + QByteArray::number(i) + "\n";
    testenv::writeFile(path, content);

    // Started after the file is written, so the limit covers parsing and lookups but not making
    // the file.
    QElapsedTimer timer;
    timer.start();
    const IniFile ini(path);
    const QStringList sections = ini.readSections();
    // The names come in file order, so entry i is S followed by i and its value is i. The loop
    // below relies on this size for its index and goes from the end in steps of 97, about 2,060
    // lookups.
    ASSERT_EQ(sections.size(), count);
    // Sections all through the file, the last ones too: each found without walking the file.
    for (int i = count - 1; i >= 0; i -= 97)
        ASSERT_EQ(ini.readInteger(sections.at(i), QStringLiteral("Value"), -1), i);
    // The last section of the file, asked for in lower case: the quick lookup has to ignore case
    // as well.
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("s199999")), QStringList{QStringLiteral("Value=199999")});
    // Seconds even with the sanitizers on and a loaded machine; the square of the file took minutes.
    EXPECT_LT(timer.elapsed(), 30000);
}
