/*
 * Builds the main window shown after login. It has a menu bar of items keyed by '|'-joined paths,
 * a folding dock panel of shortcut buttons, and a client area with the background picture, a
 * slogan, a web link and the reminder panel. Every menu item and panel button goes through
 * open(path), which runs the opener registered with setOpener for that path or reports the item
 * unavailable; this window registers a few openers itself. showAfterLogin applies permissions,
 * fills the status bar, starts the timers and prepares the scheduled backup. That backup runs on a
 * QThread with its own connection, and its status line joins the due reminders in the panel
 * through queued calls. Only the exit item closes the window.
 */
#include "shell/tmanin.h"

#include "accountsets/backup.h"
#include "core/clock.h"
#include "core/inifile.h"
#include "core/reminders.h"
#include "db/chineseforms.h"
#include "db/dberror.h"
#include "shell/permissions.h"
#include "shell/scheduledbackup.h"
#include "ui/actionrunner.h"
#include "ui/datascreen.h"
#include "ui/filedialogs.h"
#include "ui/gridexport.h"
#include "ui/messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace cropdesk::shell {

namespace {

// This is the dock's width while folded; kPanelOpenWidth is its width while the mouse is over it.
constexpr int kPanelWidth = 137;
constexpr int kPanelOpenWidth = 260;
// The reminder panel's fixed width, which placeFloatingLabels uses to align its right edge with
// the background's.
constexpr int kReminderWidth = 270;

QString noBrowserText()
{
    return QStringLiteral("无法打开网页，请检查本机是否安装了网页浏览器。");
}

QImage defaultBackground()
{
    // Sky over rows of green fields.
    QImage image(1024, 768, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 420);
    sky.setColorAt(0, QColor(120, 180, 235));
    sky.setColorAt(1, QColor(220, 238, 250));
    painter.fillRect(QRect(0, 0, 1024, 420), sky);
    QLinearGradient field(0, 420, 0, 768);
    field.setColorAt(0, QColor(150, 200, 110));
    field.setColorAt(1, QColor(60, 130, 50));
    painter.fillRect(QRect(0, 420, 1024, 348), field);
    painter.setPen(QPen(QColor(90, 150, 70), 3));
    // Thirty lines fan out from the horizon's centre at (512,420) to the bottom edge, at x = -400,
    // -340 … 1340. Starting and ending outside the 1024-pixel width lets the outer rows reach the
    // corners.
    for (int x = -400; x < 1400; x += 60)
        painter.drawLine(512, 420, x, 768);
    return image;
}

// A side panel that folds out while the mouse is over it.
class FoldingPanel : public QWidget
{
public:
    // The panel is a child of the dock, which owns it.
    explicit FoldingPanel(QDockWidget* dock) : QWidget(dock), m_dock(dock) {}

protected:
    void enterEvent(QEnterEvent* event) override
    {
        // Entering widens the dock to 260 pixels and leaving folds it back to 137. Because the
        // width is fixed, the user cannot drag it.
        m_dock->setFixedWidth(kPanelOpenWidth);
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        m_dock->setFixedWidth(kPanelWidth);
        QWidget::leaveEvent(event);
    }

private:
    QDockWidget* m_dock;
};

} // namespace

// The client area: the background picture stretched over it.
class Background : public QWidget
{
public:
    // Starts with the generated picture until loadBackgroundSetting or changeBackground replaces
    // it.
    explicit Background(QWidget* parent) : QWidget(parent), m_image(defaultBackground())
    {
        setToolTip(QStringLiteral("本系统推荐在1024*768以上分辨率下使用！"));
    }
    void setImage(const QImage& image)
    {
        m_image = image;
        update();
    }
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the widget's rectangle without keeping its aspect ratio.
        painter.drawImage(rect(), m_image);
    }

private:
    QImage m_image;
};

