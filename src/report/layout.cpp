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

constexpr int kPageLinePixelSize = 11;

bool numbersItsPage(const BandDefinition& band)
{
    return std::any_of(band.items.cbegin(), band.items.cend(),
                       [](const Item& item) { return item.content.kind == Content::Kind::PageNumber; });
}

class Composer
{
public:
    Composer(const ReportDefinition& definition, RowSource* rows, const QHash<QString, QString>& labels)
        : m_definition(definition), m_rows(rows), m_labels(labels), m_content(definition.contentRect()),
          m_pageHeader(definition.pageHeader), m_title(definition.title), m_detail(definition.detail),
          m_summary(definition.summary), m_pageFooter(definition.pageFooter)
    {
        m_result.caption = definition.caption;
        m_result.orientation = definition.orientation;
        m_result.pageSize = definition.pageSize();
        for (const BandDefinition* band : {&definition.pageHeader, &definition.title, &definition.detail,
                                           &definition.summary, &definition.pageFooter})
            for (const Item& item : band->items)
                if (!item.content.name.isEmpty() && isField(item.content.kind))
                    m_columns.insert(item.content.name, rows ? rows->columnIndex(item.content.name) : -1);
        for (const Item& item : definition.summary.items) {
            if (item.content.kind == Content::Kind::Sum)
                m_sums.insert(item.content.name, 0.0);
            if (item.content.kind == Content::Kind::LastRowField)
                m_lastFields.append(item.content.name);
        }
        m_pageLine = definition.numberPages && !numbersItsPage(definition.pageHeader) &&
                     !numbersItsPage(definition.pageFooter);
    }

