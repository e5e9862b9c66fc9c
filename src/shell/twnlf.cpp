/*
 * Draws a month as a six-by-seven grid of day buttons, Monday first, each with its lunar day or
 * solar term below the number, plus a title and a line describing the chosen day. All navigation,
 * whether buttons, clicks on a cell or keys, goes through choose, which sets the chosen day, moves
 * m_month to the first of its month and redraws through showMonth. A cell's date is never stored;
 * it is derived from its index and the Monday on or before the first of m_month.
 */
#include "shell/twnlf.h"

#include "core/clock.h"
#include "ui/controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace cropdesk::shell {

namespace {
// Six rows cover any month: a 31-day month starting on Sunday has its 1st at the end of row one
// and its 30th and 31st in row six.
constexpr int kRows = 6;
// Indexed by QDate::dayOfWeek() minus one, both for the headings and in describe.
const char* const kWeekdays[7] = {"一", "二", "三", "四", "五", "六", "日"};
} // namespace

Twnlf::Twnlf(ui::AppContext& context, QWidget* parent) : DataScreen(context, QStringLiteral("万年历"), parent)
{
    auto* previousYear = ui::makeButton(QStringLiteral("上一年"), this);
    auto* previousMonth = ui::makeButton(QStringLiteral("上一月"), this);
    auto* nextMonth = ui::makeButton(QStringLiteral("下一月"), this);
    auto* nextYear = ui::makeButton(QStringLiteral("下一年"), this);
    auto* today = ui::makeButton(QStringLiteral("今天"), this);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setMinimumWidth(260);

    connect(previousYear, &QPushButton::clicked, this, [this] { choose(m_chosen.addYears(-1)); });
    connect(previousMonth, &QPushButton::clicked, this, [this] { choose(m_chosen.addMonths(-1)); });
    connect(nextMonth, &QPushButton::clicked, this, [this] { choose(m_chosen.addMonths(1)); });
    connect(nextYear, &QPushButton::clicked, this, [this] { choose(m_chosen.addYears(1)); });
    connect(today, &QPushButton::clicked, this, [this] { choose(core::Clock::today()); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(previousYear);
    bar->addWidget(previousMonth);
    bar->addWidget(m_title, 1);
    bar->addWidget(nextMonth);
    bar->addWidget(nextYear);
    bar->addWidget(today);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int column = 0; column < 7; ++column) {
        auto* weekday = new QLabel(QString::fromUtf8(kWeekdays[column]), this);
        weekday->setAlignment(Qt::AlignCenter);
        // Columns 5 and 6 are Saturday and Sunday.
        if (column >= 5)
            weekday->setStyleSheet(QStringLiteral("color: #c00000"));
        grid->addWidget(weekday, 0, column);
    }
    for (int i = 0; i < kRows * 7; ++i) {
        auto* cell = new QToolButton(this);
        cell->setCheckable(true);
        // The cells share one parent, so checking one unchecks the one before.
        cell->setAutoExclusive(true);
        cell->setFixedSize(78, 56);
        cell->setFocusPolicy(Qt::NoFocus);
        connect(cell, &QToolButton::clicked, this, [this, i] {
            // For a month starting on Wednesday (dayOfWeek 3), first is two days before the 1st,
            // so cell 9 is the 8th.
            const QDate first = m_month.addDays(-(m_month.dayOfWeek() - 1));
            choose(first.addDays(i));
        });
        // Row 0 holds the weekday headings.
        grid->addWidget(cell, 1 + i / 7, i % 7);
        m_cells << cell;
    }

    m_detail = new QLabel(this);
    m_detail->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(grid);
    layout->addWidget(m_detail);
    setFocusPolicy(Qt::StrongFocus);
    // The days are worked out when the window first shows.
    m_chosen = core::Clock::today();
    m_month = QDate(m_chosen.year(), m_chosen.month(), 1);
}

void Twnlf::refresh()
{
    // Each refresh jumps back to today and takes focus so the page and arrow keys reach
    // keyPressEvent.
    choose(core::Clock::today());
    setFocus();
}

void Twnlf::choose(const QDate& day)
{
    // An invalid date leaves both the chosen day and the month as they were.
    if (!day.isValid())
        return;
    m_chosen = day;
    // showMonth's grid offset depends on m_month being day 1.
    m_month = QDate(day.year(), day.month(), 1);
    showMonth();
}

QString Twnlf::describe(const QDate& day)
{
    const LunarDate lunar = m_calendar.lunar(day);
    QString text = QStringLiteral("%1年%2月%3日 星期%4 农历%5年（%6年）%7%8")
                       .arg(day.year())
                       .arg(day.month())
                       .arg(day.day())
                       .arg(QString::fromUtf8(kWeekdays[day.dayOfWeek() - 1]), lunar.yearName(), lunar.zodiac(),
                            lunar.monthName(), lunar.dayName());
    if (const QString term = m_calendar.solarTerm(day); !term.isEmpty())
        text += QLatin1Char(' ') + term;
    if (day == core::Clock::today())
        text += QStringLiteral(" 今天");
    return text;
}

void Twnlf::showMonth()
{
    // The title shows the lunar year in force on the month's first day.
    const LunarDate lunar = m_calendar.lunar(m_month);
    m_title->setText(QStringLiteral("%1年%2月  %3年（%4年）")
                         .arg(m_month.year())
                         .arg(m_month.month())
                         .arg(lunar.yearName(), lunar.zodiac()));
    const QDate today = core::Clock::today();
    const QDate first = m_month.addDays(-(m_month.dayOfWeek() - 1));
    for (int i = 0; i < m_cells.size(); ++i) {
        QToolButton* cell = m_cells.at(i);
        const QDate day = first.addDays(i);
        const QString below = m_calendar.dayText(day);
        const bool term = !m_calendar.solarTerm(day).isEmpty();
        cell->setText(QString::number(day.day()) + QLatin1Char('\n') + below);
        cell->setAccessibleName(describe(day));
        cell->setChecked(day == m_chosen);
        QString style;
        // Grey for days outside the month wins over everything; inside it, a solar term's green
        // wins over weekend red. Today's border is added on top of whichever colour applies.
        if (day.month() != m_month.month())
            style += QStringLiteral("color: #a0a0a0;");
        else if (term)
            style += QStringLiteral("color: #007000;");
        else if (day.dayOfWeek() >= 6)
            style += QStringLiteral("color: #c00000;");
        if (day == today)
            style += QStringLiteral("border: 2px solid #d00000; font-weight: bold;");
        cell->setStyleSheet(style);
    }
    m_detail->setText(describe(m_chosen));
}

void Twnlf::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        // QDate::addMonths clamps the day, so one month on from 31 January is the last day of
        // February.
        choose(control ? m_chosen.addYears(-1) : m_chosen.addMonths(-1));
        break;
    case Qt::Key_PageDown:
        choose(control ? m_chosen.addYears(1) : m_chosen.addMonths(1));
        break;
    case Qt::Key_Left:
        choose(m_chosen.addDays(-1));
        break;
    case Qt::Key_Right:
        choose(m_chosen.addDays(1));
        break;
    case Qt::Key_Up:
        choose(m_chosen.addDays(-7));
        break;
    case Qt::Key_Down:
        choose(m_chosen.addDays(7));
        break;
    case Qt::Key_Home:
        choose(core::Clock::today());
        break;
    default:
        // Keys not handled here go to the base screen and are not accepted here.
        DataScreen::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace cropdesk::shell
