#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace cropdesk::testing {

// A helper program that prints each point it reaches, one a line, and waits at the one it was told
// to stop at until a line arrives on its input: a test kills it there or lets it go on. Killed
// when it goes.
class HelperProcess
{
public:
    HelperProcess(const QString& program, const QStringList& arguments) { process.start(program, arguments); }
    ~HelperProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Whether the program printed `line` within a minute.
    bool reaches(const QString& line)
    {
        QDeadlineTimer deadline(60000);
        while (!output.split(QLatin1Char('\n')).contains(line)) {
            if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime())))
                return false;
            output += QString::fromUtf8(process.readAllStandardOutput());
        }
        return true;
    }

    QProcess process;
    QString output; // what it printed so far
};

} // namespace cropdesk::testing
