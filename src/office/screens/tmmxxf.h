#pragma once

#include "office/memos.h"
#include "ui/datascreen.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::office {

// "个人备忘录": the logged-in user's memos, all of them on opening and one day's once a day
// is picked; 记录, 修改 and 删除 work on that user's memos only.
class Tmmxxf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tmmxxf(ui::AppContext& context, QWidget* parent = nullptr);

    void dayChanged();
    void rowClicked();
    void record();
    void change();
    void remove();

protected:
    void refresh() override;

private:
    Memos memos() const;
    void show(const db::Selection& selection);
    void clearFields();

    QDateEdit* m_day = nullptr;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_content = nullptr;
};

} // namespace cropdesk::office