Tmanin::Tmanin(ui::AppContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("Tmanin"));
    setWindowTitle(ui::applicationTitle());
    // changeBackground calls this picker; an empty result means the user cancelled.
    m_pickPicture = [this] {
        return ui::askOpenFile(this, QStringLiteral("背景设置"), QString(),
                               QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.gif)"));
    };

    // The menus and panel fill m_actions and m_buttons. applyPermissions dereferences what those
    // maps return, so every path and caption a permission gate names must be created here.
    buildMenus();
    buildSidePanel();
    buildBackground();

    m_accountSet = new QLabel(this);
    m_user = new QLabel(this);
    m_clock = new QLabel(this);
    // No accessible names of their own: a screen reader reads each pane's text, caption and value.
    statusBar()->addWidget(m_accountSet, 1);
    statusBar()->addWidget(m_user, 1);
    statusBar()->addPermanentWidget(m_clock);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &Tmanin::updateClock);
    m_backupTimer = new QTimer(this);
    // The scheduled-backup check runs once a minute; the timer starts only when a schedule is
    // configured.
    m_backupTimer->setInterval(60 * 1000);
    connect(m_backupTimer, &QTimer::timeout, this, &Tmanin::checkScheduledBackup);
    ui::DataScreen::setCentreOver(this);
    // Grids report their exports through the program's message boxes.
    ui::setExportMessages(&m_context.messages);
}

Tmanin::~Tmanin()
{
    // This clears the message target set in the constructor, so grid exports no longer report
    // through this window's context once it is gone.
    ui::setExportMessages(nullptr);
    // A scheduled backup still running finishes its file; its report has nowhere to go.
    if (m_backupThread) {
        // The destructor blocks until the backup thread ends. Queued calls the thread has already
        // posted find the QPointer null and do nothing.
        m_backupThread->wait();
        delete m_backupThread;
    }
}

QAction* Tmanin::addItem(QMenu* menu, const QString& path, const QKeySequence& shortcut)
{
    // The menu shows only the last segment, while the object name and keys keep the full path.
    // m_paths records items in creation order.
    QAction* item = menu->addAction(path.section(QLatin1Char('|'), -1));
    item->setShortcut(shortcut);
    item->setObjectName(path);
    m_actions.insert(path, item);
    m_paths << path;
    connect(item, &QAction::triggered, this, [this, path] { open(path); });
    return item;
}

// A top item is an action placed straight on the menu bar; its path is just its caption, and it
// has no shortcut.
QAction* Tmanin::addTopItem(const QString& caption)
{
    QAction* item = menuBar()->addAction(caption);
    item->setObjectName(caption);
    m_actions.insert(caption, item);
    m_paths << caption;
    connect(item, &QAction::triggered, this, [this, caption] { open(caption); });
    return item;
}

