// The long reliability run behind scripts/stress: concurrent workers and killed writers on the
// backend named by CROPDESK_TEST_BACKEND, printing the invariant tables. Exit code 1 on any
// violation.
//   cropdesk_stress --workers 8 --actions 1000 --crashes 100 [--seed N]

#include "stressrun.h"
#include "testbackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace cropdesk;

namespace {

void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption workers(QStringLiteral("workers"), QStringLiteral("worker processes"), QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption actions(QStringLiteral("actions"), QStringLiteral("actions per worker"), QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption crashes(QStringLiteral("crashes"), QStringLiteral("killed writer runs"), QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("n"), QStringLiteral("27"));
    parser.addOptions({workers, actions, crashes, seed});
    parser.process(app);
    testing::pinEnvironment();
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/stress_worker");

    qint64 violations = 0;
    QElapsedTimer timer;
    if (parser.value(workers).toInt() > 0) {
        timer.start();
        print(QStringLiteral("== %1: %2 workers x %3 actions\n")
                  .arg(testing::backendLabel(), parser.value(workers), parser.value(actions)));
        const stress::Report report = stress::runConcurrency(worker, parser.value(workers).toInt(),
                                                             parser.value(actions).toInt(), parser.value(seed).toUInt());
        print(report.table() + QStringLiteral("(%1 s)\n\n").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        violations += report.violations();
    }
    if (parser.value(crashes).toInt() > 0) {
        timer.start();
        print(QStringLiteral("== %1: writer killed %2 times\n").arg(testing::backendLabel(), parser.value(crashes)));
        const stress::Report report =
            stress::runCrashes(worker, parser.value(crashes).toInt(), parser.value(seed).toUInt());
        print(report.table() + QStringLiteral("(%1 s)\n\n").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        violations += report.violations();
    }
    return violations == 0 ? 0 : 1;
}
