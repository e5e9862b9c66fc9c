#pragma once

#include "core/session.h"
#include "personnel/personnel.h"
#include "ui/datascreen.h"

#include <QList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace cropdesk::ui {
class BackgroundRead;
class DataGrid;
class DateTextField;
class NumberField;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::personnel {

// "人事/工资管理": staff records and their wages in two views, the personnel change, the wage
// payment and the two printouts.
class Trsdaf : public ui::DataScreen
{
    Q_OBJECT

public:
    enum class View
    {
        Basic, // "职工基本信息"
        Wages  // "职工工资信息"
    };
    static QString viewName(View view);

    explicit Trsdaf(ui::AppContext& context, QWidget* parent = nullptr);

    // At login: the wage view with the funds permission, the basic view otherwise; the user may
    // switch only with both the personnel and the funds permission.
    void applyPermissions(const core::Permissions& permissions);
    View view() const { return m_currentView; }

protected:
    void refresh() override;
    void hideEvent(QHideEvent* event) override;

private:
    void setPermissions(const core::Permissions& permissions, bool load);
    // trsdaf.cpp: layout and the two views.
    void buildSearch(QWidget* box);
    void buildEntries(QWidget* box);
    void buildTransfer();
    void buildButtons(QWidget* box);
    void connectLists();
    void applyView(View view, bool load = true);
    void setCaptions(View view);
    void showRows(const db::Selection& selection);
    void showFiltered();
    void showAll();
    // What the totals label sums: all wage records, or those of one type and department.
    struct TotalsScope
    {
        bool all = true;
        QString type;
        QString department;
    };
    // Sums the scope into the totals label and keeps it for later recounts; nothing clears it.
    void showTotals(const std::optional<TotalsScope>& scope);
    void clearEntries();
    void rowClicked(int row);
    void loadWageRow(int row);
    void updateButtonStates();
    StaffFilter filter() const;
    StaffDetails enteredDetails() const;

    // trsdafactions.cpp: the buttons.
    void addStaff();
    void removeStaff();
    void changeStaff();
    void transfer();
    void changeWage();
    void pay();
    void printStaff();
    void printWages();
    // The row the grid stands on, as shown (an invalid one when it stands on none).
    db::PickedRow currentPick() const;
    void tell(const db::Outcome& outcome);

    Personnel m_personnel;
    View m_currentView = View::Basic;
    bool m_permissionsApplied = false;

    ui::PickList* m_unit = nullptr;
    ui::PickList* m_department = nullptr;
    ui::PickList* m_type = nullptr;
    ui::PickList* m_view = nullptr;
    QPushButton* m_showAll = nullptr;

    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;

    // Slot 1 is the name in both views; slots 2 to 7 hold a basic and a wage field each, slots
    // 8 to 14 a wage field only.
    QLineEdit* m_name = nullptr;
    QList<QLineEdit*> m_basicFields; // 性别 … 身份证
    ui::DateTextField* m_birth = nullptr;
    QList<ui::NumberField*> m_amounts; // the thirteen wage components
    QList<QLabel*> m_slotLabels;
    QList<QStackedWidget*> m_sharedSlots;
    QList<QWidget*> m_wageOnlySlots;
    QList<QLabel*> m_results; // 应发, 扣款, 实发
    QLabel* m_totals = nullptr;
    ui::BackgroundRead* m_totalsRead = nullptr;
    std::optional<TotalsScope> m_totalsScope;

    QGroupBox* m_transferGroup = nullptr;
    ui::PickList* m_newUnit = nullptr;
    ui::PickList* m_newDepartment = nullptr;
    ui::PickList* m_newType = nullptr;
    QPushButton* m_transfer = nullptr;

    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_printStaff = nullptr;
    QPushButton* m_changeWage = nullptr;
    QPushButton* m_pay = nullptr;
    QPushButton* m_printWages = nullptr;
    QPushButton* m_close = nullptr;
    QTimer* m_buttonTimer = nullptr;
};

} // namespace cropdesk::personnel
