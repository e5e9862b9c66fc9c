#pragma once

#include "ui/datascreen.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace cropdesk::ui {
class DataGrid;
}

namespace cropdesk::accountsets {

class AccountSetAdmin;

// "帐套管理": lists the account sets at the configured location, creates new ones and deletes
// others than the one the user works in.
class Tztglf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tztglf(ui::AppContext& context, QWidget* parent = nullptr);

    // "新建" and "删除".
    void create();
    void remove();

protected:
    void refresh() override;

private:
    AccountSetAdmin admin() const;
    QString currentName() const;
    QStringList listed() const;
    void reload();

    QLabel* m_current = nullptr;
    ui::DataGrid* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;
    QLineEdit* m_newName = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_quit = nullptr;
};

} // namespace cropdesk::accountsets
