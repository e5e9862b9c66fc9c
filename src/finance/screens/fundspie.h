#pragma once

#include <QChartView>
#include <QList>

class QPieSeries;

namespace cropdesk::finance {

struct ChartSlice;

// The pie chart of the funds window: one slice per type with its type and percentage as the
// mark, a legend, and the title in blue.
class FundsPie : public QChartView
{
    Q_OBJECT

public:
    explicit FundsPie(QWidget* parent = nullptr);

    // Replaces the slices; an empty list leaves the pie empty under `title`.
    void showSlices(const QString& title, const QList<ChartSlice>& slices);

    QString title() const;
    QPieSeries* series() const { return m_series; }

private:
    QPieSeries* m_series;
};

} // namespace cropdesk::finance
