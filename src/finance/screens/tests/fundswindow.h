#pragma once

#include "finance/screens/tcwf.h"
#include "testbackend.h"
#include "ui/appcontext.h"
#include "ui/backgroundread.h"
#include "ui/datagrid.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"

#include <QAbstractButton>
#include <QtTest>

namespace cropdesk::testing {

// The funds window on the test's account set, with messages recorded, as the program opens it.
struct FundsWindow
{
    core::Session session;
    ui::testing::RecordingMessages messages;
    ui::AppContext context;
    finance::Tcwf window;

    explicit FundsWindow(ScratchAccountSet& set)
        : context{session, messages, QString(), configUnderTest(), [](const QString&) { return true; }},
          window(context)
    {
        session.MainConnection = set.openAnother();
        session.CurrentUser = QStringLiteral("张三");
    }

    bool open()
    {
        window.show();
        // The figures follow the first page; a user sees them a moment later.
        return QTest::qWaitForWindowExposed(&window) && ui::BackgroundRead::settle();
    }

    template <class T = QWidget> T* control(const QString& name)
    {
        return ui::testing::findControl<T>(&window, name);
    }

    void click(const QString& button)
    {
        QTest::mouseClick(control<QAbstractButton>(button), Qt::LeftButton);
        QVERIFY(ui::BackgroundRead::settle());
    }

    ui::DataGrid* grid() { return window.findChild<ui::DataGrid*>(); }

    // The grid's rows as shown: "类型 金额 时间 备注", trailing blanks dropped.
    QStringList gridRows()
    {
        const QAbstractItemModel* model = grid()->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(QLatin1Char(' ')).trimmed();
        }
        return rows;
    }
};

} // namespace cropdesk::testing
