#pragma once

#include "db/serverlocation.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <deque>
#include <optional>

namespace cropdesk::db {
class Connection;
}

// The mixed load several workstations put on one account set, and the checks that what they
// left behind is whole: every accepted action stored once, totals equal to their lines, no
// stock or balance-tested payout below zero, no document number twice.
namespace cropdesk::stress {

// The shared materials every worker receives and issues.
QStringList itemNames();
QString itemType();
// The products every worker sells from the lots laid in by prepare().
QStringList productNames();

// What one action of a worker came to, one line of its output.
struct ActionRecord
{
    enum class Kind
    {
        Receipt,
        Issue,
        Payout,
        Income,
        Wage,
        Sale
    };
    enum class Status
    {
        Accepted,
        Refused,
        Failed // a database error; the action must have left nothing behind
    };
    Kind kind = Kind::Receipt;
    Status status = Status::Refused;
    QString tag;    // stored in the action's note, unique over the whole run
    QString reason; // the refusal or the error text
    QString item;
    double quantity = 0;
    qint64 cents = 0; // money the action moved
    QString number;   // document number or wage month
    bool lotRemoved = false;

    QString toLine() const;
    static std::optional<ActionRecord> fromLine(const QString& line);
};
QString kindName(ActionRecord::Kind kind);

enum class Mix
{
    Full,  // receipts, issues, payouts near the balance, incomes, wage settlements, sales
    Writes // receipts, issues, payouts and sales only: the actions a crash could cut in half
};

// Seeds an account set for the load: an opening income, staff wages worth paying and three lots
// of each product.
void prepare(db::Connection& connection);

// Runs `actions` seeded actions as worker `worker`, writing one ActionRecord line per action to
// `out` (flushed, so that a killed worker has reported every action it finished).
void runWorker(db::Connection& connection, int worker, int actions, quint32 seed, Mix mix, FILE* out);

// One line of the invariant table.
struct Check
{
    QString name;
    qint64 checked = 0;
    qint64 violations = 0;
    QStringList examples; // the first few violations, for the log
};

struct Report
{
    std::deque<Check> checks;       // a deque: checks are filled through references while others are added
    QMap<QString, qint64> accepted; // by action kind
    QMap<QString, qint64> refusals; // "kind: reason" -> count
    qint64 violations() const;
    QString table() const;
};

// Checks the account set after a finished run against what the workers reported.
Report checkRun(const db::Connection& connection, const QList<ActionRecord>& records, int expectedActions);

// Checks what holds at every commit, whatever the workers managed to report: the SQLite file's
// integrity, stock equal to receipts minus issues, purchase bookings equal to the receipts'
// amounts, no note tag twice, and every action reported as accepted stored.
Report checkConsistency(const db::Connection& connection, const QList<ActionRecord>& reported);

} // namespace cropdesk::stress
