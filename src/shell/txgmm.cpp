/*
 * Builds the password-change screen: three password fields with captions and two buttons. The
 * rules and the refusal text belong to core::Login::changePassword; a refusal is shown and the
 * fields are kept, while success shows the confirmation, empties all three fields and closes the
 * window.
 */
#include "shell/txgmm.h"

#include "core/login.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cropdesk::shell {

Txgmm::Txgmm(ui::AppContext& context, QWidget* parent) : ui::DataScreen(context, QStringLiteral("修改密码"), parent)
{
    setObjectName(QStringLiteral("Txgmm"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    // Each pair binds a field member to its caption, so one loop makes and lays out all three
    // rows.
    for (auto [field, caption] : {std::pair{&m_old, "原  密  码"}, {&m_new, "新  密  码"}, {&m_repeat, "确认新密码"}}) {
        *field = ui::makePasswordField(this);
        layout->addWidget(ui::captionFor(*field, QString::fromUtf8(caption), this), row, 0);
        layout->addWidget(*field, row++, 1, 1, 2);
    }
    auto* change = ui::makeButton(QStringLiteral("修改密码"), this);
    auto* quit = ui::makeButton(QStringLiteral("直接退出"), this);
    layout->addWidget(change, row, 1);
    layout->addWidget(quit, row, 2);
    connect(change, &QPushButton::clicked, this, &Txgmm::change);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

void Txgmm::change()
{
    run([this] {
        const QString refusal =
            core::Login::changePassword(context().session, m_old->text(), m_new->text(), m_repeat->text());
        if (!refusal.isEmpty()) {
            messages().information(this, refusal);
            return;
        }
        messages().information(this, core::Login::passwordChangedText());
        // Cleared before closing, so the screen opens empty next time.
        m_old->clear();
        m_new->clear();
        m_repeat->clear();
        close();
    });
}

} // namespace cropdesk::shell
