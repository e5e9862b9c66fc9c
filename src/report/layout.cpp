#include "db/values.h"
#include "report/fieldformat.h"
#include "report/report.h"
#include "report/textfit.h"

#include <QPageSize>
#include <algorithm>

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

namespace {

// Text keeps this distance from the frame of its cell; wrapped lines keep kLinePadding above and
// below them too.
constexpr double kPadding = 2;
constexpr double kLinePadding = 2;
constexpr double kSameEdge = 0.01;
constexpr int kProgressInterval = 200;

// How a band's items fall into lines, worked out once per layout (see BandDefinition).
struct BandShape
{
    struct Line
    {
        double top;
        double height;
        bool operator<(const Line& other) const
        {
            return top != other.top ? top < other.top : height < other.height;
        }
        bool same(const Line& other) const
        {
            return std::abs(top - other.top) < kSameEdge && std::abs(height - other.height) < kSameEdge;
        }
    };

    explicit BandShape(const BandDefinition& definition) : band(definition)
    {
        // Lines in top order (a rule before the line starting where it lies), so that the lines
        // above a line come before it.
        QList<Line> edges;
        for (const Item& item : band.items)
            edges.append({item.rect.top(), item.rect.height()});
        std::sort(edges.begin(), edges.end());
        for (const Line& edge : std::as_const(edges))
            if (lines.isEmpty() || !lines.last().same(edge))
                lines.append(edge);
        for (const Item& item : band.items) {
            const Line edge{item.rect.top(), item.rect.height()};
            lineOf.append(int(std::find_if(lines.cbegin(), lines.cend(),
                                           [&](const Line& line) { return line.same(edge); }) -
                              lines.cbegin()));
        }
        for (int line = 0; line < lines.size(); ++line) {
            QList<int> above;
            for (int other = 0; other < line; ++other)
                if (lines.at(other).top + lines.at(other).height <= lines.at(line).top + kSameEdge)
                    above.append(other);
            linesAbove.append(above);
        }
    }

    const BandDefinition& band;
    QList<Line> lines;
    QList<int> lineOf; // the line of each item
    QList<QList<int>> linesAbove;
};

class Composer
{
public:
    Composer(const ReportDefinition& definition, RowSource* rows, const QHash<QString, QString>& labels)
        : m_definition(definition), m_rows(rows), m_labels(labels), m_content(definition.contentRect()),
          m_title(definition.title), m_detail(definition.detail), m_summary(definition.summary)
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
        place(m_title, Band::Title, fit(m_title));

        int row = 0;
        while (hasRow) {
            const double height = fit(m_detail);
            if (m_y + height > m_content.bottom() && m_y > m_content.top())
                newPage();
            place(m_detail, Band::Detail, height, row);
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

        const double height = fit(m_summary);
        if (m_y + height > m_content.bottom() && m_y > m_content.top())
            newPage();
        place(m_summary, Band::Summary, height);

        // The page count is known only now.
        const QString count = QString::number(m_result.pages.size());
        for (const Pending& pending : std::as_const(m_pendingCounts))
            setPageFigure(m_result.pages[pending.page].texts[pending.text], pending.item->content, count);
        return std::move(m_result);
    }

private:
    struct Pending
    {
        qsizetype page;
        qsizetype text;
        const Item* item;
    };

    static bool isPageFigure(Content::Kind kind)
    {
        return kind == Content::Kind::PageNumber || kind == Content::Kind::PageCount;
    }

    // Page figures keep to the one line they were given; being numbers, they shrink if need be.
    void setPageFigure(PageText& text, const Content& content, const QString& figure)
    {
        const FittedText fitted = m_fitter.fit(content.prefix + figure + content.suffix, text.font,
                                               text.rect.width(), Overflow::ShrinkThenWrap);
        text.text = fitted.text;
        text.font = fitted.font;
    }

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

    void newPage()
    {
        m_result.pages.append(Page());
        m_y = m_content.top();
    }