void Tmanin::buildMenus()
{
    // Menus and submenus go into m_actions, so a permission gate can disable a whole menu. They
    // are not added to m_paths, so actionPaths lists only items that trigger something.
    auto menu = [this](const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->menuAction()->setObjectName(caption);
        m_actions.insert(caption, m->menuAction());
        return m;
    };
    auto submenu = [this](QMenu* parent, const QString& path) {
        QMenu* m = parent->addMenu(path.section(QLatin1Char('|'), -1));
        m->menuAction()->setObjectName(path);
        m_actions.insert(path, m->menuAction());
        return m;
    };

    QMenu* staff = menu(QStringLiteral("人事类基础信息"));
    addItem(staff, QStringLiteral("人事类基础信息|部门及权限设置"), QKeySequence(QStringLiteral("Ctrl+B")));
    addItem(staff, QStringLiteral("人事类基础信息|职工类型设置"), QKeySequence(QStringLiteral("Ctrl+Z")));
    // This item starts disabled, like its panel button at the end of buildSidePanel.
    addItem(staff, QStringLiteral("人事类基础信息|人事工资管理"), QKeySequence(QStringLiteral("Ctrl+R")))->setEnabled(false);
    QMenu* workers = submenu(staff, QStringLiteral("人事类基础信息|临工管理"));
    addItem(workers, QStringLiteral("人事类基础信息|临工管理|临工信息"), QKeySequence(QStringLiteral("Ctrl+F4")));
    addItem(workers, QStringLiteral("人事类基础信息|临工管理|临工工资"), QKeySequence(QStringLiteral("Ctrl+L")));
    addItem(staff, QStringLiteral("人事类基础信息|供应商管理"), QKeySequence(QStringLiteral("Ctrl+G")));
    QMenu* customers = submenu(staff, QStringLiteral("人事类基础信息|客户管理"));
    addItem(customers, QStringLiteral("人事类基础信息|客户管理|客户类型/单位管理"));
    addItem(customers, QStringLiteral("人事类基础信息|客户管理|客户管理"));
    addItem(staff, QStringLiteral("人事类基础信息|修改当前登陆用户密码"));

    QMenu* production = menu(QStringLiteral("生产类基础信息"));
    addItem(production, QStringLiteral("生产类基础信息|工作种类"));
    addItem(production, QStringLiteral("生产类基础信息|土地信息"), QKeySequence(QStringLiteral("Ctrl+F1")));
    addItem(production, QStringLiteral("生产类基础信息|土地分配"), QKeySequence(QStringLiteral("Ctrl+F")));
    addItem(production, QStringLiteral("生产类基础信息|日常维护提醒设置"), QKeySequence(QStringLiteral("Ctrl+F2")));
    addItem(production, QStringLiteral("生产类基础信息|土地综合信息查看"), QKeySequence(QStringLiteral("Ctrl+F3")));
    addItem(production, QStringLiteral("生产类基础信息|更新提醒"), QKeySequence(QStringLiteral("Ctrl+T")));

    QMenu* stock = menu(QStringLiteral("进销存管理"));
    addItem(stock, QStringLiteral("进销存管理|生产资料采购申请"), QKeySequence(QStringLiteral("Ctrl+S")));
    addItem(stock, QStringLiteral("进销存管理|生产资料入库"), QKeySequence(QStringLiteral("F1")));
    addItem(stock, QStringLiteral("进销存管理|生产资料出库"), QKeySequence(QStringLiteral("F2")));
    addItem(stock, QStringLiteral("进销存管理|产品入库（采收/出圃）"), QKeySequence(QStringLiteral("F3")));
    addItem(stock, QStringLiteral("进销存管理|产品出库（销售）"), QKeySequence(QStringLiteral("F4")));

    QMenu* work = menu(QStringLiteral("生产劳动"));
    addItem(work, QStringLiteral("生产劳动|个人备忘录"), QKeySequence(QStringLiteral("Ctrl+Alt+B")));
    addItem(work, QStringLiteral("生产劳动|产品种植"), QKeySequence(QStringLiteral("Ctrl+C")));
    addItem(work, QStringLiteral("生产劳动|工作情况记录"), QKeySequence(QStringLiteral("Ctrl+J")));
    addItem(work, QStringLiteral("生产劳动|规格和产量变化记录"), QKeySequence(QStringLiteral("Ctrl+D")));

    QMenu* cost = menu(QStringLiteral("成本管理"));
    addItem(cost, QStringLiteral("成本管理|成本预算设置"), QKeySequence(QStringLiteral("Ctrl+F5")));
    addItem(cost, QStringLiteral("成本管理|种植成本管理"), QKeySequence(QStringLiteral("Ctrl+F6")));

    addTopItem(QStringLiteral("固定资产管理"));
    addTopItem(QStringLiteral("资金管理"));

    QMenu* tools = menu(QStringLiteral("常用工具"));
    addItem(tools, QStringLiteral("常用工具|万年历"));
    addItem(tools, QStringLiteral("常用工具|计算器"), QKeySequence(QStringLiteral("Ctrl+F7")));
    addItem(tools, QStringLiteral("常用工具|天气预报"));

    QMenu* network = menu(QStringLiteral("网络通讯"));
    addItem(network, QStringLiteral("网络通讯|文字聊天"));
    addItem(network, QStringLiteral("网络通讯|网络电话"));
    addItem(network, QStringLiteral("网络通讯|发布通知"));
    addItem(network, QStringLiteral("网络通讯|查看通知"));

    addTopItem(QStringLiteral("信息汇总"));

    QMenu* data = menu(QStringLiteral("数据管理"));
    addItem(data, QStringLiteral("数据管理|备份当前帐套数据"));
    addItem(data, QStringLiteral("数据管理|恢复当前帐套数据"));
    addItem(data, QStringLiteral("数据管理|导入帐套基本数据"));
    addItem(data, QStringLiteral("数据管理|帐套管理"));

    QMenu* system = menu(QStringLiteral("系统"));
    addItem(system, QStringLiteral("系统|关于"));
    addItem(system, QStringLiteral("系统|背景设置"));
    addItem(system, QStringLiteral("系统|软件说明书"));
    addItem(system, QStringLiteral("系统|Tillora科技官网"));

    addTopItem(QStringLiteral("退出"));

    // What this window does itself; the screens' items are wired by the window registry.
    setOpener(QStringLiteral("生产类基础信息|更新提醒"), [this] { refreshReminders(); });
    setOpener(QStringLiteral("常用工具|计算器"), [this] {
        // launch hands the name to the context's program starter and shows the second text if the
        // starter is missing or fails.
        launch(QStringLiteral("calc"),
               QStringLiteral("没有找到计算器程序，请在本机安装一个计算器（如 gnome-calculator 或 kcalc）后再试。"));
    });
    // The weather page is the maker's web page with "/weather" appended.
    setOpener(QStringLiteral("常用工具|天气预报"),
              [this] { launch(ui::makerWebPage() + QStringLiteral("/weather"), noBrowserText()); });
    setOpener(QStringLiteral("网络通讯|网络电话"), [this] {
        launch(QStringLiteral("电话"), QStringLiteral("没有找到网络电话程序“电话”，请检查本系统是否安装完整。"));
    });
    setOpener(QStringLiteral("系统|背景设置"), [this] { changeBackground(); });
    setOpener(QStringLiteral("系统|Tillora科技官网"), [this] { launch(ui::makerWebPage(), noBrowserText()); });
    setOpener(QStringLiteral("退出"), [this] { exitProgram(); });
}

