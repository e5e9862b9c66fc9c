#include "finance/screens/fundspie.h"

#include "finance/fundsledger.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QListWidget>
#include <QLocale>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QPixmap>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace cropdesk::finance {

namespace {

// A leader runs out from the slice's edge this far, then round the pie to its mark's column,
// which starts this far further out.
constexpr qreal kElbow = 12;
constexpr qreal kRun = 14;
// Free space between two marks of a column.
constexpr qreal kMarkGap = 3;
constexpr int kLegendRows = 4;
// Above the series items of the chart.
constexpr qreal kMarkLayer = 10;

// Marks are a little smaller than the window's text, so the chart keeps its radius and its marks
// on a screen 1366 pixels wide.
QFont markFont(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    else
        font.setPixelSize(qMax(9, font.pixelSize() * 85 / 100));
    return font;
}

QPointF towards(qreal degrees, qreal length)
{
    // Angles run clockwise from twelve o'clock, as the slices' angles do.
    const qreal radians = qDegreesToRadians(degrees);
    return {std::sin(radians) * length, -std::cos(radians) * length};
}

// The height of a legend row; the legend shows whole rows only.
int legendPitch(const QFontMetrics& metrics)
{
    return metrics.lineSpacing() + 6;
}

QPixmap swatch(const QColor& color, int size)
{
    QPixmap square(size, size);
    square.fill(color);
    return square;
}

struct Mark
{
    int slice = 0;
    qreal value = 0;
    QPointF edge;  // where the leader leaves the slice
    QPointF elbow; // where it turns towards the column
    qreal width = 0;
    qreal y = 0; // centre line of the mark's text
};

// Spreads the marks of one column (sorted by their wished height) so that none covers the next,
// keeping them between `top` and `bottom`; the column has room for all of them.
void spread(QList<Mark>& column, qreal top, qreal bottom, qreal pitch)
{
    for (qsizetype i = 0; i < column.size(); ++i)
        column[i].y = qMax(column[i].y, i == 0 ? top : column[i - 1].y + pitch);
    for (qsizetype i = column.size() - 1; i >= 0; --i)
        column[i].y = qMin(column[i].y, i == column.size() - 1 ? bottom : column[i + 1].y - pitch);
}

} // namespace

FundsPie::FundsPie(QWidget* parent)
    : QWidget(parent), m_view(new QChartView(this)), m_series(new QPieSeries), m_legend(new QListWidget(this))
{
    auto* chart = new QChart;
    chart->addSeries(m_series);
    chart->setTitleBrush(Qt::blue);
    QFont titleFont = chart->titleFont();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    // Qt's own legend cuts its entries short once there are many types; ours wraps and scrolls.
    chart->legend()->setVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    m_view->setChart(chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    connect(chart, &QChart::plotAreaChanged, this, &FundsPie::placeMarks);

    // Room beside the pie for the marks of the longest types this window books, and above it for
    // the title.
    const QFontMetrics metrics(markFont(font()));
    const int markWidth = metrics.horizontalAdvance(QStringLiteral("购买其它生产资料 100.0%"));
    const int reach = kRadius + int(kElbow + kRun);
    m_view->setMinimumSize(2 * (reach + markWidth) + 24,
                           2 * (kRadius + int(kElbow) + metrics.height()) + QFontMetrics(titleFont).height() + 40);

    m_legend->setAccessibleName(QStringLiteral("图例"));
    m_legend->setFlow(QListView::LeftToRight);
    m_legend->setWrapping(true);
    m_legend->setResizeMode(QListView::Adjust);
    m_legend->setTextElideMode(Qt::ElideNone);
    m_legend->setSelectionMode(QAbstractItemView::NoSelection);
    m_legend->setFrameShape(QFrame::NoFrame);
    m_legend->setFixedHeight(kLegendRows * legendPitch(QFontMetrics(font())));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_legend);

    showSlices(QStringLiteral("财务分析"), {});
}

FundsPie::~FundsPie()
{
    // The chart outlives this object's members while the widget tears its children down.
    disconnect(chart(), nullptr, this, nullptr);
}

