/*
 * Shows the register read-only as pages of picture buttons, marked planted or not, taken from
 * LandOverview, with a page list, a search box and a profile pane. refresh shows page 0 at once
 * and asks a background read, on its own connection, for the plot count; setPageCount then fills
 * the list. Every page change, whether from the list, the arrow buttons or Ctrl+PageUp/PageDown,
 * goes through the list's currentIndexChanged to showPage. showPage relabels the fixed set of
 * buttons that makeButtons made once. Each button keeps its identifier in a dynamic property read
 * at click time, so one button serves whichever plot the current page puts in it.
 */
#include "land/screens/tzhxxf.h"

#include "db/connection.h"
#include "ui/backgroundread.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace cropdesk::land {

namespace {

const QString kNotFound = QStringLiteral("没有找到此土地/单株编号！");
const QString kPlanted = QStringLiteral("已种植");
const QString kNotPlanted = QStringLiteral("未种植");
// Side of the button icons in pixels; the button sizes in makeButtons are derived from it.
constexpr int kPicture = 48;
// Name of the dynamic property holding a button's identifier; hidden buttons have it cleared.
const char* const kPlotProperty = "plot";

} // namespace

Tzhxxf::Tzhxxf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("综合信息查看(您可以选择下列的一个土地/单株编号查看详细信息)"),
                     parent),
      m_overview(connection()), m_planted(QStringLiteral(":/land/zz.png")),
      m_notPlanted(QStringLiteral(":/land/wzz.png"))
{
    setObjectName(QStringLiteral("Tzhxxf"));

    // The pages are picked from a list: a register of 50,000 plots has 715 of them, more than tabs
    // can carry (a tab bar takes about a millisecond a tab to build).
    m_pages = new ui::PickList(ui::PickList::Keys::None, this);
    m_pages->setMinimumContentsLength(8);
    auto* previous = ui::makeButton(QStringLiteral("上一页"), this);
    auto* next = ui::makeButton(QStringLiteral("下一页"), this);
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(ui::captionFor(m_pages, QStringLiteral("页"), this));
    pageRow->addWidget(m_pages);
    pageRow->addWidget(previous);
    pageRow->addWidget(next);
    pageRow->addStretch(1);

    // Made in the order of the window, which is the order the Tab key follows.
    QWidget* buttons = makeButtons();
    m_search = new QLineEdit(this);
    m_search->setMaxLength(20);
    auto* find = ui::makeButton(QStringLiteral("查找"), this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(ui::captionFor(m_search, QStringLiteral("查找土地/单株编号："), this));
    searchRow->addWidget(m_search);
    searchRow->addWidget(find);
    searchRow->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(pageRow);
    left->addWidget(buttons);
    left->addLayout(searchRow);
    left->addStretch(1);

    m_profile = new QPlainTextEdit(this);
    m_profile->setReadOnly(true);
    m_profile->setAccessibleName(QStringLiteral("详细信息"));
    m_profile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_profile->setMinimumWidth(300);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_profile, 1);

    connect(m_pages, &QComboBox::currentIndexChanged, this, [this](int page) {
        // An index of -1, as when the list is empty, shows nothing. refresh and setPageCount block
        // this signal and show the page themselves.
        if (page >= 0)
            run([this, page] { showPage(page); });
    });
    connect(find, &QPushButton::clicked, this, &Tzhxxf::findPlot);
    connect(m_search, &QLineEdit::returnPressed, this, &Tzhxxf::findPlot);
    // The arrow buttons, and through them the Ctrl+PageUp/PageDown shortcuts, only move the list's
    // index; the index handler shows the page.
    connect(previous, &QPushButton::clicked, this, [this] { turnPage(-1); });
    connect(next, &QPushButton::clicked, this, [this] { turnPage(1); });
    // Turning pages from anywhere in the window.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this), &QShortcut::activated, previous,
            &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this), &QShortcut::activated, next,
            &QPushButton::click);
    // Made once here; refresh issues its count request through it.
    m_countRead = makeBackgroundRead();
}

QWidget* Tzhxxf::makeButtons()
{
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setSpacing(2);
    // Wide enough for the text A0000000 plus 8 pixels. If that is narrower than the icon plus 12,
    // the icon decides the width.
    const int width = area->fontMetrics().horizontalAdvance(QStringLiteral("A0000000")) + 8;
    for (int i = 0; i < LandOverview::kPerPage; ++i) {
        auto* button = new QToolButton(area);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kPicture, kPicture));
        button->setFixedSize(std::max(width, kPicture + 12), kPicture + area->fontMetrics().height() + 14);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        // Hidden buttons keep their cell, so a short last page keeps the layout of a full one.
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        button->hide();
        connect(button, &QToolButton::clicked, this,
                [this, button] { showProfile(button->property(kPlotProperty).toString()); });
        // Buttons fill the grid row by row: button i sits in row i / kColumns, column i %
        // kColumns.
        grid->addWidget(button, i / LandOverview::kColumns, i % LandOverview::kColumns);
        m_buttons << button;
    }
    return area;
}

