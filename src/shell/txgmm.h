/*
 * Declares the screen for changing the logged-in user's password, whose change() hands the three
 * fields to the login rules.
 */
#pragma once

#include "ui/datascreen.h"

class QLineEdit;

namespace cropdesk::shell {

// "修改密码": the logged-in user's password.
class Txgmm : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Txgmm(ui::AppContext& context, QWidget* parent = nullptr);

    void change();

private:
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_repeat = nullptr;
};

} // namespace cropdesk::shell
