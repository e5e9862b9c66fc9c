#include "finance/screens/fundspie.h"

#include "finance/fundsledger.h"

#include <QChart>
#include <QLegend>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>

namespace cropdesk::finance {

namespace {
constexpr int kRadius = 150;
}

FundsPie::FundsPie(QWidget* parent) : QChartView(parent), m_series(new QPieSeries)
{
    auto* chart = new QChart;
    chart->addSeries(m_series);
    chart->setTitleBrush(Qt::blue);
    QFont titleFont = chart->titleFont();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setTitle(QStringLiteral("财务分析"));
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    // Room for a pie of the fixed radius with its marks around it, the title and the legend.
    setMinimumSize(2 * kRadius + 160, 2 * kRadius + 200);
    m_series->setPieSize(0.6);
}

void FundsPie::showSlices(const QString& title, const QList<ChartSlice>& slices)
{
    chart()->setTitle(title);
    m_series->clear();
    for (const ChartSlice& slice : slices)
        m_series->append(slice.type, slice.value);
    // Percentages are known once every slice is in.
    const auto added = m_series->slices();
    for (QPieSlice* slice : added) {
        slice->setLabel(slice->label() + QLatin1Char(' ') +
                        QLocale().toString(slice->percentage() * 100, 'f', 1) + QLatin1Char('%'));
        slice->setLabelVisible(true);
    }
}

QString FundsPie::title() const
{
    return chart()->title();
}

} // namespace cropdesk::finance