void Tzhxxf::refresh()
{
    {
        // Signals are blocked so that setting index 0 does not show page 0 a second time. One
        // title is added on first use so index 0 exists before the count arrives.
        const QSignalBlocker quiet(m_pages);
        if (m_pages->count() == 0)
            m_pages->addItem(LandOverview::pageTitle(0));
        m_pages->setCurrentIndex(0);
    }
    m_profile->clear();
    // Page 0 is shown directly, before the count read below, whose result arrives later through
    // setPageCount.
    showPage(0);
    // Counting the pages groups the whole register: page one shows first, the list follows.
    m_countRead->request<int>(
        connection(), [](db::Connection& own) { return LandOverview(own).plotCount(); },
        [this](const int& plots) { setPageCount(LandOverview::pageCount(plots)); });
}

void Tzhxxf::setPageCount(int pages)
{
    // Titles belong to their position: only the missing ones are added, the surplus removed.
    const QSignalBlocker quiet(m_pages);
    const int shown = m_pages->currentIndex();
    while (m_pages->count() > pages)
        m_pages->removeItem(m_pages->count() - 1);
    QStringList titles;
    // For example, a list of 3 grown to 5 gains titles 3 and 4, and one shrunk to 2 loses index 2.
    for (int page = m_pages->count(); page < pages; ++page)
        titles << LandOverview::pageTitle(page);
    m_pages->addItems(titles);
    m_pages->setCurrentIndex(std::clamp(shown, 0, pages - 1));
    // Signals are blocked, so when the shown page was removed the clamped page has to be shown
    // here; otherwise the buttons already match.
    if (shown >= pages)
        run([this] { showPage(m_pages->currentIndex()); });
}

void Tzhxxf::showPage(int page)
{
    showButtons(m_overview.page(page));
}

void Tzhxxf::showButtons(const QList<PlotButton>& plots)
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        QToolButton* button = m_buttons.at(i);
        if (i >= plots.size()) {
            button->hide();
            // Clearing the property keeps findPlot from matching a hidden button left over from a
            // fuller page.
            button->setProperty(kPlotProperty, QVariant());
            continue;
        }
        const PlotButton& plot = plots.at(i);
        button->setProperty(kPlotProperty, plot.plot);
        // A "&" in an identifier is shown, not taken for a shortcut mark.
        button->setText(QString(plot.plot).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Tooltip and accessible name take the identifier unescaped; only the button text needs &&
        // for a literal &.
        button->setToolTip(plot.plot);
        button->setAccessibleName(plot.plot);
        button->setAccessibleDescription(plot.planted ? kPlanted : kNotPlanted);
        button->setIcon(plot.planted ? m_planted : m_notPlanted);
        button->show();
    }
}

void Tzhxxf::turnPage(int step)
{
    // At either end the index stays where it is, and setting the same index fires no change, so
    // nothing is reloaded.
    m_pages->setCurrentIndex(std::clamp(m_pages->currentIndex() + step, 0, m_pages->count() - 1));
}

void Tzhxxf::showProfile(const QString& plot)
{
    run([this, plot] { m_profile->setPlainText(m_overview.profile(plot).join(QLatin1Char('\n'))); });
}

void Tzhxxf::findPlot()
{
    run([this] {
        const QString plot = m_search->text().trimmed();
        // A negative page is treated as an identifier that is not registered.
        const int page = m_overview.pageOf(plot);
        if (page < 0) {
            messages().information(this, kNotFound);
            return;
        }
        // The count may not have arrived yet, so the list is grown to reach the page first.
        if (page >= m_pages->count())
            setPageCount(page + 1);
        // Changing the index shows that page through the connected handler before the buttons are
        // searched. If it is already the current page, the buttons already show it.
        m_pages->setCurrentIndex(page);
        for (QToolButton* button : std::as_const(m_buttons)) {
            if (button->property(kPlotProperty).toString() == plot)
                button->setFocus(Qt::OtherFocusReason);
        }
        // The profile is shown even when no button took focus.
        m_profile->setPlainText(m_overview.profile(plot).join(QLatin1Char('\n')));
    });
}

} // namespace cropdesk::land