void FundsPie::showSlices(const QString& title, const QList<ChartSlice>& slices)
{
    chart()->setTitle(title);
    m_series->clear();
    for (const ChartSlice& slice : slices)
        m_series->append(slice.type, slice.value);
    // Percentages are known once every slice is in.
    QStringList labels;
    const auto added = m_series->slices();
    for (QPieSlice* slice : added) {
        slice->setLabel(slice->label() + QLatin1Char(' ') +
                        QLocale().toString(slice->percentage() * 100, 'f', 1) + QLatin1Char('%'));
        labels << slice->label();
    }
    placeMarks();

    m_legend->clear();
    const int swatchSize = m_legend->fontMetrics().height() - 2;
    int widest = 0;
    for (QPieSlice* slice : added) {
        auto* entry = new QListWidgetItem(QIcon(swatch(slice->color(), swatchSize)), slice->label(), m_legend);
        widest = qMax(widest, m_legend->fontMetrics().horizontalAdvance(entry->text()));
    }
    // Entries in even columns, each as wide as the widest text: none is cut short.
    m_legend->setIconSize(QSize(swatchSize, swatchSize));
    m_legend->setGridSize(QSize(widest + swatchSize + 20, legendPitch(m_legend->fontMetrics())));

    m_view->setAccessibleName(title);
    m_view->setAccessibleDescription(labels.join(QStringLiteral("，")));
}

void FundsPie::clearMarks()
{
    qDeleteAll(m_marks);
    qDeleteAll(m_leaders);
    m_marks.clear();
    m_leaders.clear();
}

void FundsPie::placeMarks()
{
    clearMarks();
    const QRectF area = chart()->plotArea();
    const qreal shorter = qMin(area.width(), area.height());
    if (shorter <= 0)
        return;
    // The plot area varies with the window; the radius does not.
    m_series->setPieSize(qMin(1.0, 2.0 * kRadius / shorter));
    const qreal radius = shorter * m_series->pieSize() / 2;

    const QPointF centre = area.center();
    const QFontMetricsF metrics(markFont(font()));
    const qreal pitch = metrics.height() + kMarkGap;
    const qreal top = area.top() + metrics.height() / 2;
    const qreal bottom = area.bottom() - metrics.height() / 2;
    const qsizetype capacity = qsizetype((bottom - top) / pitch) + 1;
    const qreal column = radius + kElbow + kRun;
    const QRectF bounds = chart()->rect().adjusted(2, 2, -2, -2);
    const qreal room[2] = {bounds.right() - (centre.x() + column), (centre.x() - column) - bounds.left()};

    const auto slices = m_series->slices();
    m_marks = QList<QGraphicsSimpleTextItem*>(slices.size(), nullptr);
    QList<Mark> sides[2]; // right of the pie, left of it
    for (int i = 0; i < slices.size(); ++i) {
        const QPieSlice* slice = slices.at(i);
        const qreal middle = std::fmod(slice->startAngle() + slice->angleSpan() / 2, 360.0);
        Mark mark;
        mark.slice = i;
        mark.value = slice->value();
        mark.edge = centre + towards(middle, radius);
        mark.elbow = centre + towards(middle, radius + kElbow);
        mark.width = metrics.horizontalAdvance(slice->label());
        mark.y = mark.elbow.y();
        const int side = middle < 180 ? 0 : 1;
        if (mark.width <= room[side])
            sides[side] << mark;
    }

    for (int side = 0; side < 2; ++side) {
        QList<Mark>& marks = sides[side];
        // A full column keeps the marks of the larger slices.
        if (marks.size() > capacity) {
            std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.value > b.value; });
            marks.resize(capacity);
        }
        std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.y < b.y; });
        spread(marks, top, bottom, pitch);

        const qreal sign = side == 0 ? 1 : -1;
        for (const Mark& mark : std::as_const(marks)) {
            const qreal x = side == 0 ? centre.x() + column : centre.x() - column - mark.width;
            auto* text = new QGraphicsSimpleTextItem(slices.at(mark.slice)->label(), chart());
            text->setFont(markFont(font()));
            text->setPos(x, mark.y - metrics.height() / 2);
            text->setZValue(kMarkLayer);
            m_marks[mark.slice] = text;

            // Out from the slice, round the pie at its widest, then to the mark: never across it.
            QPainterPath path(mark.edge);
            path.lineTo(mark.elbow);
            path.lineTo(centre.x() + sign * (radius + kElbow), mark.elbow.y());
            path.lineTo(side == 0 ? x - 3 : x + mark.width + 3, mark.y);
            auto* leader = new QGraphicsPathItem(path, chart());
            leader->setPen(QPen(Qt::darkGray, 1));
            leader->setZValue(kMarkLayer);
            m_leaders << leader;
        }
    }
}

QPieSlice* FundsPie::sliceOf(const QGraphicsSimpleTextItem* mark) const
{
    const qsizetype index = m_marks.indexOf(mark);
    return index < 0 || !mark ? nullptr : m_series->slices().at(index);
}

QString FundsPie::title() const
{
    return chart()->title();
}

QChart* FundsPie::chart() const
{
    return m_view->chart();
}

} // namespace cropdesk::finance