void Tmanin::buildSidePanel()
{
    m_panel = new QDockWidget(QStringLiteral("系统建议操作流程"), this);
    m_panel->setObjectName(QStringLiteral("系统建议操作流程"));
    m_panel->setAccessibleName(QStringLiteral("系统建议操作流程"));
    // With no dock features, the panel cannot be closed, moved or floated.
    m_panel->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_panel->setFixedWidth(kPanelWidth);
    auto* content = new FoldingPanel(m_panel);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);

    // Each button runs the menu item of the same function.
    struct Button
    {
        const char* caption;
        const char* path;
    };
    struct Group
    {
        const char* title;
        std::initializer_list<Button> buttons;
    };
    // Each path must equal an addItem path exactly, or open() reports it unavailable. Captions are
    // the keys of m_buttons, so a repeated caption would replace the earlier button in the map.
    // The "临工管理" button opens the submenu's first item.
    const Group groups[] = {
        {"人事类基础设置流程",
         {{"部门及权限设置", "人事类基础信息|部门及权限设置"},
          {"职工类型设置", "人事类基础信息|职工类型设置"},
          {"人事工资管理", "人事类基础信息|人事工资管理"},
          {"临工管理", "人事类基础信息|临工管理|临工信息"},
          {"供应商管理", "人事类基础信息|供应商管理"},
          {"客户管理", "人事类基础信息|客户管理|客户类型/单位管理"}}},
        {"生产类基础设置流程",
         {{"工作种类", "生产类基础信息|工作种类"},
          {"土地信息", "生产类基础信息|土地信息"},
          {"土地分配", "生产类基础信息|土地分配"},
          {"生产资料入库", "进销存管理|生产资料入库"}}},
        {"信息查看预设项目",
         {{"发布通知", "网络通讯|发布通知"},
          {"日常维护提醒设置", "生产类基础信息|日常维护提醒设置"},
          {"成本预算设置", "成本管理|成本预算设置"}}},
        {"生产劳动流程",
         {{"产品种植", "生产劳动|产品种植"},
          {"工作情况记录", "生产劳动|工作情况记录"},
          {"规格和产量变化记录", "生产劳动|规格和产量变化记录"},
          {"产品入库", "进销存管理|产品入库（采收/出圃）"},
          {"产品出库", "进销存管理|产品出库（销售）"}}},
    };
    for (const Group& group : groups) {
        auto* box = new QGroupBox(QString::fromUtf8(group.title), content);
        box->setAccessibleName(box->title());
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(2, 2, 2, 2);
        for (const Button& b : group.buttons) {
            const QString caption = QString::fromUtf8(b.caption);
            const QString path = QString::fromUtf8(b.path);
            auto* button = new QPushButton(caption, box);
            button->setAccessibleName(caption);
            // The click goes through open(), the same as the menu item, so a button and its item
            // always run the same opener.
            connect(button, &QPushButton::clicked, this, [this, path] { open(path); });
            boxLayout->addWidget(button);
            m_buttons.insert(caption, button);
        }
        layout->addWidget(box);
    }
    layout->addStretch();
    m_panel->setWidget(content);
    addDockWidget(Qt::LeftDockWidgetArea, m_panel);
    // This caption is in the table above, so the lookup finds a button.
    m_buttons.value(QStringLiteral("人事工资管理"))->setEnabled(false);
}

