#pragma once

#include "report/reportdefinition.h"

#include <QList>
#include <QRectF>
#include <QString>

// Building blocks the layouts share, so that every report has one look.
namespace cropdesk::report::parts {

// Height of one line of 13 pixel text.
inline constexpr double kLineHeight = 20;

Content fixed(const QString& text);
Content label(const QString& name, const QString& prefix = {});
Content rowField(const QString& field);
Content firstRow(const QString& field, const QString& prefix = {});

// A 13 pixel sans text at `rect`.
Item text(const Content& content, const QRectF& rect,
          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A framed table cell.
Item cell(const Content& content, const QRectF& rect, bool bold = false,
          Qt::Alignment alignment = Qt::AlignCenter);
// "共N页" and "第N页" side by side at the left of a line at `top`.
QList<Item> pageLine(double top);

} // namespace cropdesk::report::parts
