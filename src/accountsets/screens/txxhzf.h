#pragma once

#include "ui/datascreen.h"

#include <QList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;

namespace cropdesk::ui {
class DataGrid;
}

namespace cropdesk::accountsets {

class CrossSummary;
class RowsModel;

// "账套信息汇总（分公司信息汇总）": the user selects any number of account sets (one per branch)
// and sees their staff, temporary workers, land, stock, funds, plantings and damage together, in
// eleven tabs with their totals.
class Txxhzf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Txxhzf(ui::AppContext& context, QWidget* parent = nullptr);

    // "汇总数据".
    void summarise();

protected:
    void refresh() override;

private:
    CrossSummary summary() const;
    QStringList selectedNames() const;

    ui::DataGrid* m_list = nullptr;
    QStandardItemModel* m_listModel = nullptr;
    QPlainTextEdit* m_chosen = nullptr;
    QPushButton* m_summarise = nullptr;
    QTabWidget* m_tabs = nullptr;
    QList<RowsModel*> m_models;
    QList<QLabel*> m_totals; // null for the tabs without totals
};

} // namespace cropdesk::accountsets
