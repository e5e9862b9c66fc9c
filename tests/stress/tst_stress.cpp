#include "stressrun.h"
#include "testbackend.h"

#include <QTest>

using namespace cropdesk;

// The short, seeded versions of scripts/stress: two workstations at once, and a few writers cut
// off mid-action.
class TestStress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testing::pinEnvironment(); }

    void concurrentWorkersLeaveEveryInvariantWhole()
    {
        const stress::Report report = stress::runConcurrency(QStringLiteral(STRESS_WORKER), 2, 100, 27);
        qInfo().noquote() << '\n' << report.table();
        QCOMPARE(report.violations(), 0);
        // The load really contended: both kinds of stock action and payouts were accepted, and
        // payouts near the balance met the balance test.
        QVERIFY(report.accepted.value(QStringLiteral("receipt")) > 0);
        QVERIFY(report.accepted.value(QStringLiteral("issue")) > 0);
        QVERIFY(report.accepted.value(QStringLiteral("payout")) > 0);
        bool overBalance = false;
        for (auto it = report.refusals.cbegin(); it != report.refusals.cend(); ++it)
            overBalance = overBalance || it.key().startsWith(QStringLiteral("payout: 超出结余资金"));
        QVERIFY(overBalance);
    }

    void killedWriterLeavesNoHalfAction()
    {
        const stress::Report report = stress::runCrashes(QStringLiteral(STRESS_WORKER), 6, 27);
        qInfo().noquote() << '\n' << report.table();
        QCOMPARE(report.violations(), 0);
        QCOMPARE(report.checks.front().checked, 6);
    }
};

QTEST_GUILESS_MAIN(TestStress)
#include "tst_stress.moc"
