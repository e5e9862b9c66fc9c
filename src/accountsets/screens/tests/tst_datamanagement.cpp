#include "accountsets/screens/datamanagement.h"
#include "accountsets/tests/accountsetrows.h"
#include "ui/testing/screenrun.h"

#include <QTemporaryDir>

using namespace cropdesk;
using testing::ScreenRun;

class TestDataManagement : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    std::unique_ptr<ScreenRun> m_run;
    std::unique_ptr<QWidget> m_main;
    accountsets::DataManagement* m_data = nullptr;
    QTemporaryDir m_folder;
    QString m_suggested;
    QString m_chosen;
    int m_endings = 0;

    db::Connection& c() { return m_set->connection(); }
    void addLedgerRow(const QString& type)
    {
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)",
                    {type, 12.5, db::dateValue(QDate(2026, 6, 15))});
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
        addLedgerRow("备份前");
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        m_run = std::make_unique<ScreenRun>(*m_set);
        m_main = std::make_unique<QWidget>();
        m_data = new accountsets::DataManagement(m_run->context, m_main.get());
        m_chosen.clear();
        m_endings = 0;
        m_data->setSaveFilePicker([this](const QString& suggested) {
            m_suggested = suggested;
            return m_chosen;
        });
        m_data->setOpenFilePicker([this] { return m_chosen; });
        m_data->setEnding([this] { ++m_endings; });
    }
    void cleanup()
    {
        m_main.reset();
        m_run.reset();
    }

    void backupWritesTheChosenFile()
    {
        m_data->backUp();
        QCOMPARE(QFileInfo(m_suggested).fileName(), m_set->name() + "_20260615_093000.db");
        QCOMPARE(m_run->messages.texts(), QStringList{});

        m_chosen = m_folder.filePath("备份.db");
        m_data->backUp();
        QCOMPARE(m_run->messages.texts(), QStringList{"数据库已经成功备份到服务端的相应位置！"});
        QVERIFY(QFileInfo(m_chosen).size() > 0);

        // A folder it cannot write in.
        m_run->messages.clear();
        m_chosen = "/proc/备份.db";
        m_data->backUp();
        QCOMPARE(m_run->messages.texts(), QStringList{"数据库备份失败"});
        QVERIFY(!QFile::exists(m_chosen));
    }

    void restoreAsksThenReplacesTheBookAndEnds_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // the reply; empty: none
        QTest::addColumn<bool>("replaced");
        QTest::newRow("cancelled") << false << "备份.db"
                                   << "" << false;
        QTest::newRow("no file chosen") << true << ""
                                        << "" << false;
        QTest::newRow("no backup") << true << "garbage.db"
                                   << "所选文件不是本系统的帐套备份文件，帐套数据没有改动。\n缺少数据表 bm"
                                   << false;
        QTest::newRow("restored") << true << "备份.db"
                                  << "数据库恢复完成,现在重新启动本系统" << true;
    }
    void restoreAsksThenReplacesTheBookAndEnds()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(bool, replaced);
        const QString backup = m_folder.filePath("备份.db");
        if (!QFile::exists(backup)) {
            m_chosen = backup;
            m_data->backUp();
            m_run->messages.clear();
        }
        const QString garbage = m_folder.filePath("garbage.db");
        if (!QFile::exists(garbage)) {
            QFile other(garbage);
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        const auto backedUp = testing::accountSetRows(c());
        addLedgerRow("备份后");
        const auto before = testing::accountSetRows(c());

        m_chosen = file.isEmpty() ? QString() : m_folder.filePath(file);
        m_run->messages.answer(confirmed);
        m_data->restore();
        const auto& shown = m_run->messages.shown();
        QCOMPARE(shown.first().title, QString("恢复数据库？"));
        QCOMPARE(shown.first().text,
                 QString("请在服务端计算机运行此功能！\n\n请先确认现在没有任何客户端正在使用数据库！\n\n"
                         "请选择你当前帐套的相应备份文件！\n\n是否现在进行恢复？"));
        QCOMPARE(shown.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty())
            QCOMPARE(m_run->messages.lastText(), message);
        QCOMPARE(testing::accountSetRows(c()), replaced ? backedUp : before);
        QCOMPARE(m_endings, replaced ? 1 : 0);
        db::execute(c(), "DELETE FROM zj WHERE 类型 = ?", {"备份后"});
    }
};

QTEST_MAIN(TestDataManagement)
#include "tst_datamanagement.moc"
