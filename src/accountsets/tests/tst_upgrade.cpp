/*
 * Tests upgrading a version-1 account set to version 2 on the backend under test. initTestCase
 * reads the fixture's rows once, from a private copy of the version-1 file, and every test
 * compares against them. The tests check that an upgrade keeps those rows, writes a backup named
 * by the old version and the fixed clock time, and leaves owner-only files shaped like a freshly
 * made set. A helper process paused at a named point and then killed shows that a half-done
 * upgrade leaves version 1 whole. Sets or backups from a newer version are refused unchanged, and
 * sets made by version1() are dropped in cleanupTestCase.
 */
#include "accountsetrows.h"
#include "accountsets/backup.h"
#include "accountsets/upgrade.h"
#include "core/clock.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/versions.h"
#include "stock/documentnumbers.h"
#include "helperprocess.h"
#include "rowkeys.h"
#include "testbackend.h"
#include "version1fixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;
using Status = accountsets::UpgradeOutcome::Status;

namespace {

// What an account set is made of, whichever way it came about: each table's columns and the
// program's indexes.
QStringList shapeOf(const db::Connection& c)
{
    // One entry per stored table, holding its column list as the dialect reports it, so a column
    // that is missing, extra or reordered makes two shapes differ.
    QStringList shape;
    for (const schema::Table& table : schema::storedTables())
        shape << table.name + ": " + c.dialect().columnsOf(c, table.name).join(',');
    // Each backend reads its own catalogue, but both queries keep only names starting with "ix"
    // and sort them, so two sets compare equal only when they hold the same such indexes.
    const QString indexes = c.location().backend == db::Backend::Sqlite
                                ? "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix%' ORDER BY name"
                                : "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                  "AND indexname LIKE 'ix%' ORDER BY indexname";
    shape << db::distinctTexts(c, indexes);
    return shape;
}

QStringList filesIn(const QString& folder)
{
    // Names of plain files only, in QDir's default name order, so listings taken before and after
    // a call compare equal exactly when no file was added or removed.
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

    db::ServerLocation m_location;
    // One backup folder shared by every test; several tests compare its listing before and after a
    // call to show that no backup was written.
    QTemporaryDir m_backups;
    // Every set made through version1(), so cleanupTestCase can drop it on the server or in the
    // data folder.
    QStringList m_made;
    // Filled once in initTestCase from the fixture file; the expected rows for every comparison
    // below.
    QMap<QString, QStringList> m_version1Rows;

    // A version-1 account set of its own for the test, dropped at the end.
    QString version1()
    {
        // A unique name keeps each test's set apart from the others' on a shared server.
        const QString name = testing::uniqueAccountSetName();
        testing::installVersion1(m_location, name);
        m_made << name;
        return name;
    }

    accountsets::UpgradeOutcome upgrade(const QString& name)
    {
        // No progress callback and no reached callback: the plain path an opening program takes.
        return accountsets::upgradeAccountSet(m_location, name, m_backups.path());
    }

    // A program upgrading `name` that stops at `point` until told to go on.
    struct Upgrader : testing::HelperProcess
    {
        // The arguments go in the order upgradehelper reads them: name, point, data folder, backup
        // folder.
        Upgrader(const db::ServerLocation& location, const QString& name, const QString& point,
                 const QString& backups)
            : HelperProcess(UPGRADE_HELPER, {name, point, location.dataFolder, backups})
        {
        }
    };

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_location = testing::locationUnderTest();
        QVERIFY(m_backups.isValid());
        // The fixture's rows as the version-1 program stored them, read from the file itself.
        QTemporaryDir folder;
        // The fixture is opened through a copy named v1.db, so that a location whose dataFolder is
        // this folder finds it under the name "v1".
        QVERIFY(QFile::copy(testing::version1File(), folder.filePath("v1.db")));
        db::ServerLocation file;
        file.dataFolder = folder.path();
        const db::Connection fixture = db::Connection::open(file, "v1");
        // Guards the premise: were the fixture not version 1, every later comparison would test no
        // upgrade at all.
        QCOMPARE(schema::storedVersion(fixture), 1);
        m_version1Rows = testing::accountSetRows(fixture, true);
    }
    void cleanupTestCase()
    {
        for (const QString& name : std::as_const(m_made))
            db::Dialect::of(m_location.backend).dropDatabase(m_location, name);
    }

