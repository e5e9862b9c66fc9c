#pragma once

#include "db/dberror.h"

#include <QDate>
#include <QString>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::stock {

// The four kinds of stock and sales documents, each numbered in a column of its own.
enum class DocumentKind
{
    MaterialsReceipt, // "SPRK", sprk.入库单号
    MaterialsIssue,   // "SPCK", spck.出库单号
    ProductReceipt,   // "CPRK", cprk.入库单号
    Sale,             // "CPXS", xs.出库单号
};

// Document numbers: prefix, a date as yyyymmdd and a running sequence without leading zeros,
// e.g. SPRK202612091. The next number continues the highest one stored or ever given (the account
// set keeps the last number given per prefix), date part included, so a number once printed is
// never given again; a prefix never used starts at 1 with today's date. The column holds 15 characters, so after sequence 999 the
// numbers start again at 1 on a later date part: today's, or the day after the highest number's
// date when that is today or later, so the new number still ranks above every existing one and
// can never repeat one.
class DocumentNumbers
{
public:
    explicit DocumentNumbers(db::Connection& connection);

    static QString prefix(DocumentKind kind);
    static QString table(DocumentKind kind);
    static QString column(DocumentKind kind);
    static constexpr int kMaxSequence = 999;

    // The highest number of the column (ordered by prefix and date, then by the sequence as a
    // number), or empty when it holds none.
    QString highest(DocumentKind kind) const;
    // The last number next() gave, stored or not; empty when it never gave one.
    QString lastGiven(DocumentKind kind) const;

    // Makes the next number inside the caller's open transaction and holds the prefix's lock until
    // that transaction ends, so a second workstation waits and then sees this number taken.
    QString next(DocumentKind kind);
    // The number of a lot put back into stock on `day`: the sequence after the highest number's,
    // under `day`'s date whatever the highest number's date. Where that would not rank above the
    // highest number (a later date part is stored, or the sequence is used up) it is next().
    QString nextDatedOn(DocumentKind kind, const QDate& day);

private:
    // Keeps `number` as the last one given for its prefix.
    void recordGiven(DocumentKind kind, const QString& number);

    db::Connection& m_connection;
};

} // namespace cropdesk::stock
