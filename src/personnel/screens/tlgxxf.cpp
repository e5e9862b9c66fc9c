/*
 * Builds the temporary-worker register: a sortable grid of workers over a page model, an entry
 * group that adds one worker from four typed fields, a delete button that acts on the grid's
 * picked row, and a query group that narrows the grid by name and number. Each button handler does
 * its work inside run() and ends in showRows, which hands a db::Selection from m_workers to the
 * model and puts the grid on its first row; refresh() reloads the full list.
 */
#include "personnel/screens/tlgxxf.h"

#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace cropdesk::personnel {

namespace {

// The validator swallows every key (and every pasted text) that does not fit the pattern.
QLineEdit* field(QWidget* parent, int maxLength, const QString& pattern = {})
{
    auto* made = new QLineEdit(parent);
    made->setMaxLength(maxLength);
    // With no pattern the field takes any text up to its length; with "[0-9]*" the age field takes
    // "42" but drops "4a", and the star lets it stay empty.
    if (!pattern.isEmpty())
        made->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), made));
    return made;
}

} // namespace

Tlgxxf::Tlgxxf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("临工信息"), parent), m_workers(connection())
{
    setObjectName(QStringLiteral("Tlgxxf"));

    auto* box = new QGroupBox(QStringLiteral("临工人员信息"), this);
    m_model = new ui::SqlPageModel(this);
    m_grid = new ui::DataGrid(box);
    m_grid->setModel(m_model);
    m_grid->setTitleSorting(true);
    m_grid->setRowColouring(false);
    m_grid->setToolTip(QStringLiteral("点击标题排序！"));
    m_grid->setMinimumSize(520, 260);

    // The entry and query groups have no visible title; their accessible names tell the two
    // "姓名" fields apart.
    auto* entry = new QGroupBox(box);
    entry->setAccessibleName(QStringLiteral("临工信息录入"));
    m_name = field(entry, 10);
    m_sex = field(entry, 2);
    m_age = field(entry, 2, QStringLiteral("[0-9]*"));
    // The ID field takes up to 19 characters, and only digits and X in either case.
    m_idNumber = field(entry, 19, QStringLiteral("[0-9Xx]*"));
    auto* add = ui::makeButton(QStringLiteral("新增"), entry);
    auto* remove = ui::makeButton(QStringLiteral("删除"), entry);
    auto* entryLayout = new QGridLayout(entry);
    ui::placeCaptioned(entryLayout, m_name, QStringLiteral("姓名"), 0, 0);
    ui::placeCaptioned(entryLayout, m_sex, QStringLiteral("性别"), 0, 1);
    ui::placeCaptioned(entryLayout, m_age, QStringLiteral("年龄"), 1, 0);
    ui::placeCaptioned(entryLayout, m_idNumber, QStringLiteral("身份证"), 1, 1);
    entryLayout->addWidget(add, 0, 4);
    entryLayout->addWidget(remove, 1, 4);

    auto* search = new QGroupBox(box);
    search->setAccessibleName(QStringLiteral("查询"));
    m_queryName = new QLineEdit(search);
    m_queryNumber = new QLineEdit(search);
    auto* query = ui::makeButton(QStringLiteral("查询"), search);
    auto* searchLayout = new QGridLayout(search);
    ui::placeCaptioned(searchLayout, m_queryName, QStringLiteral("姓名"), 0, 0);
    ui::placeCaptioned(searchLayout, m_queryNumber, QStringLiteral("编号"), 0, 1);
    searchLayout->addWidget(query, 0, 4);

    auto* quit = ui::makeButton(QStringLiteral("退出"), box);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_grid, 1);
    boxLayout->addWidget(entry);
    boxLayout->addWidget(search);
    auto* quitRow = new QHBoxLayout;
    quitRow->addStretch();
    quitRow->addWidget(quit);
    boxLayout->addLayout(quitRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);

    connect(add, &QPushButton::clicked, this, &Tlgxxf::add);
    connect(remove, &QPushButton::clicked, this, &Tlgxxf::remove);
    connect(query, &QPushButton::clicked, this, &Tlgxxf::query);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

void Tlgxxf::refresh()
{
    showRows(m_workers.workers());
}

void Tlgxxf::showRows(const db::Selection& selection)
{
    m_model->setSelection(connection(), selection);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
}

void Tlgxxf::add()
{
    run([this] {
        const WorkerEntry entry{m_name->text(), m_sex->text(), m_age->text(), m_idNumber->text()};
        // An incomplete entry returns without a message and leaves the typed text in place.
        if (!TempWorkers::isComplete(entry))
            return;
        const db::Outcome outcome = m_workers.add(entry);
        // A duplicate is reported, then the grid narrows to the workers of that name (with an
        // empty number) so the existing record shows; the fields keep their text.
        if (outcome.refusal == TempWorkers::kDuplicate) {
            messages().information(this, outcome.refusal);
            showRows(m_workers.workers(entry.name, {}));
            return;
        }
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        // Only an accepted add clears the four fields and reloads the whole list.
        for (QLineEdit* typed : {m_name, m_sex, m_age, m_idNumber})
            typed->clear();
        showRows(m_workers.workers());
    });
}

void Tlgxxf::remove()
{
    run([this] {
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        // The question is asked only when a row is picked; no row, or a cancel, does nothing.
        if (!picked || !messages().askOkCancel(this, QStringLiteral("确定删除吗？")))
            return;
        if (const db::Outcome outcome = m_workers.remove(*picked); !outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        // Reloading the model's own selection keeps a narrowed query narrowed after the delete.
        showRows(m_model->selection());
    });
}

void Tlgxxf::query()
{
    const QString name = m_queryName->text();
    const QString number = m_queryNumber->text();
    // The texts are copied before the fields are cleared, so the search uses what was typed; two
    // empty fields pass two empty strings to workers(name, number).
    m_queryName->clear();
    m_queryNumber->clear();
    run([this, name, number] { showRows(m_workers.workers(name, number)); });
}

} // namespace cropdesk::personnel
