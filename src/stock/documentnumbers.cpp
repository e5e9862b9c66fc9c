#include "stock/documentnumbers.h"

#include "core/clock.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

#include <algorithm>

namespace cropdesk::stock {

namespace {
constexpr int kPrefixLength = 4;
constexpr int kDateLength = 8;
constexpr int kHeadLength = kPrefixLength + kDateLength;
const QString kDateFormat = QStringLiteral("yyyyMMdd");

QString firstOf(DocumentKind kind, const QDate& date)
{
    return DocumentNumbers::prefix(kind) + date.toString(kDateFormat) + QLatin1Char('1');
}

const QString kNumbersTable = QStringLiteral("cropdesk_numbers");
} // namespace

DocumentNumbers::DocumentNumbers(db::Connection& connection) : m_connection(connection) {}

QString DocumentNumbers::prefix(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::MaterialsReceipt:
        return QStringLiteral("SPRK");
    case DocumentKind::MaterialsIssue:
        return QStringLiteral("SPCK");
    case DocumentKind::ProductReceipt:
        return QStringLiteral("CPRK");
    case DocumentKind::Sale:
        return QStringLiteral("CPXS");
    }
    Q_UNREACHABLE();
    return {};
}

QString DocumentNumbers::table(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::MaterialsReceipt:
        return QStringLiteral("sprk");
    case DocumentKind::MaterialsIssue:
        return QStringLiteral("spck");
    case DocumentKind::ProductReceipt:
        return QStringLiteral("cprk");
    case DocumentKind::Sale:
        return QStringLiteral("xs");
    }
    Q_UNREACHABLE();
    return {};
}

QString DocumentNumbers::column(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::MaterialsReceipt:
    case DocumentKind::ProductReceipt:
        return QStringLiteral("入库单号");
    case DocumentKind::MaterialsIssue:
    case DocumentKind::Sale:
        return QStringLiteral("出库单号");
    }
    Q_UNREACHABLE();
    return {};
}

QString DocumentNumbers::highest(DocumentKind kind) const
{
    // Two short index range reads instead of sorting the whole column. First the greatest
    // number of the prefix as text, whose first 12 characters carry the newest date; then, among
    // that date's numbers (at most 999), the longest and greatest: sequences have no leading
    // zeros, so 10 comes after 9 without reading the sequence as a number in SQL. The bounds
    // are letters and digits only, so every collation orders them the same way.
    const QString c = column(kind);
    const QString head = prefix(kind);
    QString end = head;
    end[end.size() - 1] = QChar(end.at(end.size() - 1).unicode() + 1);
    const QString from = QStringLiteral(" FROM ") + table(kind) + QStringLiteral(" WHERE ") + c + QStringLiteral(" >= ? AND ") +
                         c + QStringLiteral(" < ?");

    const QString newest =
        db::readText(db::scalar(m_connection,
                                QStringLiteral("SELECT ") + c + from + QStringLiteral(" ORDER BY ") + c + QStringLiteral(" DESC LIMIT 1"),
                                {head, end}));
    if (newest.isEmpty())
        return {};
    const QString dateHead = newest.left(kHeadLength);
    return db::readText(db::scalar(m_connection,
                                   QStringLiteral("SELECT ") + c + from + QStringLiteral(" AND substr(") + c +
                                       QStringLiteral(", 1, ?) = ? ORDER BY length(") + c + QStringLiteral(") DESC, ") +
                                       c + QStringLiteral(" DESC LIMIT 1"),
                                   {dateHead, end, int(dateHead.size()), dateHead}));
}

QString DocumentNumbers::next(DocumentKind kind)
{
    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, prefix(kind));

    // A number whose lines were all removed since is no longer in its column, but was printed:
    // the last number given counts as well.
    QString top = highest(kind);
    const QString given = lastGiven(kind);
    if (!given.isEmpty() && (top.isEmpty() || schema::documentNumberRanksAbove(given, top)))
        top = given;
    const QDate today = core::Clock::today();
    QString number;
    if (top.isEmpty()) {
        number = firstOf(kind, today);
    } else {
        const QString tail = top.mid(kHeadLength).trimmed();
        bool ok = true;
        const int sequence = tail.isEmpty() ? 0 : tail.toInt(&ok);
        if (!ok || sequence < 0)
            throw db::Error(QStringLiteral("单号“%1”的序号不是数字，无法续编新单号！").arg(top));
        if (sequence < kMaxSequence) {
            number = top.left(kHeadLength) + QString::number(sequence + 1);
        } else {
            // No number of the prefix carries a later date part than the highest one, so its
            // next day (or today, when later still) starts a sequence that is entirely free.
            const QDate topDate = QDate::fromString(top.mid(kPrefixLength, kDateLength), kDateFormat);
            if (!topDate.isValid())
                throw db::Error(QStringLiteral("单号“%1”的日期不是有效日期，无法续编新单号！").arg(top));
            number = firstOf(kind, std::max(today, topDate.addDays(1)));
        }
    }
    Q_ASSERT(number.startsWith(prefix(kind)) && number.size() > kPrefixLength);
    recordGiven(kind, number);
    transaction.commit();
    return number;
}

QString DocumentNumbers::nextDatedOn(DocumentKind kind, const QDate& day)
{
    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, prefix(kind));

    QString top = highest(kind);
    const QString given = lastGiven(kind);
    if (!given.isEmpty() && (top.isEmpty() || schema::documentNumberRanksAbove(given, top)))
        top = given;
    QString number;
    if (top.isEmpty()) {
        number = firstOf(kind, day);
    } else {
        bool ok = true;
        const QString tail = top.mid(kHeadLength).trimmed();
        const int sequence = tail.isEmpty() ? 0 : tail.toInt(&ok);
        const QString candidate = prefix(kind) + day.toString(kDateFormat) + QString::number(sequence + 1);
        // Only a number above every one stored or given is sure never to repeat one.
        if (ok && sequence >= 0 && sequence < kMaxSequence && schema::documentNumberRanksAbove(candidate, top))
            number = candidate;
    }
    if (number.isEmpty())
        number = next(kind);
    else
        recordGiven(kind, number);
    transaction.commit();
    return number;
}

void DocumentNumbers::recordGiven(DocumentKind kind, const QString& number)
{
    db::Query update(m_connection, QStringLiteral("UPDATE ") + kNumbersTable + QStringLiteral(" SET 最后单号 = ? WHERE 前缀 = ?"));
    update.bind(number).bind(prefix(kind)).exec();
    if (update.rowsAffected() == 0)
        db::execute(m_connection, QStringLiteral("INSERT INTO ") + kNumbersTable + QStringLiteral(" (前缀, 最后单号) VALUES (?, ?)"),
                    {prefix(kind), number});
}

QString DocumentNumbers::lastGiven(DocumentKind kind) const
{
    return db::readText(db::scalar(
        m_connection, QStringLiteral("SELECT 最后单号 FROM ") + kNumbersTable + QStringLiteral(" WHERE 前缀 = ?"),
        {prefix(kind)}));
}

} // namespace cropdesk::stock
