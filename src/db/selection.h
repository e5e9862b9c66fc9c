#pragma once

#include <QString>
#include <QVariantList>

namespace cropdesk::db {

// The rows a grid shows: a SELECT without ORDER BY, its bound parameters, and the order. Grid
// models page it ("... ORDER BY <orderBy> LIMIT ? OFFSET ?") and count it with count(*), so a
// large table is never read whole.
struct Selection
{
    QString sql;
    QVariantList params;
    QString orderBy;
};

} // namespace cropdesk::db