    // The text `item` prints and whether it is a number.
    QString textOf(const Item& item, bool& number)
    {
        const Content& content = item.content;
        number = item.kind == FieldKind::Number;
        const auto field = [&](const QVariant& value) {
            number = number || (item.kind == FieldKind::Auto && db::isNumeric(value));
            return formatValue(value, item.kind);
        };
        QString value;
        switch (content.kind) {
        case Content::Kind::Fixed:
            return content.name;
        case Content::Kind::Label:
            value = m_labels.value(content.name);
            break;
        case Content::Kind::FirstRowField:
            value = field(m_first.value(content.name));
            break;
        case Content::Kind::LastRowField:
            value = field(m_last.value(content.name));
            break;
        case Content::Kind::RowField:
            value = field(fieldValue(content.name));
            break;
        case Content::Kind::Sum:
            number = true;
            value = db::formatNumber(m_sums.value(content.name));
            break;
        case Content::Kind::PageNumber:
        case Content::Kind::PageCount:
            number = true;
            break;
        }
        return content.prefix + value + content.suffix;
    }

    // Fits the texts of `shape`'s band for the current row and works out how far each line grows
    // and moves; returns the band's height.
    double fit(const BandShape& shape)
    {
        const QList<Item>& items = shape.band.items;
        m_fitted.resize(items.size());
        m_growth.fill(0, shape.lines.size());
        m_shift.fill(0, shape.lines.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& item = items.at(i);
            if (isPageFigure(item.content.kind)) {
                m_fitted[i] = {QString(), item.font, 1}; // filled in once the page is known
                continue;
            }
            bool number = false;
            const QString text = textOf(item, number);
            m_fitted[i] = m_fitter.fit(text, item.font, item.rect.width() - 2 * kPadding,
                                       number ? Overflow::ShrinkThenWrap : Overflow::Wrap);
            if (m_fitted[i].lineCount > 1) {
                const double needed =
                    m_fitted[i].lineCount * m_fitter.lineSpacing(m_fitted[i].font) + 2 * kLinePadding;
                double& growth = m_growth[shape.lineOf.at(i)];
                growth = std::max(growth, needed - item.rect.height());
            }
        }
        double grown = 0;
        for (qsizetype line = 0; line < shape.lines.size(); ++line) {
            for (const int above : shape.linesAbove.at(line))
                m_shift[line] = std::max(m_shift[line], m_shift[above] + m_growth[above]);
            grown = std::max(grown, m_shift[line] + m_growth[line]);
        }
        return shape.band.height + grown;
    }

    // Places the band `fit` worked out at the current position.
    void place(const BandShape& shape, Band kind, double height, int row = -1)
    {
        Page& page = m_result.pages.last();
        const QList<Item>& items = shape.band.items;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& item = items.at(i);
            const int line = shape.lineOf.at(i);
            QRectF cell = item.rect.translated(m_content.left(), m_y + m_shift.at(line));
            cell.setHeight(cell.height() + m_growth.at(line));
            if (item.framed)
                page.frames.append(cell);
            PageText text;
            text.rect = cell.adjusted(kPadding, 0, -kPadding, 0);
            text.text = std::move(m_fitted[i].text);
            text.font = m_fitted.at(i).font;
            text.alignment = item.alignment;
            text.band = kind;
            text.source = item.content.kind;
            text.name = item.content.name;
            text.row = row;
            if (item.content.kind == Content::Kind::PageNumber)
                setPageFigure(text, item.content, QString::number(m_result.pages.size()));
            if (item.content.kind == Content::Kind::PageCount)
                m_pendingCounts.append({m_result.pages.size() - 1, page.texts.size(), &item});
            page.texts.append(std::move(text));
        }
        m_y += height;
    }

    const ReportDefinition& m_definition;
    RowSource* m_rows;
    const QHash<QString, QString>& m_labels;
    const QRectF m_content;
    const BandShape m_title;
    const BandShape m_detail;
    const BandShape m_summary;
    QHash<QString, int> m_columns;
    QHash<QString, double> m_sums;
    QHash<QString, QVariant> m_first;
    QHash<QString, QVariant> m_last;
    QStringList m_lastFields;
    TextFitter m_fitter;
    QList<FittedText> m_fitted;
    QList<double> m_growth;
    QList<double> m_shift;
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
