#pragma once

#include "stressload.h"

#include <QString>

// Starting worker processes on one scratch account set of the backend under test, and judging
// what they leave behind.
namespace cropdesk::stress {

// `workers` processes of `actions` actions each, started together; the report of checkRun.
Report runConcurrency(const QString& workerProgram, int workers, int actions, quint32 seed);

// `runs` times: a worker doing receipts, issues and payouts is killed with SIGKILL at a random
// moment, then checkConsistency runs on a fresh connection. One line per check, counted over
// the runs, plus "crash runs clean".
Report runCrashes(const QString& workerProgram, int runs, quint32 seed);

} // namespace cropdesk::stress
