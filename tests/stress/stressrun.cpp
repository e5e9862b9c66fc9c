/*
 * Runs the stress load in separate worker processes that share one scratch account set, reads each
 * worker's stdout back as ActionRecord lines and hands them to the invariant checks.
 * runConcurrency starts every worker at once on the full mix, waits for all of them, then checks
 * the finished run. runCrashes repeatedly starts one writes-only worker, kills it after a random
 * delay, and checks what was committed after each kill. The per-run reports are summed with add.
 */
#include "stressrun.h"

#include "db/connection.h"
#include "testbackend.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <memory>
#include <vector>

namespace cropdesk::stress {

namespace {

// Lines that fromLine rejects, such as the empty piece after the last newline or a line cut short
// by a kill, are dropped.
QList<ActionRecord> recordsOf(const QByteArray& output)
{
    QList<ActionRecord> records;
    for (const QByteArray& line : output.split('\n'))
        if (const auto record = ActionRecord::fromLine(QString::fromUtf8(line)))
            records << *record;
    return records;
}

std::unique_ptr<QProcess> startWorker(const QString& program, const testing::ScratchAccountSet& set,
                                      int worker, int actions, quint32 seed, Mix mix)
{
    auto process = std::make_unique<QProcess>();
    // Separate channels keep stderr text out of the stdout that recordsOf parses.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, {set.name(), set.location().dataFolder, QString::number(worker),
                             QString::number(actions), QString::number(seed),
                             mix == Mix::Full ? QStringLiteral("full") : QStringLiteral("writes")});
    return process;
}

// Folds one run's report into the running totals of all runs.
void add(Report& into, const Report& run)
{
    for (const Check& check : run.checks) {
        // Checks are matched by name, and an unseen name is appended with zero counts; examples
        // stay capped at five over all runs.
        auto it = std::find_if(into.checks.begin(), into.checks.end(),
                               [&](const Check& c) { return c.name == check.name; });
        if (it == into.checks.end()) {
            into.checks.push_back({check.name, 0, 0, {}});
            it = into.checks.end() - 1;
        }
        it->checked += check.checked;
        it->violations += check.violations;
        for (const QString& example : check.examples)
            if (it->examples.size() < 5)
                it->examples << example;
    }
}

} // namespace

Report runConcurrency(const QString& workerProgram, int workers, int actions, quint32 seed)
{
    testing::ScratchAccountSet set;
    prepare(set.connection());
    std::vector<std::unique_ptr<QProcess>> processes;
    // Each worker gets its own seed: seed 7 with three workers gives 8, 9 and 10.
    for (int worker = 1; worker <= workers; ++worker)
        processes.push_back(
            startWorker(workerProgram, set, worker, actions, seed + quint32(worker), Mix::Full));
    QList<ActionRecord> records;
    QStringList failures;
    for (auto& process : processes) {
        process->waitForFinished(-1);
        records << recordsOf(process->readAllStandardOutput());
        // A crash or a nonzero exit code counts as a failure, and its trimmed stderr becomes an
        // example.
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            failures << QString::fromUtf8(process->readAllStandardError()).trimmed();
    }
    // Every action of every worker should be reported: 4 workers of 500 actions expect 2000
    // records.
    Report report = checkRun(set.connection(), records, workers * actions);
    Check exited{QStringLiteral("workers exited normally"), workers, failures.size(), failures.mid(0, 5)};
    // Pushed to the front so it heads the table.
    report.checks.push_front(exited);
    return report;
}

Report runCrashes(const QString& workerProgram, int runs, quint32 seed)
{
    testing::ScratchAccountSet set;
    prepare(set.connection());
    set.connection().close();
    QRandomGenerator random(seed);
    Report total;
    Check clean{QStringLiteral("crash runs clean"), 0, 0, {}};
    qint64 actionsReported = 0;
    for (int run = 1; run <= runs; ++run) {
        // A million actions means the kill, not the count, ends each run.
        auto process = startWorker(workerProgram, set, 1000 + run, 1000000, seed + quint32(run), Mix::Writes);
        // Once it is working, let it run a random while, then cut it off as a power cut would.
        process->waitForReadyRead(30000);
        // bounded(200) gives a delay of 0 to 199 ms.
        QThread::msleep(random.bounded(200));
        process->kill();
        process->waitForFinished(-1);
        const QList<ActionRecord> reported = recordsOf(process->readAllStandardOutput());
        actionsReported += reported.size();
        // A fresh connection after the kill sees only what the worker committed.
        db::Connection connection = set.openAnother();
        const Report report = checkConsistency(connection, reported);
        add(total, report);
        ++clean.checked;
        if (report.violations() > 0) {
            ++clean.violations;
            if (clean.examples.size() < 5)
                clean.examples << QStringLiteral("run %1").arg(run);
        }
    }
    total.checks.push_front(clean);
    // Counts every parsed line, refused and failed ones included.
    total.accepted.insert(QStringLiteral("actions finished before the kills"), actionsReported);
    return total;
}

} // namespace cropdesk::stress
