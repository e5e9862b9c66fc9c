#pragma once

#include "ui/datascreen.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::office {

// "发布通知": the notices published so far, with a title and a text to publish and the
// withdrawal of the notice the grid stands on.
class Ttzf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Ttzf(ui::AppContext& context, QWidget* parent = nullptr);

    void publish();
    void withdraw();

protected:
    void refresh() override;

private:
    void reload();

    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_content = nullptr;
};

} // namespace cropdesk::office
