#include "rowcase.h"

#include "db/query.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/screenrun.h"

#include <QAbstractButton>
#include <QSqlRecord>

namespace cropdesk::testing {

void press(QWidget* window, const QString& caption)
{
    ScreenRun::click(ui::testing::findControl<QAbstractButton>(window, caption));
}

QString rowsOf(const db::Connection& connection, const QString& sql)
{
    db::Query query(connection, sql);
    query.exec();
    QStringList lines;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.raw().record().count(); ++i)
            values << query.value(i).toString().trimmed();
        lines << values.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace cropdesk::testing
