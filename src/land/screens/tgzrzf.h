#pragma once

#include "land/workrecords.h"
#include "ui/datascreen.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace cropdesk::ui {
class DataGrid;
class NumberField;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::land {

// "工作情况记录": the log of field work per plot, with the material each piece of work used
// issued from stock as it is recorded.
class Tgzrzf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tgzrzf(ui::AppContext& context, QWidget* parent = nullptr);

    // How the window opens the temporary-worker wage window for a plot.
    void setWageOpener(std::function<void(const QString& plot)> open);
    // Shows the window with `plot` chosen and its records shown, as the planting window opens it.
    void openForPlot(const QString& plot);

    // The handlers of the buttons.
    void recordWork();
    void removeRecord();
    void showAllRecords();

protected:
    void refresh() override;

private:
    QWidget* makeEntry();
    QWidget* makeInnerPages();
    void plotChosen();
    void fillResponsible();
    void showRecords(const QString& plot);
    void showStock();
    void clearEntry();
    void openWages(const QString& plot);

    WorkRecords m_records;
    std::function<void(const QString&)> m_openWages;
    QString m_filter; // the plot whose records are shown; empty for all
    bool m_filling = false;

    ui::PickList* m_plot = nullptr;
    ui::PickList* m_work = nullptr;
    ui::PickList* m_responsible = nullptr;
    ui::PickList* m_state = nullptr;
    QLineEdit* m_people = nullptr;
    QLineEdit* m_note = nullptr;
    ui::NumberField* m_quantity = nullptr;
    ui::DataGrid* m_recordGrid = nullptr;
    ui::SqlPageModel* m_recordModel = nullptr;
    ui::DataGrid* m_stockGrid = nullptr;
    ui::SqlPageModel* m_stockModel = nullptr;
    ui::DataGrid* m_plantingGrid = nullptr;
    ui::SqlPageModel* m_plantingModel = nullptr;
    QTabWidget* m_pages = nullptr;
    QPushButton* m_recordButton = nullptr;
    QPushButton* m_removeButton = nullptr;
};

} // namespace cropdesk::land
