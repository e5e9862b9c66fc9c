#pragma once

#include "ui/datascreen.h"

class QDateEdit;
class QPlainTextEdit;

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::office {

// "查看通知": the notices of a date range, and the text of the one clicked.
class Tcktzf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tcktzf(ui::AppContext& context, QWidget* parent = nullptr);

    void list();
    void rowClicked();

protected:
    void refresh() override;

private:
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QPlainTextEdit* m_content = nullptr;
};

} // namespace cropdesk::office
