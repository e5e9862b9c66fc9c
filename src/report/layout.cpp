#include "db/values.h"
#include "report/fieldformat.h"
#include "report/report.h"
#include "report/reportfont.h"
#include "report/textfit.h"

#include <QFontMetricsF>
#include <QPageSize>

namespace cropdesk::report {

QSizeF ReportDefinition::pageSize() const
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter) * kUnitsPerMm;
    return orientation == QPageLayout::Landscape ? a4.transposed() : a4;
}

QRectF ReportDefinition::contentRect() const
{
    const double margin = marginMm * kUnitsPerMm;
    return QRectF(QPointF(0, 0), pageSize()).adjusted(margin, margin, -margin, -margin);
}

QString fitText(const QString& text, const QFontMetricsF& metrics, double width, int maxLines)
{
    auto cut = [&](const QString& line) {
        if (metrics.horizontalAdvance(line) <= width)
            return line;
        // Longest prefix that fits: `fits` fits, `over` does not.
        qsizetype fits = 0;
        qsizetype over = line.size();
        while (over - fits > 1) {
            const qsizetype middle = (fits + over) / 2;
            if (metrics.horizontalAdvance(line.left(middle)) <= width)
                fits = middle;
            else
                over = middle;
        }
        if (fits > 0 && line.at(fits - 1).isHighSurrogate())
            --fits;
        return line.left(fits);
    };

    if (maxLines <= 1) {
        QString single = text;
        single.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return cut(single);
    }

    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty() && lines.size() < maxLines) {
        const qsizetype newline = rest.indexOf(QLatin1Char('\n'));
        const QString paragraph = newline < 0 ? rest : rest.left(newline);
        QString line = cut(paragraph);
        if (line.isEmpty() && !paragraph.isEmpty())
            break; // not even one character fits
        if (line.size() < paragraph.size()) {
            // Latin words break at a blank; Chinese text anywhere.
            const qsizetype blank = line.lastIndexOf(QLatin1Char(' '));
            if (blank > 0)
                line = line.left(blank + 1);
            rest = rest.mid(line.size());
        } else {
            rest = newline < 0 ? QString() : rest.mid(newline + 1);
        }
        lines << line.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Text keeps this distance from the frame of its cell.
constexpr double kPadding = 2;
constexpr int kProgressInterval = 200;

class Composer
{
public:
    Composer(const ReportDefinition& definition, RowSource* rows, const QHash<QString, QString>& labels)
        : m_definition(definition), m_rows(rows), m_labels(labels), m_content(definition.contentRect())
    {
        m_result.caption = definition.caption;
        m_result.orientation = definition.orientation;
        m_result.pageSize = definition.pageSize();
        for (const BandDefinition* band : {&definition.title, &definition.detail, &definition.summary})
            for (const Item& item : band->items)
                if (!item.content.name.isEmpty() && isField(item.content.kind))
                    m_columns.insert(item.content.name, rows ? rows->columnIndex(item.content.name) : -1);
        for (const Item& item : definition.summary.items) {
            if (item.content.kind == Content::Kind::Sum)
                m_sums.insert(item.content.name, 0.0);
            if (item.content.kind == Content::Kind::LastRowField)
                m_lastFields.append(item.content.name);
        }
    }

    std::optional<LaidOutReport> run(const Progress& progress)
    {
        bool hasRow = m_rows && m_rows->next();
        if (hasRow)
            m_first = currentValues();
        newPage();
        place(m_definition.title, Band::Title);

        int row = 0;
        while (hasRow) {
            if (m_y + m_definition.detail.height > m_content.bottom() && m_y > m_content.top())
                newPage();
            place(m_definition.detail, Band::Detail, row);
            for (auto sum = m_sums.begin(); sum != m_sums.end(); ++sum)
                sum.value() += numericValue(fieldValue(sum.key()));
            for (const QString& field : std::as_const(m_lastFields))
                m_last.insert(field, fieldValue(field));
            hasRow = m_rows->next();
            ++row;
            if (progress && row % kProgressInterval == 0 && !progress(row))
                return std::nullopt;
        }
        m_result.rowCount = row;

        if (m_y + m_definition.summary.height > m_content.bottom() && m_y > m_content.top())
            newPage();
        place(m_definition.summary, Band::Summary);

        // The page count is known only now.
        const QString count = QString::number(m_result.pages.size());
        for (const Pending& pending : std::as_const(m_pendingCounts)) {
            PageText& text = m_result.pages[pending.page].texts[pending.text];
            const Content& content = pending.item->content;
            text.text = fitText(content.prefix + count + content.suffix, metrics(pending.item->font),
                                text.rect.width(), pending.item->maxLines);
        }
        return std::move(m_result);
    }

private:
    struct Pending
    {
        qsizetype page;
        qsizetype text;
        const Item* item;
    };

    static bool isField(Content::Kind kind)
    {
        return kind == Content::Kind::FirstRowField || kind == Content::Kind::LastRowField ||
               kind == Content::Kind::RowField || kind == Content::Kind::Sum;
    }

    // The current row's values of the fields the layout uses, by name.
    QHash<QString, QVariant> currentValues() const
    {
        QHash<QString, QVariant> values;
        for (auto column = m_columns.cbegin(); column != m_columns.cend(); ++column)
            if (column.value() >= 0)
                values.insert(column.key(), m_rows->value(column.value()));
        return values;
    }

    QVariant fieldValue(const QString& name) const
    {
        const int column = m_columns.value(name, -1);
        return column >= 0 ? m_rows->value(column) : QVariant();
    }

    const QFontMetricsF& metrics(const ReportFont& font)
    {
        for (const auto& known : m_metrics)
            if (known.first == font)
                return known.second;
        m_metrics.append({font, QFontMetricsF(toQFont(font))});
        return m_metrics.last().second;
    }

    void newPage()
    {
        m_result.pages.append(Page());
        m_y = m_content.top();
    }

    QString textOf(const Item& item)
    {
        const Content& content = item.content;
        QString value;
        switch (content.kind) {
        case Content::Kind::Fixed:
            return content.name;
        case Content::Kind::Label:
            value = m_labels.value(content.name);
            break;
        case Content::Kind::FirstRowField:
            value = formatValue(m_first.value(content.name), item.kind);
            break;
        case Content::Kind::LastRowField:
            value = formatValue(m_last.value(content.name), item.kind);
            break;
        case Content::Kind::RowField:
            value = formatValue(fieldValue(content.name), item.kind);
            break;
        case Content::Kind::Sum:
            value = db::formatNumber(m_sums.value(content.name));
            break;
        case Content::Kind::PageNumber:
            value = QString::number(m_result.pages.size());
            break;
        case Content::Kind::PageCount:
            break;
        }
        return content.prefix + value + content.suffix;
    }

    void place(const BandDefinition& band, Band kind, int row = -1)
    {
        Page& page = m_result.pages.last();
        const QPointF origin(m_content.left(), m_y);
        for (const Item& item : band.items) {
            const QRectF cell = item.rect.translated(origin);
            if (item.framed)
                page.frames.append(cell);
            PageText text;
            // Wrapped text starts at the top of its cell, so it keeps a little distance there too.
            text.rect = cell.adjusted(kPadding, item.maxLines > 1 ? 1 : 0, -kPadding, 0);
            text.font = item.font;
            text.alignment = item.alignment;
            text.band = kind;
            text.source = item.content.kind;
            text.name = item.content.name;
            text.row = row;
            if (item.content.kind == Content::Kind::PageCount)
                m_pendingCounts.append({m_result.pages.size() - 1, page.texts.size(), &item});
            else
                text.text = fitText(textOf(item), metrics(item.font), text.rect.width(), item.maxLines);
            page.texts.append(std::move(text));
        }
        m_y += band.height;
    }

    const ReportDefinition& m_definition;
    RowSource* m_rows;
    const QHash<QString, QString>& m_labels;
    const QRectF m_content;
    QHash<QString, int> m_columns;
    QHash<QString, double> m_sums;
    QHash<QString, QVariant> m_first;
    QHash<QString, QVariant> m_last;
    QStringList m_lastFields;
    QList<std::pair<ReportFont, QFontMetricsF>> m_metrics;
    QList<Pending> m_pendingCounts;
    LaidOutReport m_result;
    double m_y = 0;
};

} // namespace

std::optional<LaidOutReport> layOutReport(const ReportDefinition& definition, RowSource* rows,
                                          const QHash<QString, QString>& labels, const Progress& progress)
{
    return Composer(definition, rows, labels).run(progress);
}

} // namespace cropdesk::report
