/*
 * Drives a window the way a user would, and turns table rows into text that the cases compare.
 * press, typeInto and pickIn each find a control by its caption. typeInto first calls showPageOf,
 * so a field on a hidden tab becomes current before anything is typed. rowsOf turns a query's rows
 * into the line text that each case's state function returns and that its acted string spells out.
 */
#include "rowcase.h"

#include "db/query.h"
#include "ui/fields.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/screenrun.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTabWidget>

namespace cropdesk::testing {

void press(QWidget* window, const QString& caption)
{
    ScreenRun::click(ui::testing::findControl<QAbstractButton>(window, caption));
}

void showPageOf(QWidget* control)
{
    // Walks up from the control to its window and makes each enclosing tab page current on the
    // way, so a page nested inside another tab comes forward together with its outer tab.
    for (QWidget* page = control; page && !page->isWindow(); page = page->parentWidget()) {
        // A tab page sits in the tab widget's stack.
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
            tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
    // Lets the tab switches take effect before the caller types into or clicks the control.
    QCoreApplication::processEvents();
}

void typeInto(QWidget* window, const QString& caption, const QString& text)
{
    auto* field = ui::testing::findControl<QLineEdit>(window, caption);
    showPageOf(field);
    ScreenRun::type(field, text);
}

void pickIn(QWidget* window, const QString& caption, const QString& value)
{
    auto* list = ui::testing::findControl<ui::PickList>(window, caption);
    ScreenRun::focus(list);
    list->setCurrentIndex(list->findText(value));
    // Lets events from the focus and the index change run before the caller goes on to the next
    // step.
    QCoreApplication::processEvents();
}

QString rowsOf(const db::Connection& connection, const QString& sql)
{
    db::Query query(connection, sql);
    query.exec();
    QStringList lines;
    while (query.next()) {
        QStringList values;
        // Each row's columns are trimmed and joined with |, and the rows are joined with newlines.
        // For example, rows (甲,100) and (乙,300) read 甲|100\n乙|300. A query with no rows gives an
        // empty string, which is why some expected texts hold a blank part.
        for (int i = 0; i < query.raw().record().count(); ++i)
            values << query.value(i).toString().trimmed();
        lines << values.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace cropdesk::testing
