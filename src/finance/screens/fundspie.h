#pragma once

#include <QList>
#include <QWidget>

class QChart;
class QChartView;
class QGraphicsItem;
class QGraphicsSimpleTextItem;
class QListWidget;
class QPieSeries;
class QPieSlice;

namespace cropdesk::finance {

struct ChartSlice;

// The pie chart of the funds window: a pie of a fixed 150-pixel radius, one slice per type with
// its type and percentage as the mark, the title in blue, and a legend under it that lists every
// slice with its mark. A screen reader hears the title as the chart's name and the marks as its
// description.
//
// The marks stand in two columns beside the pie, each joined to its slice by a leader line and
// spread apart so that none covers another, however thin the slices. When a column has no room
// for every mark, the smallest slices keep theirs in the legend only.
class FundsPie : public QWidget
{
    Q_OBJECT

public:
    // Small enough that the funds window fits a screen 1280 pixels wide.
    static constexpr int kRadius = 125;

    explicit FundsPie(QWidget* parent = nullptr);
    ~FundsPie() override;

    // Replaces the slices; an empty list leaves the pie empty under `title`.
    void showSlices(const QString& title, const QList<ChartSlice>& slices);

    QString title() const;
    QChart* chart() const;
    QChartView* view() const { return m_view; }
    QPieSeries* series() const { return m_series; }
    QListWidget* legend() const { return m_legend; }
    // The marks on the chart, in the order of the slices; null where a mark did not fit.
    QList<QGraphicsSimpleTextItem*> marks() const { return m_marks; }
    // The slice a mark belongs to.
    QPieSlice* sliceOf(const QGraphicsSimpleTextItem* mark) const;

private:
    // Pins the radius to the plot area and lays the marks out around the pie.
    void placeMarks();
    void clearMarks();

    QChartView* m_view;
    QPieSeries* m_series;
    QListWidget* m_legend;
    QList<QGraphicsSimpleTextItem*> m_marks;
    QList<QGraphicsItem*> m_leaders;
};

} // namespace cropdesk::finance
