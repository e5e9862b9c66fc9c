#pragma once

#include "land/landregister.h"
#include "ui/datascreen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace cropdesk::ui {
class DataGrid;
class NumberField;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::land {

// "土地/单株编号管理": the register of land plots and single plants, with the rent of leased
// plots booked into the funds ledger.
class Ttdxxf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Ttdxxf(ui::AppContext& context, QWidget* parent = nullptr);

    // The handlers of the grid, the check box, the type list and the buttons.
    void rowClicked();
    void singlePlantToggled(bool singlePlant);
    void typeChanged(const QString& type);
    void add();
    void change();
    void remove();

protected:
    void refresh() override;

private:
    PlotEntry typed() const;
    void clearFields();
    void reload(int row);

    LandRegister m_register;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_number = nullptr;
    QCheckBox* m_singlePlant = nullptr;
    ui::NumberField* m_area = nullptr;
    QComboBox* m_type = nullptr;
    ui::NumberField* m_rent = nullptr;
    QLineEdit* m_note = nullptr;
};

} // namespace cropdesk::land