void Tmanin::buildBackground()
{
    m_background = new Background(this);
    setCentralWidget(m_background);

    m_slogan = new QLabel(QStringLiteral("您的需求，就是我们发展的方向！"), m_background);
    QFont sloganFont = m_slogan->font();
    sloganFont.setPointSize(22);
    sloganFont.setBold(true);
    sloganFont.setItalic(true);
    m_slogan->setFont(sloganFont);
    m_slogan->adjustSize();
    m_sloganTimer = new QTimer(this);
    m_sloganTimer->setInterval(1000);
    connect(m_sloganTimer, &QTimer::timeout, this, [this] {
        auto* random = QRandomGenerator::global();
        // bounded(255) yields 0 to 254 for each channel. The slogan's colour changes once a second
        // while the timer runs.
        const QColor color(random->bounded(255), random->bounded(255), random->bounded(255));
        m_slogan->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    });

    // The address fills both %1 places, so the link's text is the address itself.
    m_webAddress = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(ui::makerWebPage()), m_background);
    m_webAddress->setAccessibleName(QStringLiteral("Tillora科技官网"));
    m_webAddress->setOpenExternalLinks(true);
    m_webAddress->adjustSize();

    m_reminders = new QTextBrowser(m_background);
    m_reminders->setAccessibleName(QStringLiteral("今日提醒:"));
    m_reminders->setFixedSize(kReminderWidth, 220);
    m_reminders->setFrameShape(QFrame::NoFrame);
    m_reminders->setStyleSheet(QStringLiteral("background: rgba(255,255,255,200)"));

    // The "#" target is never followed; linkActivated only triggers a refresh.
    m_updateReminders = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:#ff0000\">更新提醒</a>"), m_background);
    m_updateReminders->setAccessibleName(QStringLiteral("更新提醒"));
    m_updateReminders->adjustSize();
    connect(m_updateReminders, &QLabel::linkActivated, this, [this] { refreshReminders(); });
}

void Tmanin::placeFloatingLabels()
{
    // Positions are computed from the background's current size, so this runs on every resize and
    // once more after maximizing.
    const int width = m_background->width();
    const int height = m_background->height();
    m_slogan->move(10, height - 100);
    m_webAddress->move(width - 400, height - 100);
    // This works out to width - 270, putting the panel's right edge on the background's right
    // edge. A background 1000 pixels wide puts the panel at x 730.
    m_reminders->move(width - 250 - (kReminderWidth - 250), 0);
    // The link sits 10 pixels below the 220-pixel reminder panel, at y 230.
    m_updateReminders->move(width - 160, m_reminders->height() + 10);
}

