// The long reliability run behind scripts/stress: concurrent workers and killed writers on the
// backend named by CROPDESK_TEST_BACKEND, printing the invariant tables. Exit code 1 on any
// violation.
//   cropdesk_stress --workers 8 --actions 1000 --crashes 100 --fuzz 100000 [--seed N]
// --fuzz feeds the parsers; it needs no account set.

#include "parserfuzz.h"
#include "stressrun.h"
#include "testbackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace cropdesk;

namespace {

// Flushes after each text so progress shows while a long phase runs, and so the output stays in
// order with anything else written to stdout.
void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

// Runs up to three phases in turn (concurrency, crashes, parser fuzzing) and adds up their
// violations. Each phase runs only when its count is above zero.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption workers(QStringLiteral("workers"), QStringLiteral("worker processes"),
                                     QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption actions(QStringLiteral("actions"), QStringLiteral("actions per worker"),
                                     QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption crashes(QStringLiteral("crashes"), QStringLiteral("killed writer runs"),
                                     QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("n"),
                                  QStringLiteral("27"));
    // The default of 0 leaves fuzzing off unless it is asked for.
    const QCommandLineOption fuzz(QStringLiteral("fuzz"), QStringLiteral("inputs per parser"),
                                  QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({workers, actions, crashes, seed, fuzz});
    parser.process(app);
    // Pins the environment before any phase runs.
    testing::pinEnvironment();
    // The worker program is expected in the same folder as this executable.
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/stress_worker");

    qint64 violations = 0;
    QElapsedTimer timer;
    if (parser.value(workers).toInt() > 0) {
        timer.start();
        print(QStringLiteral("== %1: %2 workers x %3 actions\n")
                  .arg(testing::backendLabel(), parser.value(workers), parser.value(actions)));
        const stress::Report report =
            stress::runConcurrency(worker, parser.value(workers).toInt(), parser.value(actions).toInt(),
                                   parser.value(seed).toUInt());
        print(report.table() + QStringLiteral("(%1 s)\n\n").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        violations += report.violations();
    }
    if (parser.value(crashes).toInt() > 0) {
        timer.start();
        print(QStringLiteral("== %1: writer killed %2 times\n")
                  .arg(testing::backendLabel(), parser.value(crashes)));
        const stress::Report report =
            stress::runCrashes(worker, parser.value(crashes).toInt(), parser.value(seed).toUInt());
        print(report.table() + QStringLiteral("(%1 s)\n\n").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        violations += report.violations();
    }
    if (const int rounds = parser.value(fuzz).toInt(); rounds > 0) {
        timer.start();
        print(QStringLiteral("== parsers: %1 inputs each\n").arg(rounds));
        // All three parsers get the same seed, each with its own generator.
        const quint32 from = parser.value(seed).toUInt();
        const QList<std::pair<QString, stress::FuzzResult>> results{
            {QStringLiteral("hjpz.ini"), stress::fuzzIniFiles(from, rounds)},
            {QStringLiteral("chat messages"), stress::fuzzChat(from, rounds)},
            {QStringLiteral("phone datagrams"), stress::fuzzDatagrams(from, rounds)}};
        for (const auto& [name, result] : results) {
            // The name is left-aligned in 20 columns and the counts right-aligned, so the three
            // lines line up.
            print(QStringLiteral("%1 %2 inputs, %3 faults\n")
                      .arg(name, -20)
                      .arg(result.inputs, 9)
                      .arg(result.faults.size()));
            for (const QString& fault : result.faults)
                print(QStringLiteral("    ! ") + fault + QLatin1Char('\n'));
            // Each kept fault counts as one violation.
            violations += result.faults.size();
        }
        print(QStringLiteral("(%1 s)\n\n").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    }
    // Exit code 0 only when no phase found a violation, otherwise 1.
    return violations == 0 ? 0 : 1;
}
