#pragma once

#include "db/selection.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::exporting {

enum class Format
{
    Xlsx,
    Csv
};

// One exported column: the result column it reads and the title written above it.
struct Column
{
    QString name;
    QString title;
    bool isDate = false; // dates stored as text (SQLite) are written as dates too
};

// Where the rows come from: a query re-run on its connection (all its rows, in its order), or
// rows already held in memory (a grid over a plain model).
struct Source
{
    const db::Connection* connection = nullptr;
    db::Selection selection;
    QList<QVariantList> rows; // used when there is no connection; one value per column
};

struct Result
{
    qint64 rows = 0;
    bool cancelled = false;
    QString error; // empty when the file was written
    bool ok() const { return !cancelled && error.isEmpty(); }
};

// Told the rows written so far and the total; returns false to cancel.
using Progress = std::function<bool(qint64 written, qint64 total)>;

// Writes every row of `source` to `path`: XLSX with numbers as numbers and dates as dates,
// streamed so memory stays bounded, or CSV in UTF-8 with a BOM and RFC 4180 quoting, a text
// cell that begins with =, +, -, @, a tab or a carriage return written behind an apostrophe so
// no spreadsheet takes it for a formula (numbers stay plain numbers). The file
// is written under a temporary name beside `path` and renamed at the end; a cancel or a
// failure leaves no file behind (and `path` as it was).
Result exportTable(const Source& source, const QList<Column>& columns, Format format, const QString& path,
                   const Progress& progress = {});

// Data rows one XLSX sheet holds below its title row; more go on to the next sheet.
inline constexpr qint64 kRowsPerSheet = 1048575;

} // namespace cropdesk::exporting
