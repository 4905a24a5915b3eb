#include "Database.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "logfile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The journal that carries a save's audit lines until they are in the audit file: a bulk
// save's lines go in a few rows, and come out of them exactly as they went in, in order.
class AuditJournalRows : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.schemas = testsupport::SiteOptions::Schemas::Core}; }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        Schema::instance().parse(QStringLiteral("table JournalStaff @JournalTest\n"
                                                "  StaffNo    A 20 key\n"),
                                 QStringLiteral("journal test"));
        db = &site->newDatabase({QStringLiteral("JournalTest")});
        // The audit folder's place is taken by a file: the lines stay in the journal.
        folder = testenv::newDir(QStringLiteral("blocked")) + QStringLiteral("/audit");
        testenv::writeFile(folder, "not a folder");
        log.setLogFileName(folder + QStringLiteral("/20260101.kol"));
    }
    int journalRows() { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM AuditPending")).toInt(); }

    Database *db = nullptr;
    QString folder;
    TLogFile log;
};

TEST_P(AuditJournalRows, ABulkSavesLinesWaitInAFewRowsAndAreWrittenOnceInOrder)
{
    // Lines with what a packing could trip on: separators, digits and colons, line breaks,
    // quotes, characters outside Latin-1, an empty line, one longer than a journal row holds.
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines << QStringLiteral("RI,01/01/2026,10:00:00,ANNE,Emp,frm,qry,StaffNo,E%1,Note,\"12:3,4\"\n%2")
                     .arg(i)
                     .arg(i % 7 ? QStringLiteral("ok") : QStringLiteral("\u20ac"));
    lines.insert(10, QString());
    lines.insert(20, QStringLiteral("RT,") + QString(1100000, QLatin1Char('x')));
    log.WriteLogged(*db, [&] {
        for (int i = 0; i < lines.size(); ++i) {
            db->execute(QStringLiteral("INSERT INTO JournalStaff (StaffNo) VALUES (:s)"), {{QStringLiteral("s"), QString::number(i)}});
            log.AddLine(lines.at(i));
        }
    });
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JournalStaff")).toInt(), lines.size());
    EXPECT_GE(journalRows(), 2);
    EXPECT_LE(journalRows(), 5);
    // Kept compressed: the rows hold far fewer characters than the lines.
    qsizetype kept = 0, given = 0;
    for (const QVariantList &row : db->select(QStringLiteral("SELECT MLine FROM AuditPending")).rows)
        kept += row.value(0).toString().size();
    for (const QString &line : std::as_const(lines))
        given += line.size();
    EXPECT_LT(kept, given / 4);

    // A later save's line waits behind them, in a row of its own.
    log.WriteLogged(*db, [&] { log.AddLine(QStringLiteral("RT,later")); });

    ASSERT_TRUE(QFile::remove(folder));
    DeliverPendingAuditLines(*db);
    DeliverPendingAuditLines(*db);
    EXPECT_EQ(journalRows(), 0);
    QStringList expected;
    for (const QString &line : std::as_const(lines))
        expected << QString::fromLatin1(AuditLineBytes(line));
    expected << QStringLiteral("RT,later");
    const QStringList written = ReadAuditFile(log.LogFileName());
    ASSERT_EQ(written.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        ASSERT_EQ(written.at(i), expected.at(i)) << "line " << i;
}

TEST_P(AuditJournalRows, ARowHoldingOneLineIsWrittenAsThatLine)
{
    // A row of a single line, as a copy of the program before the packing left it.
    log.WriteLogged(*db, [&] { log.AddLine(QStringLiteral("RT,new")); });
    db->execute(QStringLiteral("INSERT INTO AuditPending (ABatch, ILine, AFile, MLine) VALUES ('older', -2, :f, 'RT,older 1')"),
                {{QStringLiteral("f"), log.LogFileName()}});
    db->execute(QStringLiteral("INSERT INTO AuditPending (ABatch, ILine, AFile, MLine) VALUES ('older', -1, :f, '5:RT,x')"),
                {{QStringLiteral("f"), log.LogFileName()}});
    ASSERT_TRUE(QFile::remove(folder));
    DeliverPendingAuditLines(*db);
    EXPECT_EQ(ReadAuditFile(log.LogFileName()),
              (QStringList{QStringLiteral("RT,older 1"), QStringLiteral("5:RT,x"), QStringLiteral("RT,new")}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, AuditJournalRows, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