    std::optional<LaidOutReport> run(const Progress& progress)
    {
        bool hasRow = m_rows && m_rows->next();
        if (hasRow)
            m_first = currentValues();
        // Page headers and footers hold the same texts on every page but for their page figures.
        m_headerHeight = fit(m_pageHeader, m_header);
        m_footerTop = m_content.bottom() - fit(m_pageFooter, m_footer);
        newPage();
        placeBand(m_title, Band::Title, fit(m_title, m_band), false);

        int row = 0;
        while (hasRow) {
            placeBand(m_detail, Band::Detail, fit(m_detail, m_band), false, row);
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

        // A summary that numbers its page needs no page line there.
        placeBand(m_summary, Band::Summary, fit(m_summary, m_band), numbersItsPage(m_summary.band));
        finish();
        return std::move(m_result);
    }

private:
    // A page figure waiting for its page number or the page count.
    struct Figure
    {
        qsizetype page;
        qsizetype text;
        const Item* item;
    };

    // A band placed on page 1 while the report may still end there: its first text and frame on
    // the page and where it lies.
    struct Placed
    {
        qsizetype text;
        qsizetype frame;
        double top;
        double height;
    };

    // A band fitted to the current row: its texts, and how far each line grows and moves.
    struct Fitted
    {
        QList<FittedText> texts;
        QList<double> growth;
        QList<double> shift;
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

    // The lowest a band may reach on the current page: above the page footer, and above the page
    // line once the report has run past page 1, unless the band numbers the page itself.
    double bottom(bool numbered) const
    {
        return m_footerTop - (m_pageLine && m_pastOnePage && !numbered ? kPageLineHeight + kPageLineGap : 0);
    }

    void newPage()
    {
        m_result.pages.append(Page());
        m_y = m_content.top();
        if (!m_pageHeader.band.items.isEmpty()) {
            Fitted header = m_header;
            place(m_pageHeader, Band::PageHeader, header, m_result.pages.size() - 1, m_y);
        }
        m_y += m_headerHeight;
        m_pageTop = m_y;
    }

    // Places the band fit() left in m_band, `height` high, at the current position; on a new page
    // if it does not fit on this one below what is there already.
    void placeBand(const BandShape& shape, Band kind, double height, bool numbered, int row = -1)
    {
        while (m_y + height > bottom(numbered) && m_y > m_pageTop)
            nextPage();
        if (!m_pastOnePage)
            m_placed.append({m_result.pages.last().texts.size(), m_result.pages.last().frames.size(), m_y, height});
        place(shape, kind, m_band, m_result.pages.size() - 1, m_y, row);
        m_y += height;
    }

    void nextPage()
    {
        const bool first = !m_pastOnePage;
        m_pastOnePage = true;
        newPage();
        if (first && m_pageLine)
            makeRoomForThePageLine();
    }

    // Page 1 was laid out to the page footer, before it was known that the report runs past it;
    // the bands that reach into the page line's place move on to page 2. The first stays.
    void makeRoomForThePageLine()
    {
        const double limit = bottom(false);
        qsizetype first = 1;
        while (first < m_placed.size() &&
               m_placed.at(first).top + m_placed.at(first).height <= limit + kSameEdge)
            ++first;
        if (first >= m_placed.size())
            return;
        Page& from = m_result.pages[0];
        Page& to = m_result.pages[1];
        const Placed& moved = m_placed.at(first);
        const double shift = m_y - moved.top;
        const qsizetype textBase = to.texts.size();
        for (qsizetype i = moved.text; i < from.texts.size(); ++i) {
            PageText text = std::move(from.texts[i]);
            text.rect.translate(0, shift);
            to.texts.append(std::move(text));
        }
        from.texts.resize(moved.text);
        for (qsizetype i = moved.frame; i < from.frames.size(); ++i)
            to.frames.append(from.frames.at(i).translated(0, shift));
        from.frames.resize(moved.frame);
        for (Figure& figure : m_figures)
            if (figure.page == 0 && figure.text >= moved.text) {
                figure.page = 1;
                figure.text += textBase - moved.text;
            }
        m_y += m_placed.last().top + m_placed.last().height - moved.top;
        m_placed.clear();
    }

    // Adds what every page carries at its foot, and the page figures, now that the pages are known.
    void finish()
    {
        const qsizetype count = m_result.pages.size();
        if (!m_pageFooter.band.items.isEmpty())
            for (qsizetype page = 0; page < count; ++page) {
                Fitted footer = m_footer;
                place(m_pageFooter, Band::PageFooter, footer, page, m_footerTop);
            }
        QList<bool> numbered(count, false);
        for (const Figure& figure : std::as_const(m_figures))
            if (figure.item->content.kind == Content::Kind::PageNumber)
                numbered[figure.page] = true;
        ReportFont font;
        font.pixelSize = kPageLinePixelSize;
        const QString total = QString::number(count);
        if (m_pageLine && count > 1)
            for (qsizetype page = 0; page < count; ++page) {
                if (numbered.at(page))
                    continue;
                PageText text;
                text.rect = QRectF(m_content.left(), m_footerTop - kPageLineHeight, m_content.width(),
                                   kPageLineHeight);
                const FittedText fitted =
                    m_fitter.fit(QStringLiteral("第%1页 共%2页").arg(page + 1).arg(total), font,
                                 text.rect.width(), Overflow::ShrinkThenWrap);
                text.text = fitted.text;
                text.font = fitted.font;
                text.alignment = Qt::AlignCenter;
                text.band = Band::PageFooter;
                text.source = Content::Kind::PageNumber;
                m_result.pages[page].texts.append(std::move(text));
            }
        for (const Figure& figure : std::as_const(m_figures))
            setPageFigure(m_result.pages[figure.page].texts[figure.text], figure.item->content,
                          figure.item->content.kind == Content::Kind::PageNumber ? QString::number(figure.page + 1)
                                                                                 : total);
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

    // Fits the texts of `shape`'s band for the current row into `fitted` and works out how far
    // each line grows and moves; returns the band's height.
    double fit(const BandShape& shape, Fitted& fitted)
    {
        const QList<Item>& items = shape.band.items;
        fitted.texts.resize(items.size());
        fitted.growth.fill(0, shape.lines.size());
        fitted.shift.fill(0, shape.lines.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& item = items.at(i);
            if (isPageFigure(item.content.kind)) {
                fitted.texts[i] = {QString(), item.font, 1}; // filled in once the pages are known
                continue;
            }
            bool number = false;
            const QString text = textOf(item, number);
            FittedText& each = fitted.texts[i];
            each = m_fitter.fit(text, item.font, item.rect.width() - 2 * kPadding,
                                number ? Overflow::ShrinkThenWrap : Overflow::Wrap);
            if (each.lineCount > 1) {
                const double needed = each.lineCount * m_fitter.lineSpacing(each.font) + 2 * kLinePadding;
                double& growth = fitted.growth[shape.lineOf.at(i)];
                growth = std::max(growth, needed - item.rect.height());
            }
        }
        double grown = 0;
        for (qsizetype line = 0; line < shape.lines.size(); ++line) {
            for (const int above : shape.linesAbove.at(line))
                fitted.shift[line] = std::max(fitted.shift[line], fitted.shift[above] + fitted.growth[above]);
            grown = std::max(grown, fitted.shift[line] + fitted.growth[line]);
        }
        return shape.band.height + grown;
    }

    // Places the band `fitted` holds on page `pageIndex` at `top`; its texts move out of `fitted`.
    void place(const BandShape& shape, Band kind, Fitted& fitted, qsizetype pageIndex, double top, int row = -1)
    {
        Page& page = m_result.pages[pageIndex];
        const QList<Item>& items = shape.band.items;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& item = items.at(i);
            const int line = shape.lineOf.at(i);
            QRectF cell = item.rect.translated(m_content.left(), top + fitted.shift.at(line));
            cell.setHeight(cell.height() + fitted.growth.at(line));
            if (item.framed)
                page.frames.append(cell);
            PageText text;
            text.rect = cell.adjusted(kPadding, 0, -kPadding, 0);
            text.text = std::move(fitted.texts[i].text);
            text.font = fitted.texts.at(i).font;
            text.alignment = item.alignment;
            text.band = kind;
            text.source = item.content.kind;
            text.name = item.content.name;
            text.row = row;
            if (isPageFigure(item.content.kind))
                m_figures.append({pageIndex, page.texts.size(), &item});
            page.texts.append(std::move(text));
        }
    }

    const ReportDefinition& m_definition;
    RowSource* m_rows;
    const QHash<QString, QString>& m_labels;
    const QRectF m_content;
    const BandShape m_pageHeader;
    const BandShape m_title;
    const BandShape m_detail;
    const BandShape m_summary;
    const BandShape m_pageFooter;
    QHash<QString, int> m_columns;
    QHash<QString, double> m_sums;
    QHash<QString, QVariant> m_first;
    QHash<QString, QVariant> m_last;
    QStringList m_lastFields;
    TextFitter m_fitter;
    Fitted m_band;
    Fitted m_header;
    Fitted m_footer;
    double m_headerHeight = 0;
    double m_footerTop = 0;
    bool m_pageLine = false;
    bool m_pastOnePage = false;
    QList<Placed> m_placed;
    QList<Figure> m_figures;
    LaidOutReport m_result;
    double m_y = 0;
    double m_pageTop = 0;
};

} // namespace

std::optional<LaidOutReport> layOutReport(const ReportDefinition& definition, RowSource* rows,
                                          const QHash<QString, QString>& labels, const Progress& progress)
{
    return Composer(definition, rows, labels).run(progress);
}

} // namespace cropdesk::report
