#include "stock/documentnumbers.h"

#include "core/clock.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"

namespace cropdesk::stock {

namespace {
constexpr int kPrefixLength = 4;
constexpr int kHeadLength = 12; // prefix and yyyymmdd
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
    // Sequences carry no leading zeros, so within one prefix and date a longer number is the
    // larger one: 10 comes after 9 without reading the sequence as a number in SQL, which would
    // fail on PostgreSQL for a malformed old value. The server sorts; one row comes back.
    const QString c = QStringLiteral("trim(") + column(kind) + QLatin1Char(')');
    const QString sql = QStringLiteral("SELECT ") + c + QStringLiteral(" FROM ") + table(kind) +
                        QStringLiteral(" WHERE substr(") + c +
                        QStringLiteral(", 1, 4) = ? ORDER BY substr(") + c +
                        QStringLiteral(", 1, 12) DESC, length(") + c + QStringLiteral(") DESC, ") + c +
                        QStringLiteral(" DESC LIMIT 1");
    return db::readText(db::scalar(m_connection, sql, {prefix(kind)}));
}

QString DocumentNumbers::next(DocumentKind kind)
{
    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, prefix(kind));

    const QString top = highest(kind);
    QString number;
    if (top.isEmpty()) {
        number = prefix(kind) + core::Clock::today().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('1');
    } else {
        const QString tail = top.mid(kHeadLength).trimmed();
        bool ok = true;
        const int sequence = tail.isEmpty() ? 0 : tail.toInt(&ok);
        if (!ok || sequence < 0)
            throw db::Error(QStringLiteral("单号“%1”的序号不是数字，无法续编新单号！").arg(top));
        if (sequence + 1 > kMaxSequence)
            throw DocumentNumbersExhausted(
                QStringLiteral("单号“%1”之后的序号将超过%2，单号只有15位，无法生成新单号！")
                    .arg(top)
                    .arg(kMaxSequence));
        number = top.left(kHeadLength) + QString::number(sequence + 1);
    }
    Q_ASSERT(number.startsWith(prefix(kind)) && number.size() > kPrefixLength);
    transaction.commit();
    return number;
}

} // namespace cropdesk::stock
