/*
 * Tests that cancelling or approving a purchase request acts only on the row as the grid showed
 * it. Each case files two requests and picks the first grid row. It may then let a second
 * connection decide or delete that row, runs the action, and compares the refusal text with the
 * expected one. The whole cgsq table is captured as text before the action: a refusal must leave
 * it unchanged, and an accepted action must change it.
 */
#include "db/query.h"
#include "selectionrows.h"
#include "stock/materialsstock.h"
#include "stock/purchaserequests.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using stock::PurchaseRequests;

class TestPurchaseRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Valid only between initTestCase and cleanupTestCase, since m_set is empty outside that span.
    db::Connection& c() { return m_set->connection(); }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        // One scratch account set serves every case, made after the environment is pinned.
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // Runs after every data row, so each row starts with an empty cgsq.
    void cleanup() { db::execute(c(), "DELETE FROM cgsq"); }

    // "取消申请" and the state buttons act on the request as the grid showed it: one another
    // workstation changed or removed since is refused and nothing is written.
    void aRequestChangedSincePickedIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile"); // ? stands for the picked row's key
        QTest::addColumn<QString>("refusal");
        const QString decided = "UPDATE cgsq SET 现在状态 = '不予采购' WHERE rowid = ?";
        const QString gone = "DELETE FROM cgsq WHERE rowid = ?";
        QTest::newRow("取消申请, as shown") << "cancel" << "" << "";
        QTest::newRow("取消申请, decided elsewhere") << "cancel" << decided << db::rowChangedText();
        QTest::newRow("取消申请, cancelled elsewhere") << "cancel" << gone << stock::MaterialsStock::kNoRecord;
        QTest::newRow("同意采购, as shown") << "approve" << "" << "";
        QTest::newRow("同意采购, decided elsewhere") << "approve" << decided << db::rowChangedText();
        // The same deletion is refused differently by the two actions: cancel reports
        // MaterialsStock::kNoRecord, setState reports the row-changed text.
        QTest::newRow("同意采购, cancelled elsewhere") << "approve" << gone << db::rowChangedText();
    }
    void aRequestChangedSincePickedIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        PurchaseRequests requests(c());
        for (const char* name : {"尿素", "复合肥"})
            QVERIFY(requests.file({QString::fromUtf8(name), "50kg", "10", "袋", "苗圃组", "张三"}, QDate(2026, 6, 15))
                        .accepted());
        const auto rows = testing::selectionRows(c(), requests.all());
        // The picked row is the first row as the grid would show it, found by its hidden rowkey;
        // the actions check the table against this capture.
        const db::PickedRow picked = testing::shownRow(c(), requests.all(), rows.first().value("rowkey").toLongLong());
        if (!meanwhile.isEmpty()) {
            // The second connection stands for another workstation, and it changes the row before
            // the action runs; the statement's ? is bound to the picked key.
            db::Connection elsewhere = m_set->openAnother();
            db::execute(elsewhere, meanwhile, {picked.key});
        }
        // The capture is taken after the meanwhile change, so only the action's own writes are
        // compared.
        const QString before = testing::tableText(c(), "cgsq");
        const QString shown = action == "cancel" ? requests.cancel(picked).refusal
                                                 : requests.setState(picked, PurchaseRequests::kApproved).outcome.refusal;
        QCOMPARE(shown, refusal);
        if (refusal.isEmpty())
            QVERIFY(testing::tableText(c(), "cgsq") != before);
        else
            QCOMPARE(testing::tableText(c(), "cgsq"), before);
    }
};

QTEST_MAIN(TestPurchaseRequests)
#include "tst_purchaserequests.moc"