void Tmanin::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeFloatingLabels();
}

void Tmanin::setOpener(const QString& path, std::function<void()> open)
{
    m_openers.insert(path, std::move(open));
}

void Tmanin::open(const QString& path)
{
    // No item does nothing without a word.
    if (const auto opener = m_openers.value(path))
        opener();
    else
        m_context.messages.information(this, QStringLiteral("“%1”暂不可用。").arg(path.section(QLatin1Char('|'), -1)));
}

QAction* Tmanin::action(const QString& path) const
{
    return m_actions.value(path);
}

QStringList Tmanin::actionPaths() const
{
    return m_paths;
}

QPushButton* Tmanin::panelButton(const QString& caption) const
{
    return m_buttons.value(caption);
}

void Tmanin::applyPermissions(const core::Permissions& flags)
{
    // Each gate's rule is evaluated against the flags, and its items and buttons are switched on
    // or off. An item named by two gates ends with the later gate's result.
    for (const Gate& gate : permissionGates()) {
        const bool enabled = gate.rule(flags);
        for (const QString& path : gate.menuItems)
            m_actions.value(path)->setEnabled(enabled);
        for (const QString& caption : gate.buttons)
            m_buttons.value(caption)->setEnabled(enabled);
    }
}

void Tmanin::showAfterLogin()
{
    const core::Session& session = m_context.session;
    // Permissions are applied before the window is shown, so no item is briefly usable.
    applyPermissions(session.permissions);
    setWindowTitle(ui::applicationTitle());
    m_accountSet->setText(QStringLiteral("当前帐套：") + session.AccountSet);
    m_user->setText(QStringLiteral("当前用户：") + session.CurrentDepartment + QStringLiteral("的") + session.CurrentUser);
    updateClock();
    m_clockTimer->start();
    m_sloganTimer->start();
    // The labels are placed explicitly after maximizing as well as in resizeEvent.
    showMaximized();
    placeFloatingLabels();
    // A backup is scheduled only when the configuration has a schedule. Stale work folders in the
    // backup folder are removed before the schedule object is created.
    if (const auto& schedule = m_context.config.backupSchedule) {
        const QString folder = m_context.config.backupFolder(m_context.config.folder());
        accountsets::removeStaleWorkFolders(folder);
        m_scheduledBackup = std::make_unique<ScheduledBackup>(*schedule, folder, session.AccountSet);
        m_backupTimer->start();
    }
    refreshReminders();
    loadBackgroundSetting();
    // loggedIn is emitted only after the reminders and background are loaded.
    Q_EMIT loggedIn();
    // The check runs once right away, so a due backup does not wait for the first minute's tick.
    checkScheduledBackup();
}

