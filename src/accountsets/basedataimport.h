#pragma once

#include "db/outcome.h"
#include "db/serverlocation.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cropdesk::accountsets {

// One kind of base data the import copies: its check-box caption and its table.
struct ImportItem
{
    QString caption;
    QString table;
};

// Copies base data (departments, staff, land, suppliers, ...) from one account set into another
// at the same location, through one connection to each. Each chosen table of the target is
// emptied and refilled with the source's rows, keys included, and the target's key counters move
// past the keys copied; the whole import is one transaction on the target.
class BaseDataImport
{
public:
    explicit BaseDataImport(db::ServerLocation location);

    // The items in the order they are imported.
    static const QList<ImportItem>& items();
    // Their captions in the order the window shows them.
    static QStringList panelOrder();

    // The account sets to choose from, in name order.
    QStringList accountSets() const;

    // The refusals before the question, in this order: the same account set twice, none
    // checked, an account set that is not listed, one that lacks a table or column of an item.
    // Throws DbError when an account set cannot be opened.
    db::Outcome check(const QString& source, const QString& target, const QStringList& captions) const;
    // Imports the items of `captions` (any order) from `source` into `target`, refusing what
    // check() refuses without touching anything. Throws DbError; the target then stays as it was.
    db::Outcome run(const QString& source, const QString& target, const QStringList& captions) const;

    static QString sameAccountSetText();
    static QString nothingCheckedText();
    static QString questionText();
    static QString doneText();
    static QString missingTableText(const QString& role, const QString& name, const ImportItem& item);
    static QString missingColumnText(const QString& role, const QString& name, const QString& table,
                                     const QString& column);

private:
    struct Opened;
    Opened open(const QString& source, const QString& target, const QStringList& captions) const;

    db::ServerLocation m_location;
};

} // namespace cropdesk::accountsets
