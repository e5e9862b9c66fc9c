// Photographs each window of the main program, logged in on a sample account set, into the
// manual's picture folder: manualpictures <manual folder>. scripts/manual-pictures runs it under a
// virtual display with a window manager, so that the pictures carry the windows' frames.

#include "core/clock.h"
#include "core/hjpzconfig.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/query.h"
#include "schema/accountsetcreator.h"
#include "shell/tdlf.h"
#include "shell/tmanin.h"
#include "shell/trjsmsf.h"
#include "shell/windowregistry.h"
#include "ui/appcontext.h"
#include "ui/language.h"
#include "ui/messages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

using namespace cropdesk;

namespace {

// Runs the event loop for about ms milliseconds, in 50 ms slices with 20 ms sleeps between them,
// so that windows can be mapped, laid out and painted before they are photographed. The wait is
// timed by the clock, not by any event.
void settle(int ms = 400)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// The window with its frame where a window manager draws one.
QPixmap photograph(QWidget* window)
{
    QScreen* screen = window->screen();
    // On X11 the window's frame geometry is grabbed from the whole screen (window id 0), so the
    // frame the window manager draws is included. On any other platform, or without a screen, only
    // the widget's own rendering is taken.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && screen) {
        const QRect frame = window->frameGeometry();
        return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    return window->grab();
}

// Fills the fresh account set with a few rows for several tables, dated today by core::Clock, so
// the windows show sample records instead of empty tables.
void sampleData(const db::Connection& c)
{
    const QString today = core::Clock::today().toString(Qt::ISODate);
    for (const auto& [plot, area, soil] : {std::tuple{"A01", 12.5, "沙壤土"}, {"A02", 8.0, "黏土"}, {"B01", 20.0, "壤土"}})
        db::execute(c, QStringLiteral("INSERT INTO td (土地编号, 面积, 土壤性质, 土地类型, 每生产周期租金, 所属单位) VALUES (?, ?, ?, ?, ?, ?)"),
                    {QString::fromUtf8(plot), area, QString::fromUtf8(soil), QStringLiteral("自有"), 0.0, QStringLiteral("总公司")});
    db::execute(c, QStringLiteral("INSERT INTO gys (名称, 地址, 联系人, 电话) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("绿源种苗公司"), QStringLiteral("昆明市呈贡区"), QStringLiteral("李明"), QStringLiteral("0871-65550001")});
    db::execute(c, QStringLiteral("INSERT INTO gys (名称, 地址, 联系人, 电话) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("丰收农资站"), QStringLiteral("嵩明县"), QStringLiteral("王芳"), QStringLiteral("0871-67770002")});
    db::execute(c, QStringLiteral("INSERT INTO sprk (入库单号, 供应商名称, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, 商品单价, 金额, 入库时间, 经办人) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("SPRK202606150001"), QStringLiteral("绿源种苗公司"), QStringLiteral("苗木"), QStringLiteral("月季苗"),
                 QStringLiteral("二年生"), 500.0, QStringLiteral("株"), 2.5, 1250.0, today, QStringLiteral("系统管理员")});
    db::execute(c, QStringLiteral("INSERT INTO sprk (入库单号, 供应商名称, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, 商品单价, 金额, 入库时间, 经办人) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("SPRK202606150001"), QStringLiteral("丰收农资站"), QStringLiteral("化肥"), QStringLiteral("复合肥"),
                 QStringLiteral("50kg/袋"), 20.0, QStringLiteral("袋"), 160.0, 3200.0, today, QStringLiteral("系统管理员")});
    for (const auto& [kind, amount] : {std::pair{"销售收入", 8600.0}, {"生产资料采购", -4450.0}, {"临工工资", -1200.0}})
        db::execute(c, QStringLiteral("INSERT INTO zj (类型, 金额, 时间, 备注) VALUES (?, ?, ?, ?)"),
                    {QString::fromUtf8(kind), amount, today, QString()});
    db::execute(c, QStringLiteral("INSERT INTO kh (姓名, 单位, 电话, 客户类型) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("张伟"), QStringLiteral("春城花卉市场"), QStringLiteral("13800000001"), QStringLiteral("批发商")});
    db::execute(c, QStringLiteral("INSERT INTO lg (姓名, 性别, 年龄) VALUES (?, ?, ?)"), {QStringLiteral("赵强"), QStringLiteral("男"), 42});
    db::execute(c, QStringLiteral("INSERT INTO txsz (土地编号, 维护类型, 内容, 提醒方式, 时, 分) VALUES (?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("A01"), QStringLiteral("浇水"), QStringLiteral("早晨浇透水"), QStringLiteral("每天"), QStringLiteral("7"), QStringLiteral("30")});
    db::execute(c, QStringLiteral("INSERT INTO tz (时间, 标题, 内容) VALUES (?, ?, ?)"),
                {today, QStringLiteral("防寒通知"), QStringLiteral("本周有寒潮，请做好大棚保温。")});
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ui::speakChinese(app);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: manualpictures <manual folder>" << Qt::endl;
        return 2;
    }
    const QDir manual(QString::fromLocal8Bit(argv[1]));
    // The images folder is made up front. mkpath's result is not checked, so a failure here shows
    // up only as "cannot write" lines when the pictures are saved.
    QDir().mkpath(manual.filePath(QStringLiteral("images")));

    // The temporary folder serves as both the program folder and the SQLite data folder, and is
    // removed with its contents when main returns.
    QTemporaryDir folder;
    core::HjpzConfig config;
    config.serverIp = QStringLiteral("127.0.0.1");
    config.backend = db::Backend::Sqlite;
    config.dataFolder = folder.path();
    // The manual beside the "programs", as installed.
    QFile::link(manual.absolutePath(), QDir(folder.path()).filePath(QStringLiteral("manual")));

    const db::ServerLocation location = config.location(folder.path());
    const QString name = QStringLiteral("种植业_示例农场");
    // The account set is created with the default initial password. A failure ends the run with
    // exit code 1 before any window exists.
    const auto created = schema::createAccountSet(location, name, core::HjpzConfig::defaultInitialPassword());
    if (!created.created()) {
        err << created.message << Qt::endl;
        return 1;
    }

    core::Session session;
    ui::QtMessages messages;
    // The callback for starting another program always returns true without starting anything, so
    // no window launches a real program while being photographed.
    ui::AppContext context{session, messages, folder.path(), config, [](const QString&) { return true; }};
    shell::WindowRegistry windows(context);
    windows.createAll();

    auto save = [&](const QPixmap& picture, const QString& file) {
        const QString path = manual.filePath(QStringLiteral("images/") + file + QStringLiteral(".png"));
        if (!picture.save(path))
            err << "cannot write " << path << Qt::endl;
    };

    windows.login()->show();
    settle();
    save(photograph(windows.login()), QStringLiteral("Tdlf"));

    // Instead of a login, the session is filled directly: the connection is opened, the sample
    // data inserted, the user and department set, and all six permission flags set to true.
    session.MainConnection = db::Connection::open(location, name);
    sampleData(session.MainConnection);
    session.AccountSet = name;
    session.CurrentDepartment = QStringLiteral("办公室");
    session.CurrentUser = QStringLiteral("系统管理员");
    session.permissions = {true, true, true, true, true, true};
    shell::Tmanin* main = windows.mainWindow();
    main->showAfterLogin();
    windows.login()->hide();
    settle(800);
    save(photograph(main), QStringLiteral("Tmanin"));

    // Each menu that holds items without a window of their own, opened.
    const std::pair<const char*, const char*> menus[] = {{"生产类基础信息", "menu-production"}, {"常用工具", "menu-tools"},
                                                         {"网络通讯", "menu-network"}, {"数据管理", "menu-data"},
                                                         {"系统", "menu-system"}};
    for (const auto& [caption, file] : menus) {
        QMenu* menu = main->action(QString::fromUtf8(caption))->menu();
        const QRect item = main->menuBar()->actionGeometry(menu->menuAction());
        menu->popup(main->menuBar()->mapToGlobal(item.bottomLeft()));
        settle();
        // The area is the union of the menu and its menu bar item in global coordinates, grown by
        // 20 px to the left, right and bottom and 10 px at the top. adjusted(-20, -10, 20, 20)
        // turns a 200×300 rectangle into 240×330.
        const QRect shown = menu->geometry().united(QRect(main->menuBar()->mapToGlobal(item.topLeft()), item.size()))
                                .adjusted(-20, -10, 20, 20);
        // As in photograph, the screen area is grabbed only on X11. Elsewhere the menu's own
        // rendering is saved, without the menu bar.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            save(main->screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()), QString::fromUtf8(file));
        else
            save(menu->grab(), QString::fromUtf8(file));
        menu->hide();
        // Each menu is hidden and given time to disappear before the next one opens, so it does
        // not show up in the next picture.
        settle(200);
    }

    // Every remaining window is shown, photographed and hidden in creation order. The login and
    // main windows were already saved above as Tdlf and Tmanin.
    for (const QString& window : windows.creationOrder()) {
        if (window == QLatin1String("Tdlf") || window == QLatin1String("Tmanin"))
            continue;
        QWidget* shown = windows.window(window);
        if (window == QLatin1String("Trjsmsf"))
            static_cast<shell::Trjsmsf*>(shown)->openAt(QStringLiteral("contents"));
        else
            shown->show();
        shown->raise();
        settle(700);
        QPixmap picture = photograph(shown);
        // A window the window manager has not placed yet comes out empty: give it time.
        for (int attempt = 0; attempt < 5 && picture.width() < 50; ++attempt) {
            settle(1000);
            picture = photograph(shown);
        }
        if (picture.width() < 50) {
            // The screen would not give it: the window's own drawing, without its frame.
            err << window << ": taken without its frame" << Qt::endl;
            picture = shown->grab();
        }
        save(picture, window);
        shown->hide();
    }
    QTextStream(stdout) << "pictures written to " << manual.filePath(QStringLiteral("images")) << Qt::endl;
    main->hide();
    return 0;
}