void Tmanin::checkScheduledBackup()
{
    // Not while one runs, nor under a question or a backup or restore made by hand; the next
    // minute's check makes it.
    if (!m_scheduledBackup || m_backupThread || QApplication::activeModalWidget())
        return;
    // begin decides from the current time: NotDue leaves quietly, Failed shows its message, and
    // any other status carries the path to write to.
    const ScheduledBackup::Run run = m_scheduledBackup->begin(core::Clock::now());
    if (run.status == ScheduledBackup::Run::Status::NotDue)
        return;
    if (run.status == ScheduledBackup::Run::Status::Failed) {
        showBackupLine(run.message);
        return;
    }
    // On a thread and a connection of its own: the program stays usable while the file is
    // written, and the reminder panel shows how far it is.
    showBackupLine(QStringLiteral("自动备份进行中……"));
    // Only plain values are copied out on the GUI thread. The thread opens a connection of its own
    // and never touches the session.
    const db::ServerLocation location = m_context.session.MainConnection.location();
    const QString accountSet = m_context.session.MainConnection.databaseName();
    // The queued calls test this QPointer, so a reply arriving after the window is gone is
    // dropped.
    const QPointer<Tmanin> self(this);
    m_backupThread = QThread::create([self, run, location, accountSet] {
        db::Outcome outcome;
        try {
            db::Connection own = db::Connection::open(location, accountSet);
            QElapsedTimer sinceShown;
            sinceShown.start();
            outcome = accountsets::backUp(own, run.path, [&](accountsets::Stage stage, qint64 done, qint64 total) {
                // Progress is shown at most once every 500 ms; callbacks inside that window,
                // including any in the first half second, are skipped.
                if (sinceShown.elapsed() < 500)
                    return;
                sinceShown.restart();
                const QString line = backupProgressLine(int(stage), done, total);
                // The call is queued onto the window's thread. Lines arriving after
                // finishScheduledBackup has cleared m_backupThread are dropped, so they cannot
                // overwrite the final line.
                QMetaObject::invokeMethod(self, [self, line] {
                    if (self && self->m_backupThread)
                        self->showBackupLine(line);
                }, Qt::QueuedConnection);
            });
        } catch (const db::Error& failure) {
            // A db::Error, including a failure to open the connection, becomes a refused outcome,
            // so a result is still posted back.
            outcome = db::Outcome::refused(failure.message());
        }
        // Posting the outcome is the thread's last step, so the wait in finishScheduledBackup
        // returns promptly.
        QMetaObject::invokeMethod(self, [self, run, outcome] {
            if (self)
                self->finishScheduledBackup(run, outcome);
        }, Qt::QueuedConnection);
    });
    m_backupThread->start();
}

QString Tmanin::backupProgressLine(int stage, qint64 done, qint64 total)
{
    // The stage arrives as an int. For Writing, a total of 200 with 50 done reads "50 / 200 行";
    // with a total of 0, done counts bytes, and 3,145,728 reads "已写入 3 MB" by integer division.
    switch (accountsets::Stage(stage)) {
    case accountsets::Stage::Checking:
        return QStringLiteral("自动备份进行中：正在检查备份文件……");
    case accountsets::Stage::Writing:
        return total > 0 ? QStringLiteral("自动备份进行中：%1 / %2 行").arg(done).arg(total)
                         : QStringLiteral("自动备份进行中：已写入 %1 MB").arg(done / (1024 * 1024));
    default:
        return QStringLiteral("自动备份进行中……");
    }
}

void Tmanin::finishScheduledBackup(const ScheduledBackup::Run& run, const db::Outcome& outcome)
{
    // The thread is joined before deletion, and the pointer is cleared so that
    // checkScheduledBackup may start another run.
    m_backupThread->wait();
    delete m_backupThread;
    m_backupThread = nullptr;
    // end turns the run and its outcome into the final status and message.
    const ScheduledBackup::Run ended = m_scheduledBackup->end(run, outcome);
    // A success clears the line; a failure stays until a later backup succeeds.
    showBackupLine(ended.status == ScheduledBackup::Run::Status::Failed ? ended.message : QString());
}

bool Tmanin::scheduledBackupRunning() const
{
    return m_backupThread != nullptr;
}

void Tmanin::showBackupLine(const QString& line)
{
    // An unchanged line skips re-rendering the panel, which matters because progress arrives every
    // half second.
    if (line == m_backupLine)
        return;
    m_backupLine = line;
    showReminders();
}

void Tmanin::refreshReminders()
{
    ui::runAction(m_context.messages, this, [this] {
        // m_due is replaced only when due() returns; the call runs inside ui::runAction with the
        // program's messages.
        m_due = core::Reminders(m_context.session.MainConnection).due();
        showReminders();
    });
}

void Tmanin::showReminders()
{
    // Skipped reminders and the backup line are both passed to panelHtml as problems.
    QStringList problems = m_due.skipped;
    if (!m_backupLine.isEmpty())
        problems << m_backupLine;
    m_reminders->setHtml(core::Reminders::panelHtml(m_due.lines, problems));
}

