/*
 * Builds the window that copies chosen base-data items from one account set into another, and runs
 * the copy. The two pick lists take no typing and are filled by refresh from a fresh
 * BaseDataImport at the context's location. The checkboxes come from BaseDataImport::panelOrder,
 * and their captions are what checkedItems hands back. importData checks the choice, asks
 * OK/Cancel, prepares both account sets, runs the copy under a busy cursor and shows one closing
 * message.
 */
#include "accountsets/screens/tsjdrf.h"

#include "accountsets/basedataimport.h"
#include "accountsets/screens/busycursor.h"
#include "accountsets/screens/upgradeprompt.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::accountsets {

namespace {

// The number of checkboxes in each row of the item panel.
constexpr int kItemColumns = 3;

} // namespace

Tsjdrf::Tsjdrf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("帐套基础数据导入"), parent)
{
    setObjectName(QStringLiteral("Tsjdrf"));

    m_source = new ui::PickList(ui::PickList::Keys::None, this);
    m_target = new ui::PickList(ui::PickList::Keys::None, this);
    for (ui::PickList* list : {m_source, m_target})
        list->setMinimumContentsLength(16);
    auto* choice = new QGridLayout;
    ui::placeCaptioned(choice, m_source, QStringLiteral("选择源帐套"), 0, 0);
    ui::placeCaptioned(choice, m_target, QStringLiteral("选择目的帐套"), 1, 0);

    auto* panel = new QGroupBox(QStringLiteral("导入项目"), this);
    auto* itemGrid = new QGridLayout(panel);
    const QStringList captions = BaseDataImport::panelOrder();
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QCheckBox(captions.at(i), panel);
        // Filled row by row. With 3 columns, item 4 (counting from 0) goes to row 1, column 1, and
        // nine items make a 3 × 3 grid.
        itemGrid->addWidget(item, i / kItemColumns, i % kItemColumns);
        m_items << item;
    }

    m_import = ui::makeButton(QStringLiteral("导入数据"), this);
    // The default button, so pressing Enter starts the import.
    m_import->setDefault(true);
    auto* quit = ui::makeButton(QStringLiteral("退  出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_import);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    connect(m_import, &QPushButton::clicked, this, &Tsjdrf::importData);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

BaseDataImport Tsjdrf::importer() const
{
    // Makes a new importer on every call, bound to the location of the logged-in session.
    return BaseDataImport(context().location());
}

void Tsjdrf::refresh()
{
    // Listed afresh, so that an account set created since the login can be filled.
    const QStringList names = importer().accountSets();
    for (ui::PickList* list : {m_source, m_target}) {
        list->refill(names);
        // The index is -1 when there are no account sets, and otherwise the first entry.
        list->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    m_source->setFocus();
}

QStringList Tsjdrf::checkedItems() const
{
    QStringList checked;
    for (const QCheckBox* item : m_items) {
        // The checked captions in panel order; these captions are what check and run receive.
        if (item->isChecked())
            checked << item->text();
    }
    return checked;
}

void Tsjdrf::importData()
{
    run([this] {
        const BaseDataImport data = importer();
        const QString source = m_source->text();
        const QString target = m_target->text();
        const QStringList items = checkedItems();
        // Refusals come before the question, so nobody is asked to confirm an import that cannot
        // run.
        if (const db::Outcome refused = data.check(source, target, items); !refused.accepted()) {
            messages().information(this, refused.refusal);
            return;
        }
        // Cancel ends the import here, before anything is prepared or written.
        if (!messages().askOkCancel(this, BaseDataImport::questionText()))
            return;
        // Both are read and written as this program's version: an older one is upgraded first.
        for (const QString& name : {source, target}) {
            // If either set cannot be prepared, the import is not run.
            if (!prepareAccountSet(messages(), this, context().location(), name))
                return;
        }
        db::Outcome outcome;
        {
            // Scoped so the cursor is restored before the closing message appears.
            const BusyCursor busy;
            outcome = data.run(source, target, items);
        }
        // Shows the importer's done text on success and its refusal text otherwise.
        messages().information(this, outcome.accepted() ? outcome.done : outcome.refusal);
    });
}

} // namespace cropdesk::accountsets