    void aVersion1AccountSetIsBackedUpAndUpgradedWhole()
    {
        const QString name = version1();
        {
            const db::Connection c = db::Connection::open(m_location, name);
            QCOMPARE(schema::storedVersion(c), 1);
            QCOMPARE(testing::accountSetRows(c, true), m_version1Rows);
        }
        // With the clock fixed at 2026-12-13 09:30:00, upgradeBackupName's yyyyMMdd_HHmmss gives
        // the backup name checked next.
        core::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0)));
        const accountsets::UpgradeOutcome outcome = upgrade(name);
        QCOMPARE(int(outcome.status), int(Status::Upgraded));
        QCOMPARE(outcome.from, 1);
        const QString backup = m_backups.filePath(name + "_版本1_20261213_093000.db");
        QCOMPARE(outcome.backupPath, backup);
        // The path in the message uses native separators, so this comparison holds on any
        // platform.
        QCOMPARE(outcome.message, "帐套“" + name + "”已从数据版本 1 升级到版本 2。\n升级前的数据已备份到：" +
                                      QDir::toNativeSeparators(backup));

        const db::Connection c = db::Connection::open(m_location, name);
        QCOMPARE(schema::storedVersion(c), 2);
        // The upgrade changes the version but not a single stored row.
        QCOMPARE(testing::accountSetRows(c, true), m_version1Rows);

        // The backup holds the book as it was, and only its owner may read it.
        {
            QTemporaryDir folder;
            // The backup is opened through a copy, so reading it cannot alter the file whose
            // permissions are checked below.
            QVERIFY(QFile::copy(backup, folder.filePath("b.db")));
            db::ServerLocation file;
            file.dataFolder = folder.path();
            const db::Connection saved = db::Connection::open(file, "b");
            QCOMPARE(schema::storedVersion(saved), 1);
            QCOMPARE(testing::accountSetRows(saved, true), m_version1Rows);
        }
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // The User bits are masked out, since they depend on who runs the test; what remains must
        // be owner read and write only, with no group or other bits.
        QCOMPARE(QFile::permissions(backup) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
        // Only the embedded store has an account-set file in the data folder whose permissions can
        // be read.
        if (m_location.backend == db::Backend::Sqlite) {
            const QString file = QDir(m_location.dataFolder).filePath(name + ".db");
            QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
        }

        // Shaped as a book made today.
        const testing::ScratchAccountSet fresh;
        // The upgraded set must have the same columns and ix indexes as one made by this program.
        QCOMPARE(shapeOf(c), shapeOf(db::Connection::open(fresh.location(), fresh.name())));
    }

    // The rules version 2 brings: a deleted row's key and a printed number are never given again.
    void theUpgradedBookKeepsKeysAndNumbersOnce()
    {
        const QString name = version1();
        QVERIFY(upgrade(name).usable());
        db::Connection c = db::Connection::open(m_location, name);

        // No table of the upgraded set may give a deleted row's key again.
        QCOMPARE(testing::tablesGivingKeysAgain(c), QStringList());

        // The fixture's newest receipt has no lot left: its number is one the old program gave again.
        core::Clock::setFixed(QDateTime(QDate(2026, 12, 10), QTime(9, 0, 0)));
        stock::DocumentNumbers numbers(c);
        QString given;
        {
            db::Transaction t(c);
            given = numbers.next(stock::DocumentKind::MaterialsReceipt);
            t.commit();
        }
        // The first number the upgraded set gives on this day.
        QCOMPARE(given, QString("SPRK202612103"));
        db::execute(c, "INSERT INTO sprk (入库单号) VALUES (?)", {given});
        // The receipt is stored and then deleted, so its number is no longer in use in sprk.
        db::execute(c, "DELETE FROM sprk WHERE 入库单号 = ?", {given});
        db::Transaction t(c);
        // The deleted receipt's number 3 is not given again; the next one is 4.
        QCOMPARE(numbers.next(stock::DocumentKind::MaterialsReceipt), QString("SPRK202612104"));
    }

    void aSecondOpenChangesNothing()
    {
        const QString name = version1();
        // The first upgrade writes a backup; the listing taken after it is the baseline for the
        // second call.
        QCOMPARE(int(upgrade(name).status), int(Status::Upgraded));
        const QStringList backups = filesIn(m_backups.path());
        const accountsets::UpgradeOutcome again = upgrade(name);
        QCOMPARE(int(again.status), int(Status::Current));
        QVERIFY(again.message.isEmpty());
        // An upgrade that finds the set current writes no backup.
        QCOMPARE(filesIn(m_backups.path()), backups);
        QCOMPARE(testing::accountSetRows(db::Connection::open(m_location, name), true), m_version1Rows);
    }

    void aKilledUpgradeLeavesVersion1Whole_data()
    {
        // Each row names the UpgradePoint at which the helper is told to stop and is then killed.
        QTest::addColumn<QString>("point");
        QTest::newRow("after the backup") << "BackedUp";
        QTest::newRow("every step run, not committed") << "StepsRun";
    }
    void aKilledUpgradeLeavesVersion1Whole()
    {
        QFETCH(QString, point);
        const QString name = version1();
        {
            Upgrader upgrader(m_location, name, point, m_backups.path());
            // reaches waits until the helper prints the point's name, so the kill lands while it
            // is paused there; its output is shown if it never gets there.
            QVERIFY2(upgrader.reaches(point), qPrintable(upgrader.output));
            upgrader.process.kill();
            QVERIFY(upgrader.process.waitForFinished());
        }
        {
            const db::Connection c = db::Connection::open(m_location, name);
            // Whether killed after the backup or before the commit, the set still reads as version
            // 1 with its rows unchanged.
            QCOMPARE(schema::storedVersion(c), 1);
            QCOMPARE(testing::accountSetRows(c, true), m_version1Rows);
        }
        // The next opening tries again.
        QCOMPARE(int(upgrade(name).status), int(Status::Upgraded));
        QCOMPARE(testing::accountSetRows(db::Connection::open(m_location, name), true), m_version1Rows);
    }

    void aBookOfANewerProgramIsRefused()
    {
        const testing::ScratchAccountSet set;
        db::Connection c = db::Connection::open(set.location(), set.name());
        {
            db::Transaction t(c);
            // Version 3 is written in a committed transaction, so upgradeAccountSet reads it
            // through its own connection.
            schema::writeVersion(c, 3);
            t.commit();
        }
        const auto before = testing::accountSetRows(c, true);
        const QStringList backups = filesIn(m_backups.path());
        // beforeSteps refuses before the backup folder is made or a backup written, which the
        // listing comparison below confirms.
        const accountsets::UpgradeOutcome outcome = accountsets::upgradeAccountSet(set.location(), set.name(), m_backups.path());
        QCOMPARE(int(outcome.status), int(Status::TooNew));
        QVERIFY(!outcome.usable());
        QCOMPARE(outcome.message,
                 "帐套“" + set.name() + "”的数据版本为 3，本程序只能使用版本 2 及以前的帐套，请使用新版本的程序！");
        QCOMPARE(schema::storedVersion(c), 3);
        QCOMPARE(testing::accountSetRows(c, true), before);
        QCOMPARE(filesIn(m_backups.path()), backups);

    }

    void aBackupOfANewerProgramIsNotRestored()
    {
        const testing::ScratchAccountSet set;
        db::Connection c = db::Connection::open(set.location(), set.name());
        const QString file = m_backups.filePath("newer.db");
        // A backup of the current set is made, then its stored version is raised to 3 by opening
        // newer.db in the backup folder as the account set "newer".
        QVERIFY(accountsets::backUp(c, file).accepted());
        {
            db::ServerLocation location;
            location.dataFolder = m_backups.path();
            const db::Connection newer = db::Connection::open(location, "newer");
            db::execute(newer, "UPDATE cropdesk_version SET 版本 = 3");
        }
        // A row added only to the live set, so a restore that went ahead would show up as a change
        // in `before`.
        db::execute(c, "INSERT INTO zj (类型) VALUES (?)", {"恢复前"});
        const auto before = testing::accountSetRows(c, true);
        const accountsets::RestoreOutcome outcome = accountsets::restore(c, file);
        QCOMPARE(int(outcome.status), int(accountsets::RestoreOutcome::Status::Refused));
        QCOMPARE(outcome.message, QString("所选文件不是本系统的帐套备份文件，帐套数据没有改动。\n"
                                          "数据版本为 3，本程序只能使用版本 2 及以前的数据，请使用新版本的程序！"));
        QCOMPARE(testing::accountSetRows(c, true), before);
        // The file is removed so it does not linger in the backup folder shared with the other
        // tests.
        QFile::remove(file);
    }

    // An older backup is upgraded on its way in; numbers given since it was made stay given.
    void restoringAVersion1BackupUpgradesIt()
    {
        const testing::ScratchAccountSet set;
        db::Connection c = db::Connection::open(set.location(), set.name());
        // The live set has already given SPRK202701017; the restored version-1 data must not give
        // that number again.
        db::execute(c, "INSERT INTO cropdesk_numbers (前缀, 最后单号) VALUES (?, ?)", {"SPRK", "SPRK202701017"});
        const accountsets::RestoreOutcome restored = accountsets::restore(c, testing::version1File());
        QCOMPARE(restored.message, QString("数据库恢复完成,现在重新启动本系统"));
        // The restore upgrades the version-1 backup on its way in, so the set reads as version 2
        // with the fixture's rows.
        QCOMPARE(schema::storedVersion(c), 2);
        QCOMPARE(testing::accountSetRows(c, true), m_version1Rows);
        db::Transaction t(c);
        // The number given before the restore stays given: the next one is 018, not a number from
        // the old data.
        QCOMPARE(stock::DocumentNumbers(c).next(stock::DocumentKind::MaterialsReceipt), QString("SPRK202701018"));
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