QString Tmanin::reminderText() const
{
    return m_reminders->toPlainText();
}

// Beside the programs when they may write there, as hjpz.ini; an installed program keeps it in
// the user's configuration folder, each user with a background of their own.
QString Tmanin::bjtpPath() const
{
    // writableFolder chooses between the program folder and the user's configuration folder for
    // this file name.
    const QString name = QStringLiteral("bjtp.ini");
    return QDir(core::HjpzConfig::writableFolder(m_context.programFolder, name)).filePath(name);
}

void Tmanin::loadBackgroundSetting()
{
    // A user who never chose one sees the one laid beside the programs, if any.
    QString path = bjtpPath();
    // The file beside the programs is read only when the user has no file of their own.
    if (!QFileInfo::exists(path))
        path = QDir(m_context.programFolder).filePath(QStringLiteral("bjtp.ini"));
    core::IniFile ini(path);
    ini.load();
    // The picture path is read from key 图片 in section 背景图片; an empty value keeps the default
    // picture.
    const QString picture = ini.value(QStringLiteral("背景图片"), QStringLiteral("图片"));
    // A missing or unreadable picture keeps the default, without a word.
    QImage image;
    if (!picture.isEmpty() && image.load(picture) && !image.isNull())
        m_background->setImage(image);
}

void Tmanin::changeBackground()
{
    const QString picture = m_pickPicture ? m_pickPicture() : QString();
    if (picture.isEmpty())
        return;
    QImage image;
    if (!image.load(picture) || image.isNull()) {
        m_context.messages.information(this, QStringLiteral("无法读取图片：") + picture);
        return;
    }
    m_background->setImage(image);
    const QString path = bjtpPath();
    // The folder is created first, because the user's configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    core::IniFile ini(path);
    ini.load();
    ini.remove(QStringLiteral("背景图片"), QStringLiteral("图片"));
    ini.setValue(QStringLiteral("背景图片"), QStringLiteral("图片"), picture);
    // The new picture is already showing when saving fails, so the next login falls back to the
    // last saved setting.
    if (!ini.save()) {
        m_context.messages.information(this, QStringLiteral("无法保存背景设置：") + ini.errorString());
        return;
    }
    m_context.messages.information(this, QStringLiteral("更换背景成功！"));
}

QImage Tmanin::backgroundImage() const
{
    return m_background->image();
}

void Tmanin::launch(const QString& name, const QString& missing)
{
    // A missing starter and a starter returning false both show the "missing" text.
    if (!m_context.startProgram || !m_context.startProgram(name))
        m_context.messages.information(this, missing);
}

void Tmanin::exitProgram()
{
    if (!m_context.messages.askOkCancel(this, QStringLiteral("你确定要退出本系统？"), QStringLiteral("退出？")))
        return;
    // The flag must be set before close() so that closeEvent accepts.
    m_exiting = true;
    close();
    // The login window is hidden but still the program's main window; the program ends here.
    QCoreApplication::quit();
}

void Tmanin::closeEvent(QCloseEvent* event)
{
    // Only "退出" ends the program; the title-bar close and Alt+F4 do nothing.
    if (m_exiting)
        event->accept();
    else
        event->ignore();
}

QString Tmanin::accountSetPane() const
{
    return m_accountSet->text();
}

QString Tmanin::userPane() const
{
    return m_user->text();
}

QString Tmanin::clockPane() const
{
    return m_clock->text();
}

void Tmanin::updateClock()
{
    const QDateTime now = core::Clock::now();
    // "2026年12月13日星期日 09:30:00" even where the default locale was left to the machine.
    const QLocale locale = db::chineseLocale(QLocale());
    // The date uses the locale's long format and the time a fixed 24-hour HH:mm:ss.
    m_clock->setText(QStringLiteral("当前时间：") + locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                     locale.toString(now.time(), QStringLiteral("HH:mm:ss")));
}

} // namespace cropdesk::shell
