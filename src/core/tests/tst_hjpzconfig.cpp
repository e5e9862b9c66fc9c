/*
 * Tests how HjpzConfig reads, checks, writes and locates the hjpz.ini setup file, and how the
 * underlying IniFile parses and rewrites its bytes. Most cases write raw bytes into a temporary
 * folder, then call HjpzConfig::read and compare its fields or its `problem` message, which holds
 * the text a user would see with "%1" replaced by the file's path. Writing is checked byte for
 * byte, including unknown lines kept and unreadable files left untouched. Special files (pipes,
 * devices, links, oversized files) and a writer killed midway are exercised through real
 * filesystem objects and a helper process. Locating the file is tested by pointing the XDG
 * variables at a temporary root.
 */
#include "core/hjpzconfig.h"
#include "core/inifile.h"
#include "helperprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace cropdesk;
using core::HjpzConfig;

// One temporary folder serves the whole class; each test uses its own file name in it, or a
// QTemporaryDir of its own when the file's kind must start fresh.
class TestHjpzConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name = "hjpz.ini") const { return m_dir.filePath(name); }

    // An unreadable or missing file yields an empty array, so a comparison against expected bytes
    // fails rather than the helper aborting.
    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // On an open failure QVERIFY records the failure and returns from this helper only; the
    // calling test goes on and fails at its own checks.
    static void writeAll(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    // A full write must produce exactly this section order, CRLF line ends and the spelled-out
    // backend name, and must also emit 初始密码 with its default even though the test never set it.
    void roundTripKeepsChineseNamesAsPlainText()
    {
        HjpzConfig config;
        config.serverIp = "192.168.1.10";
        config.serverName = "农场服务器\\HOME";
        config.backend = db::Backend::Sqlite;
        config.dataFolder = "数据";
        QVERIFY(config.write(path()));

        const QByteArray bytes = readAll(path());
        QCOMPARE(bytes, QByteArray("[服务器ip]\r\nip=192.168.1.10\r\n"
                                   "[SQL服务器名称]\r\n服务器名称=农场服务器\\HOME\r\n"
                                   "[数据库]\r\n类型=SQLite\r\n数据目录=数据\r\n初始密码=1\r\n"));

        const HjpzConfig back = HjpzConfig::read(path());
        QCOMPARE(back.serverIp, config.serverIp);
        QCOMPARE(back.serverName, config.serverName);
        QCOMPARE(back.backend, db::Backend::Sqlite);
        QCOMPARE(back.dataFolder, QString("数据"));
        // A relative data folder is joined to the folder passed to location(), here the temporary
        // folder.
        QCOMPARE(back.location(m_dir.path()).dataFolder, m_dir.filePath("数据"));

        // Writing what was read changes no byte.
        QVERIFY(back.write(path()));
        QCOMPARE(readAll(path()), bytes);
    }

    void unknownLinesSurviveAWrite()
    {
        // LF line ends, a comment and an unknown section precede the known key; only the ip value
        // may change, so the prefix check proves everything before it kept its bytes.
        const QByteArray original = "; 本文件由安装程序生成\n[其他]\n键=值\n\n[服务器ip]\nip=10.0.0.1\n";
        writeAll(path("keep.ini"), original);
        HjpzConfig config = HjpzConfig::read(path("keep.ini"));
        config.serverIp = "10.0.0.2";
        QVERIFY(config.write(path("keep.ini")));
        const QByteArray written = readAll(path("keep.ini"));
        QVERIFY(written.startsWith("; 本文件由安装程序生成\n[其他]\n键=值\n\n[服务器ip]\nip=10.0.0.2\n"));
        core::IniFile ini(path("keep.ini"));
        QVERIFY(ini.load());
        QCOMPARE(ini.value("其他", "键"), QString("值"));
    }

    // What is written reads back and writes again to the same bytes, whatever line breaks it had.
    void writingAgainChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CRLF") << QByteArray("[a]\r\nk=v\r\n");
        QTest::newRow("LF") << QByteArray("[a]\nk=v\n");
        // Stray carriage returns are accepted on the first parse; the first toBytes() normalises
        // them, and the second round must be a fixed point with the same bytes.
        QTest::newRow("stray CR before LF") << QByteArray("[a]\nk=v\r\r\n");
        QTest::newRow("stray CRs at the end") << QByteArray("[a]\nk=v\r\r");
    }
    void writingAgainChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        core::IniFile ini;
        ini.parse(bytes);
        QCOMPARE(ini.value("a", "k"), QString("v"));
        const QByteArray once = ini.toBytes();
        ini.parse(once);
        QCOMPARE(ini.toBytes(), once);
        QCOMPARE(ini.value("a", "k"), QString("v"));
    }

    // A missing file is not an error: fields stay empty and the initial password falls back to the
    // default.
    void missingFileReadsEmpty()
    {
        const HjpzConfig config = HjpzConfig::read(path("nowhere.ini"));
        QVERIFY(config.serverIp.isEmpty());
        QVERIFY(config.serverName.isEmpty());
        QVERIFY(!config.isPresent());
        QCOMPARE(config.initialPassword, HjpzConfig::defaultInitialPassword());
    }

    void presenceDependsOnIpOnly_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        // Only a non-empty ip counts; a server name alone, an empty ip or an empty file all read
        // as absent.
        QTest::newRow("ip with empty name") << QByteArray("[服务器ip]\r\nip=10.1.1.1\r\n[SQL服务器名称]\r\n服务器名称=\r\n") << true;
        QTest::newRow("empty ip") << QByteArray("[服务器ip]\r\nip=\r\n[SQL服务器名称]\r\n服务器名称=PC\\HOME\r\n") << false;
        QTest::newRow("no ip key") << QByteArray("[SQL服务器名称]\r\n服务器名称=PC\\HOME\r\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void presenceDependsOnIpOnly()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        writeAll(path("presence.ini"), content);
        QCOMPARE(HjpzConfig::read(path("presence.ini")).isPresent(), present);
    }

    void oldTwoSectionFileStillReads_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QString text = "[服务器ip]\r\nip=192.168.0.8\r\n[SQL服务器名称]\r\n服务器名称=种植服务器\\HOME\r\n";
        QTest::newRow("utf-8") << text.toUtf8();
        // The UTF-8 byte-order mark plus LF-only line ends must read the same as plain CRLF UTF-8.
        QTest::newRow("utf-8 with BOM, LF") << QByteArray("\xEF\xBB\xBF") + QString(text).remove('\r').toUtf8();
        QStringEncoder gbk("GB18030");
        // The legacy-codepage row is added only when this Qt build can encode GB18030, so the test
        // runs either way.
        if (gbk.isValid())
            QTest::newRow("old Windows code page") << QByteArray(gbk.encode(text));
    }
    void oldTwoSectionFileStillReads()
    {
        QFETCH(QByteArray, content);
        writeAll(path("old.ini"), content);
        const HjpzConfig config = HjpzConfig::read(path("old.ini"));
        QCOMPARE(config.serverIp, QString("192.168.0.8"));
        QCOMPARE(config.serverName, QString("种植服务器\\HOME"));
        QVERIFY(config.isPresent());
        // The old file named a database server: the server backend at that address.
        const db::ServerLocation location = config.location(m_dir.path());
        QCOMPARE(location.backend, db::Backend::Postgresql);
        QCOMPARE(location.host, QString("192.168.0.8"));
        QCOMPARE(location.port, 5432);
    }

    void serverSectionNamesHostPortAndLogin()
    {
        // The backend name matches without regard to case; 主机 overrides ip as the host, and the
        // login password stays empty even though 初始密码 is set, because the initial password is kept
        // apart from the connection's.
        writeAll(path("pg.ini"), "[服务器ip]\nip=10.0.0.5\n[数据库]\n类型=postgresql\n主机=db.farm\n端口=6543\n用户=farm\n初始密码=8\n");
        const HjpzConfig config = HjpzConfig::read(path("pg.ini"));
        const db::ServerLocation location = config.location(m_dir.path());
        QCOMPARE(location.backend, db::Backend::Postgresql);
        QCOMPARE(location.host, QString("db.farm"));
        QCOMPARE(location.port, 6543);
        QCOMPARE(location.user, QString("farm"));
        QVERIFY(location.password.isEmpty());
        QCOMPARE(config.initialPassword, QString("8"));
    }

    // Each bad file is refused with a message naming the file and the key, never read as the
    // server at 127.0.0.1:5432 by default. "%1" stands for the file's path.
    void badFilesAreRefusedWithTheirReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Every row starts from a valid old two-section head, so each message comes only from the
        // section added after it.
        const QByteArray head = "[服务器ip]\r\nip=10.0.0.5\r\n[SQL服务器名称]\r\n服务器名称=PC\\HOME\r\n";
        QTest::newRow("unknown 类型") << head + "[数据库]\r\n类型=Oracle\r\n"
                                     << "%1 中[数据库]的“类型”只能是 SQLite 或 PostgreSQL，现在是“Oracle”！";
        QTest::newRow("empty 类型") << head + "[数据库]\r\n类型=\r\n端口=5432\r\n"
                                   << "%1 中[数据库]的“类型”没有填写，请填写 SQLite 或 PostgreSQL！";
        QTest::newRow("store section without 类型") << head + "[数据库]\r\n数据目录=data\r\n"
                                                   << "%1 中[数据库]的“类型”没有填写，请填写 SQLite 或 PostgreSQL！";
        QTest::newRow("端口 not a number") << head + "[数据库]\r\n类型=PostgreSQL\r\n端口=5432a\r\n"
                                          << "%1 中[数据库]的“端口”应为 1 到 65535 之间的数字，现在是“5432a”！";
        QTest::newRow("端口 empty") << head + "[数据库]\r\n类型=PostgreSQL\r\n端口=\r\n"
                                   << "%1 中[数据库]的“端口”应为 1 到 65535 之间的数字，现在是“”！";
        QTest::newRow("端口 out of range") << head + "[数据库]\r\n类型=PostgreSQL\r\n端口=65536\r\n"
                                          << "%1 中[数据库]的“端口”应为 1 到 65535 之间的数字，现在是“65536”！";
        QTest::newRow("SQLite without 数据目录") << head + "[数据库]\r\n类型=SQLite\r\n数据目录=\r\n"
                                                << "%1 中[数据库]的“数据目录”为空，请填写 SQLite 帐套文件所在的目录！";
        QTest::newRow("初始密码 of 7 characters")
            << head + "[数据库]\r\n类型=SQLite\r\n数据目录=data\r\n初始密码=1234567\r\n"
            << "%1 中[数据库]的“初始密码”最多 6 个字符（登录窗口的密码框只能输入 6 个字符），现在是 7 个字符！";
        // Type, port and password are all wrong here; only the type's message appears, showing the
        // checks stop at the first problem in that order.
        QTest::newRow("the first problem is the one shown")
            << head + "[数据库]\r\n类型=MySQL\r\n端口=x\r\n初始密码=1234567\r\n"
            << "%1 中[数据库]的“类型”只能是 SQLite 或 PostgreSQL，现在是“MySQL”！";
        // The same text as raw UTF-16 code units, with and without the FF FE mark; both must be
        // recognised and refused rather than misread as UTF-8.
        const QString text = QString::fromUtf8(head);
        QTest::newRow("UTF-16 with byte-order mark")
            << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)
            << "无法读取 %1：文件是 UTF-16（Unicode）编码，请另存为 UTF-8 编码";
        QTest::newRow("UTF-16 without byte-order mark")
            << QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)
            << "无法读取 %1：文件是 UTF-16（Unicode）编码，请另存为 UTF-8 编码";
        // A null array is the signal, read at the test below, to create a folder at the file's
        // path instead of writing bytes.
        QTest::newRow("a folder in the file's place") << QByteArray() << "无法读取 %1：这是一个文件夹，不是文件";

        // A valid SQLite store section, so the backup rows fail only on their own keys.
        const QByteArray store = head + "[数据库]\r\n类型=SQLite\r\n数据目录=data\r\n";
        QTest::newRow("自动备份 without 目录") << store + "[自动备份]\r\n时间=22:30\r\n"
                                             << "%1 中[自动备份]的“目录”为空，请填写存放备份文件的目录！";
        QTest::newRow("自动备份 时间 not hh:mm") << store + "[自动备份]\r\n目录=backup\r\n时间=22点\r\n"
                                               << "%1 中[自动备份]的“时间”应为“时:分”（如 22:30），现在是“22点”！";
        QTest::newRow("自动备份 时间 25:00") << store + "[自动备份]\r\n目录=backup\r\n时间=25:00\r\n"
                                           << "%1 中[自动备份]的“时间”应为“时:分”（如 22:30），现在是“25:00”！";
        QTest::newRow("自动备份 without 时间") << store + "[自动备份]\r\n目录=backup\r\n"
                                             << "%1 中[自动备份]的“时间”应为“时:分”（如 22:30），现在是“”！";
        QTest::newRow("自动备份 保留份数 0") << store + "[自动备份]\r\n目录=b\r\n时间=1:05\r\n保留份数=0\r\n"
                                           << "%1 中[自动备份]的“保留份数”应为 1 到 999 之间的数字，现在是“0”！";
        QTest::newRow("自动备份 保留份数 not a number")
            << store + "[自动备份]\r\n目录=b\r\n时间=1:05\r\n保留份数=七\r\n"
            << "%1 中[自动备份]的“保留份数”应为 1 到 999 之间的数字，现在是“七”！";
        // Empty messages mark files that must read with no problem at all, including a time
        // without a leading zero and a server with no port.
        QTest::newRow("good: 自动备份") << store + "[自动备份]\r\n目录=b\r\n时间=9:05\r\n保留份数=3\r\n" << "";
        QTest::newRow("good: old two sections") << head << "";
        QTest::newRow("good: 初始密码 of 6 characters")
            << head + "[数据库]\r\n类型=sqlite\r\n数据目录=d\r\n初始密码=123456\r\n" << "";
        QTest::newRow("good: server without 端口") << head + "[数据库]\r\n类型=PostgreSQL\r\n" << "";
    }
    void badFilesAreRefusedWithTheirReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath("hjpz.ini");
        // Only the folder row uses a null array; every other row is built by concatenation and is
        // never null, even when empty.
        if (content.isNull())
            QVERIFY(QDir().mkdir(file));
        else
            writeAll(file, content);
        const HjpzConfig config = HjpzConfig::read(file);
        // An empty expected message means `problem` must be a null string, not merely empty.
        QCOMPARE(config.problem, message.isEmpty() ? QString() : message.arg(file));
    }

    // Whatever stands in the file's place, the answer comes at once: a pipe nobody writes to, an
    // endless device or a huge file is refused by name, never waited on or read into memory.
    // "%1" stands for the file's path.
    void specialFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString special = "无法读取 %1：这不是普通文件（是命名管道、设备或其他特殊文件），请换成普通的文本文件";
        QTest::newRow("named pipe") << "fifo" << special;
        QTest::newRow("link to /dev/zero") << "/dev/zero" << special;
        QTest::newRow("link to /dev/urandom") << "/dev/urandom" << special;
        QTest::newRow("link to /dev/null") << "/dev/null" << special;
        QTest::newRow("link to a named pipe") << "link to fifo" << special;
        QTest::newRow("link to a folder") << "link to folder" << "无法读取 %1：这是一个文件夹，不是文件";
        // One byte over IniFile::kMaxBytes is refused with the exact size; 50 MB is refused the
        // same way, checked without reading it.
        QTest::newRow("file one byte over the limit")
            << "large" << "无法读取 %1：文件太大（1048577 字节），配置文件最多 1048576 字节";
        QTest::newRow("file of 50 MB") << "huge" << "无法读取 %1：文件太大（52428800 字节），配置文件最多 1048576 字节";
        QTest::newRow("good: file at the limit") << "limit" << "";
        QTest::newRow("good: link to a regular file") << "link to file" << "";
    }
    void specialFilesAreRefusedAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath("hjpz.ini");
        const QByteArray good = "[服务器ip]\nip=10.0.0.7\n";
        // Comment lines up to `size` bytes after a good head.
        const auto padded = [&](qint64 size) {
            QByteArray bytes = good;
            while (bytes.size() < size)
                bytes += QByteArray(std::min<qint64>(99, size - bytes.size() - 1), ';') + '\n';
            return bytes;
        };
        if (kind == "fifo" || kind == "link to fifo") {
            const QString fifo = kind == "fifo" ? file : dir.filePath("pipe");
            // A FIFO with no writer would block an ordinary open, so reaching the timing check
            // below proves the reader does not wait on it.
            QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            if (fifo != file)
                QVERIFY(QFile::link(fifo, file));
        } else if (kind.startsWith('/')) {
            QVERIFY(QFile::link(kind, file));
        } else if (kind == "link to folder") {
            QVERIFY(QDir().mkdir(dir.filePath("folder")));
            QVERIFY(QFile::link(dir.filePath("folder"), file));
        } else if (kind == "large") {
            writeAll(file, padded(core::IniFile::kMaxBytes + 1));
        } else if (kind == "huge") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Resizing makes a 50 MB file without writing its bytes, so only the size check, not a
            // read, can refuse it in time.
            QVERIFY(f.resize(50 * 1024 * 1024));
        } else if (kind == "limit") {
            writeAll(file, padded(core::IniFile::kMaxBytes));
            // The padding must land exactly on the limit, or the "at the limit" row would test
            // something else.
            QCOMPARE(QFileInfo(file).size(), core::IniFile::kMaxBytes);
        } else {
            writeAll(dir.filePath("real.ini"), good);
            QVERIFY(QFile::link(dir.filePath("real.ini"), file));
        }

        QElapsedTimer clock;
        clock.start();
        const HjpzConfig config = HjpzConfig::read(file);
        // Two seconds bounds the read, catching a wait on the pipe or a read through an endless
        // device.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(config.problem, message.isEmpty() ? QString() : message.arg(file));
        // A refused file leaves every field empty; an accepted one reads the good head's ip.
        QCOMPARE(config.serverIp, message.isEmpty() ? QString("10.0.0.7") : QString());

        // Writing over it refuses the same way and leaves it in place.
        HjpzConfig changed;
        changed.serverIp = "10.0.0.8";
        QString error;
        // write() must refuse for the same reason and report the same text; on success the error
        // stays empty.
        QCOMPARE(changed.write(file, &error), message.isEmpty());
        QCOMPARE(error, message.isEmpty() ? QString() : message.arg(file));
        // A refused link must still be a link afterwards, showing the write did not replace it
        // with a regular file.
        if (!message.isEmpty() && (kind.startsWith('/') || kind.startsWith("link")))
            QVERIFY(QFileInfo(file).isSymLink());
    }

    // hjpz.ini is replaced whole: a writer killed after writing every byte, but before the new
    // file took the old one's place, leaves the old file (or none) and nothing else beside it.
    void aKilledWriteLeavesNothingBeside_data()
    {
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed over an old file") << true << true;
        QTest::newRow("killed where there was none") << false << true;
        QTest::newRow("let go over an old file") << true << false;
        QTest::newRow("let go where there was none") << false << false;
    }
    void aKilledWriteLeavesNothingBeside()
    {
        QFETCH(bool, oldFile);
        QFETCH(bool, killed);
        QTemporaryDir dir;
        const QString file = dir.filePath("hjpz.ini");
        const QByteArray old = "[服务器ip]\r\nip=10.0.0.1\r\n";
        if (oldFile)
            writeAll(file, old);
        // The helper writes the new file and reports "Written"; with "stop" it then waits, so
        // killing it falls between writing the bytes and putting the file in place, while "go"
        // lets it finish and report "Saved".
        testing::HelperProcess writer(WRITE_HELPER, {file, killed ? "stop" : "go"});
        QVERIFY2(writer.reaches("Written"), qPrintable(writer.output));
        if (killed) {
            writer.process.kill();
            QVERIFY(writer.process.waitForFinished());
        } else {
            QVERIFY2(writer.reaches("Saved"), qPrintable(writer.output));
            QVERIFY(writer.process.waitForFinished());
        }
        // Hidden and system entries are listed too, so a leftover temporary file of any name would
        // show up.
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // After a kill only the old file may remain, or nothing when there was none; a finished
        // write leaves just hjpz.ini.
        QCOMPARE(left, oldFile || !killed ? QStringList{"hjpz.ini"} : QStringList{});
        if (killed && oldFile)
            QCOMPARE(readAll(file), old);
        if (!killed)
            QCOMPARE(HjpzConfig::read(file).serverIp, QString("10.9.9.9"));
    }

    void readsTheBackupSchedule()
    {
        writeAll(path(), "[数据库]\r\n类型=SQLite\r\n数据目录=data\r\n");
        // Without an [自动备份] section there is no schedule at all.
        QVERIFY(!HjpzConfig::read(path()).backupSchedule); // off without the section
        writeAll(path(), "[数据库]\r\n类型=SQLite\r\n数据目录=data\r\n[自动备份]\r\n目录=备份\r\n时间=9:05\r\n");
        const HjpzConfig config = HjpzConfig::read(path());
        QVERIFY(config.backupSchedule);
        QCOMPARE(config.backupSchedule->time, QTime(9, 5));
        // A missing 保留份数 defaults to keeping 7 backups.
        QCOMPARE(config.backupSchedule->keep, 7);
        // A relative backup folder is joined to the folder given to backupFolder().
        QCOMPARE(config.backupFolder("/opt/cropdesk"), QString("/opt/cropdesk/备份"));
    }

    void writeSaysWhyItCannot()
    {
        // A UTF-16 file is not rewritten half-understood.
        const QString text = "[服务器ip]\r\nip=10.0.0.5\r\n";
        // The UTF-16 file is written with its mark so read() detects it; write() must refuse and
        // leave its bytes exactly as they were.
        const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        writeAll(path("utf16.ini"), utf16);
        HjpzConfig config;
        config.serverIp = "10.0.0.6";
        QString error;
        QVERIFY(!config.write(path("utf16.ini"), &error));
        QCOMPARE(error, "无法读取 " + path("utf16.ini") + "：文件是 UTF-16（Unicode）编码，请另存为 UTF-8 编码");
        QCOMPARE(readAll(path("utf16.ini")), utf16);

        const QString nowhere = m_dir.filePath("no such folder/hjpz.ini");
        QVERIFY(!config.write(nowhere, &error));
        // A path in a folder that does not exist fails with a "cannot write" message naming the
        // path; the reason after the colon is not pinned.
        QVERIFY2(error.startsWith("无法写入 " + nowhere + "："), qPrintable(error));
    }

    void removingAKeyLeavesTheRest()
    {
        core::IniFile ini(path("remove.ini"));
        ini.setValue("服务器ip", "ip", "1.2.3.4");
        ini.setValue("SQL服务器名称", "服务器名称", "A\\HOME");
        // Removing the only key keeps its section header, as the exact bytes below show, and a
        // later setValue refills that same section.
        ini.remove("服务器ip", "ip");
        QVERIFY(ini.save());
        QCOMPARE(readAll(path("remove.ini")), QByteArray("[服务器ip]\r\n[SQL服务器名称]\r\n服务器名称=A\\HOME\r\n"));
        ini.setValue("服务器ip", "ip", "5.6.7.8");
        QVERIFY(ini.save());
        QCOMPARE(HjpzConfig::read(path("remove.ini")).serverIp, QString("5.6.7.8"));
    }
    // An installed package's programs' folder holds no hjpz.ini, so the user's or the machine's is
    // read; a file beside the programs (a build, a copied folder) still comes first.
    void locateTakesTheFirstFileThatExists_data()
    {
        // Priority is programs folder, then the user's file, then the machine's; with none present
        // the programs path is still returned, so a new file goes there.
        QTest::addColumn<QStringList>("present"); // of "programs", "user", "machine"
        QTest::addColumn<QString>("chosen");
        QTest::newRow("all three") << QStringList{"programs", "user", "machine"} << "programs";
        QTest::newRow("user and machine") << QStringList{"user", "machine"} << "user";
        QTest::newRow("programs and machine") << QStringList{"programs", "machine"} << "programs";
        QTest::newRow("machine only") << QStringList{"machine"} << "machine";
        QTest::newRow("none") << QStringList{} << "programs";
    }
    void locateTakesTheFirstFileThatExists()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        QTemporaryDir root;
        // Redirecting XDG_CONFIG_HOME moves the user's file into the temporary root, as the next
        // check confirms.
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        const QMap<QString, QString> files{{"programs", root.filePath("programs/hjpz.ini")},
                                           {"user", root.filePath("config/cropdesk/hjpz.ini")},
                                           {"machine", root.filePath("etc/cropdesk/hjpz.ini")}};
        QCOMPARE(HjpzConfig::userFile(), files["user"]);
        QVERIFY(QDir().mkpath(root.filePath("programs")));
        for (const QString& which : present) {
            QVERIFY(QDir().mkpath(QFileInfo(files[which]).path()));
            // Each names its own server, so the test sees which one was read.
            writeAll(
                files[which],
                QString("[服务器ip]\nip=%1\n[数据库]\n类型=SQLite\n数据目录=data\n").arg(which).toUtf8());
        }

        // locate() takes the machine path as a parameter, letting the test substitute a temporary
        // one.
        QCOMPARE(HjpzConfig::locate(root.filePath("programs"), files["machine"]), files[chosen]);
        if (present.contains("machine"))
            return; // load() looks in the real /etc
        // load() searches the same places as locate(), with the real machine path; an empty
        // serverIp is expected when no file exists.
        const HjpzConfig config = HjpzConfig::load(root.filePath("programs"));
        QCOMPARE(config.file, files[chosen]);
        QCOMPARE(config.serverIp, present.isEmpty() ? QString() : chosen);
        // Relative folders are taken from the folder of the file read.
        if (!present.isEmpty())
            QCOMPARE(config.location(config.folder()).dataFolder,
                     QFileInfo(files[chosen]).dir().filePath("data"));
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The setup tool writes beside the programs when it may, else into the user's folder; the
    // account sets of such a user go into the user's data folder.
    void writableFolderFallsBackToTheUsersFolder_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("fileWritable"); // an hjpz.ini already there; true: none
        QTest::addColumn<bool>("beside");
        QTest::newRow("writable folder") << true << true << true << true;
        QTest::newRow("no such folder") << false << false << true << false;
        QTest::newRow("read-only folder") << true << false << true << false;
        QTest::newRow("read-only hjpz.ini") << true << true << false << false;
    }
    void writableFolderFallsBackToTheUsersFolder()
    {
        QFETCH(bool, folderExists);
        QFETCH(bool, folderWritable);
        QFETCH(bool, fileWritable);
        QFETCH(bool, beside);
        // Only the read-only rows depend on permissions, and root ignores them, so those rows are
        // skipped there.
        if ((!folderWritable && folderExists) || !fileWritable) {
            if (geteuid() == 0)
                QSKIP("root writes whatever the permissions say");
        }
        QTemporaryDir root;
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        // XDG_DATA_HOME moves the user's data folder into the temporary root, checked below.
        qputenv("XDG_DATA_HOME", root.filePath("share").toUtf8());
        const QString programs = root.filePath("programs");
        if (folderExists) {
            QVERIFY(QDir().mkpath(programs));
            if (!fileWritable) {
                writeAll(programs + "/hjpz.ini", "[服务器ip]\nip=1.2.3.4\n");
                // An hjpz.ini the owner can only read makes the folder unusable even though the
                // folder itself is writable.
                QVERIFY(QFile::setPermissions(programs + "/hjpz.ini", QFile::ReadOwner));
            }
            if (!folderWritable)
                QVERIFY(QFile::setPermissions(programs, QFile::ReadOwner | QFile::ExeOwner));
        }

        // Any obstacle to writing beside the programs, whether missing folder, read-only folder or
        // read-only file, sends the setup to the user's config folder.
        QCOMPARE(HjpzConfig::writableFolder(programs), beside ? programs : root.filePath("config/cropdesk"));
        QCOMPARE(HjpzConfig::userDataFolder(), root.filePath("share/cropdesk"));
        // Write permission is restored so the temporary root can be deleted when it goes out of
        // scope.
        QFile::setPermissions(programs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
};

// Runs the tests with a core application only; nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestHjpzConfig)
#include "tst_hjpzconfig.moc"
