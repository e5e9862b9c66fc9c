#pragma once

#include "personnel/tempworkers.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cropdesk::ui {
class DataGrid;
class NumberField;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::personnel {

// One tab of "临工工资", "计件工资" or "计时工资": the entry row, the grid with its status line,
// the list buttons and the settlement group. The window wires it up.
class WageTab : public QWidget
{
    Q_OBJECT

public:
    WageTab(WageKind kind, QWidget* parent = nullptr);

    // The typed entry, with the worker number typed above the tabs.
    WageEntry entry(const QString& number) const;
    // Empties the amounts, the note and the weather after a "记录".
    void clearEntry();
    SettlementSpan span() const;

    const WageKind kind;
    ui::PickList* work = nullptr;
    ui::PickList* plot = nullptr;
    QLineEdit* weather = nullptr;       // time wages only
    ui::NumberField* measure = nullptr; // 数量 or 时长
    ui::NumberField* price = nullptr;
    ui::NumberField* allowance = nullptr;
    ui::NumberField* deduction = nullptr;
    QLineEdit* note = nullptr;
    QPushButton* record = nullptr;
    QPushButton* remove = nullptr;
    ui::DataGrid* grid = nullptr;
    ui::SqlPageModel* model = nullptr;
    QLabel* status = nullptr;
    QPushButton* showPaid = nullptr;
    QPushButton* showUnpaid = nullptr;
    QPushButton* quit = nullptr;
    QDateEdit* date = nullptr;
    QRadioButton* day = nullptr;
    QRadioButton* month = nullptr;
    QPushButton* settle = nullptr;
};

} // namespace cropdesk::personnel
