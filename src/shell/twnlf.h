#pragma once

#include "shell/chinesecalendar.h"
#include "ui/datascreen.h"

#include <QDate>
#include <QList>

class QLabel;
class QToolButton;

namespace cropdesk::shell {

// "万年历": a month of days, each with its lunar date or solar term; today is marked. Moves by
// month and year with its buttons, PageUp/PageDown and Ctrl+PageUp/PageDown; the arrow keys move
// the chosen day.
class Twnlf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Twnlf(ui::AppContext& context, QWidget* parent = nullptr);

    QDate shownMonth() const { return m_month; }
    QDate chosenDay() const { return m_chosen; }
    void choose(const QDate& day);

protected:
    void refresh() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showMonth();
    QString describe(const QDate& day);

    ChineseCalendar m_calendar;
    QDate m_month; // its first day
    QDate m_chosen;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QList<QToolButton*> m_cells;
};

} // namespace cropdesk::shell
