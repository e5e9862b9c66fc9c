/*
 * Builds the About dialog: a tab widget with a product description in a text browser and a contact
 * label linking to the maker's web page, above an OK button that accepts the dialog.
 */
#include "shell/aboutbox.h"

#include "ui/appcontext.h"
#include "ui/controls.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace cropdesk::shell {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于..."));

    auto* tabs = new QTabWidget(this);
    auto* about = new QTextBrowser(tabs);
    about->setHtml(QStringLiteral("<h2>Tillora种植业管理系统</h2><p>版本 2016</p><p>适用范围：</p>"
                                  "<p>花卉栽培、苗圃、塑料大棚、园林企业、果园、中草药种植企业，甚至农村的农业生产。</p>"));
    tabs->addTab(about, QStringLiteral("关于本软件"));

    // Both %1 markers take the same address, so the link text shows the page it opens.
    auto* contact = new QLabel(QStringLiteral("Tillora科技<br>地址：云南省昆明市<br>网站：<a href=\"%1\">%1</a>")
                                   .arg(ui::makerWebPage()),
                               tabs);
    // Lets a click open the page in the system browser instead of only emitting linkActivated.
    contact->setOpenExternalLinks(true);
    contact->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    contact->setMargin(12);
    tabs->addTab(contact, QStringLiteral("关注我们"));

    auto* ok = ui::makeButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(420, 300);
}

} // namespace cropdesk::shell
