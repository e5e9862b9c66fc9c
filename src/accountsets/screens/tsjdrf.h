#pragma once

#include "ui/datascreen.h"

#include <QList>

class QCheckBox;
class QPushButton;

namespace cropdesk::ui {
class PickList;
}

namespace cropdesk::accountsets {

class BaseDataImport;

// "帐套基础数据导入": copies the checked kinds of base data from the source account set into the
// target account set, replacing what the target held of them.
class Tsjdrf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tsjdrf(ui::AppContext& context, QWidget* parent = nullptr);

    // "导入数据".
    void importData();

protected:
    void refresh() override;

private:
    BaseDataImport importer() const;
    QStringList checkedItems() const;

    ui::PickList* m_source = nullptr;
    ui::PickList* m_target = nullptr;
    QList<QCheckBox*> m_items;
    QPushButton* m_import = nullptr;
};

} // namespace cropdesk::accountsets
