/*
 * Builds the screen that summarises several account sets together: a multi-select list of account
 * set names on the left, and on the right one tab per CrossSummary caption, each with a sorting
 * grid and, where the caption has totals, a selectable label. refresh refills the list from the
 * configured location. summarise collects the selected names in list order, prepares each one with
 * prepareAccountSet, asks CrossSummary for the summary and hands result tab i to the model and
 * label at index i. m_models and m_totals are filled in the same loop as the tabs, so the code
 * relies on result.tabs following the order of tabCaptions().
 */
#include "accountsets/screens/txxhzf.h"

#include "accountsets/crosssummary.h"
#include "accountsets/screens/busycursor.h"
#include "accountsets/screens/rowsmodel.h"
#include "accountsets/screens/upgradeprompt.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cropdesk::accountsets {

Txxhzf::Txxhzf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("账套信息汇总（分公司信息汇总）"), parent)
{
    setObjectName(QStringLiteral("Txxhzf"));

    // One column of names and no rows here; refresh appends one row per account set.
    m_listModel = new QStandardItemModel(0, 1, this);
    m_listModel->setHorizontalHeaderLabels({QStringLiteral("帐套")});
    m_list = new ui::DataGrid(this);
    m_list->setModel(m_listModel);
    m_list->setAccessibleName(QStringLiteral("帐套"));
    // Each click (or Space) adds a row to the selection or takes it out.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setMinimumSize(220, 160);

    m_chosen = new QPlainTextEdit(this);
    m_chosen->setReadOnly(true);
    m_chosen->setTabChangesFocus(true);
    m_chosen->setMinimumSize(220, 100);
    m_summarise = ui::makeButton(QStringLiteral("汇总数据"), this);
    auto* choice = new QVBoxLayout;
    choice->addWidget(m_list, 1);
    choice->addWidget(ui::captionFor(m_chosen, QStringLiteral("您已选择的帐套："), this));
    choice->addWidget(m_chosen);
    choice->addWidget(m_summarise);

    m_tabs = new QTabWidget(this);
    // The order of the captions fixes each tab's index, and summarise writes result tab i into the
    // model and label at that index.
    for (const QString& caption : CrossSummary::tabCaptions()) {
        auto* page = new QWidget;
        auto* model = new RowsModel(this);
        auto* grid = ui::makeSortingGrid(model, caption, page);
        grid->setMinimumSize(760, 360);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(grid, 1);
        // A caption without totals still appends a null label, so m_totals stays index-aligned
        // with m_models and m_tabs.
        QLabel* totals = nullptr;
        if (CrossSummary::hasTotals(caption)) {
            // The label's own text is what a screen reader says: the captions are part of it.
            totals = new QLabel(page);
            totals->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            // Tab focus lets keyboard users reach the read-only totals to read or select them.
            totals->setFocusPolicy(Qt::TabFocus);
            pageLayout->addWidget(totals);
        }
        m_tabs->addTab(page, caption);
        m_models << model;
        m_totals << totals;
    }

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_tabs, 1);

    connect(m_summarise, &QPushButton::clicked, this, &Txxhzf::summarise);
}

CrossSummary Txxhzf::summary() const
{
    // A new CrossSummary is built on every call from the context's current location, so refresh
    // and summarise both use the location as it is at that moment.
    return CrossSummary(context().location());
}

void Txxhzf::refresh()
{
    // Old rows go first, so names of account sets that are gone do not linger.
    m_listModel->removeRows(0, m_listModel->rowCount());
    for (const QString& name : summary().accountSets())
        m_listModel->appendRow(new QStandardItem(name));
    m_list->fitColumns();
    m_list->setFocus();
}

QStringList Txxhzf::selectedNames() const
{
    QStringList names;
    const QItemSelectionModel* selection = m_list->selectionModel();
    // Rows are walked in list order rather than in click order: if row 3 is selected and then row
    // 1, names comes out as row 1's name followed by row 3's.
    for (int row = 0; row < m_list->model()->rowCount(); ++row) {
        // An empty parent index means top-level rows, which are the only rows this flat model has.
        if (selection->isRowSelected(row, {}))
            names << m_list->model()->index(row, 0).data().toString();
    }
    return names;
}

void Txxhzf::summarise()
{
    run([this] {
        const QStringList names = selectedNames();
        if (names.isEmpty()) {
            messages().information(this, CrossSummary::noneSelectedText());
            return;
        }
        // The chosen names are shown before preparation starts, so they stay on screen even if a
        // later step stops.
        m_chosen->setPlainText(names.join(QLatin1Char('\n')));
        // Each account set is read as this program's version: an older one is upgraded first.
        for (const QString& name : names) {
            // Stops at the first account set that cannot be used; sets earlier in the list may
            // already have been upgraded by then, and no tab is changed.
            if (!prepareAccountSet(messages(), this, context().location(), name))
                return;
        }
        Summary result;
        {
            // The inner block limits the busy cursor to the summarise call itself, so it is gone
            // before any message appears.
            const BusyCursor busy;
            result = summary().summarise(names);
        }
        // On a refusal the grids and totals keep whatever the previous summary put in them.
        if (!result.outcome.accepted()) {
            messages().information(this, result.outcome.refusal);
            return;
        }
        for (qsizetype i = 0; i < result.tabs.size(); ++i) {
            SummaryTab& tab = result.tabs[i];
            // tab is a non-const reference so its rows can be moved into the model instead of
            // copied; at(i) needs result.tabs to hold no more entries than m_models.
            m_models.at(i)->setRows(tab.columns, std::move(tab.rows));
            if (QLabel* totals = m_totals.at(i))
                totals->setText(tab.totals);
        }
    });
}

} // namespace cropdesk::accountsets
