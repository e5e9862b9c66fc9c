/*
 * Checks the HTML manual against the program's menu and windows. A fixed table pairs each menu
 * path, whose segments are joined by '|', with the id of the manual section that describes it.
 * section() cuts a section out of the manual's text by its h2 id, and checkSection requires that
 * section to have a paragraph and a readable picture of at least 100×50 pixels. The other tests
 * build the main window and every registered window with a throwaway session, then compare the
 * table with the real menu paths, require a section for each window, and require every “”-quoted
 * phrase in a window's section to be one of that window's captions. initTestCase must load
 * m_manual first, because every test reads it.
 */
#include "core/session.h"
#include "shell/tmanin.h"
#include "shell/windowregistry.h"
#include "testbackend.h"
#include "ui/testing/recordingmessages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

using namespace cropdesk;

namespace {

// A section of the manual: the text from its heading to the next one.
QString section(const QString& manual, const QString& id)
{
    // The opening tag is matched literally. An id of "Twnlf" therefore matches only `<h2
    // id="Twnlf">`, and fails if any other attribute comes before the closing bracket.
    const QString heading = QString("<h2 id=\"%1\">").arg(id);
    const qsizetype start = manual.indexOf(heading);
    if (start < 0)
        return {};
    // The search resumes past the heading so that the section's own h2 is not taken as its end.
    // When no later h2 exists, mid gets -1 and the section runs to the end of the file.
    const qsizetype end = manual.indexOf("<h2 ", start + heading.size());
    return manual.mid(start, end < 0 ? -1 : end - start);
}

// The section of each menu item: its window's, or one of its own.
const QList<std::pair<const char*, const char*>>& menuSections()
{
    // This is a function-local static, built once on first use and shared by the data function and
    // theTableCoversTheMenu.
    static const QList<std::pair<const char*, const char*>> items = {
        {"人事类基础信息|部门及权限设置", "Tbmqxf"},
        {"人事类基础信息|职工类型设置", "Trylxf"},
        {"人事类基础信息|人事工资管理", "Trsdaf"},
        {"人事类基础信息|临工管理|临工信息", "Tlgxxf"},
        {"人事类基础信息|临工管理|临工工资", "Tlggzf"},
        {"人事类基础信息|供应商管理", "Tgysf"},
        {"人事类基础信息|客户管理|客户类型/单位管理", "Tdwkhlxgl"},
        {"人事类基础信息|客户管理|客户管理", "Tkhglf"},
        {"人事类基础信息|修改当前登陆用户密码", "Txgmm"},
        {"生产类基础信息|工作种类", "Tgzzlf"},
        {"生产类基础信息|土地信息", "Ttdxxf"},
        {"生产类基础信息|土地分配", "Ttdfpf"},
        {"生产类基础信息|日常维护提醒设置", "Trctxf"},
        {"生产类基础信息|土地综合信息查看", "Tzhxxf"},
        {"生产类基础信息|更新提醒", "reminders"},
        {"进销存管理|生产资料采购申请", "Tcgsqf"},
        {"进销存管理|生产资料入库", "Trkf"},
        {"进销存管理|生产资料出库", "Tspckf"},
        {"进销存管理|产品入库（采收/出圃）", "Tcprkf"},
        {"进销存管理|产品出库（销售）", "Tcpkcf"},
        {"生产劳动|个人备忘录", "Tmmxxf"},
        {"生产劳动|产品种植", "Tcpzzf"},
        {"生产劳动|工作情况记录", "Tgzrzf"},
        {"生产劳动|规格和产量变化记录", "Tcpdcf"},
        {"成本管理|成本预算设置", "Tcbysf"},
        {"成本管理|种植成本管理", "Tcbglf"},
        {"固定资产管理", "Tgdzc_m"},
        {"资金管理", "Tcwf"},
        {"常用工具|万年历", "Twnlf"},
        {"常用工具|计算器", "calculator"},
        {"常用工具|天气预报", "weather"},
        {"网络通讯|文字聊天", "Tltf"},
        {"网络通讯|网络电话", "phone"},
        {"网络通讯|发布通知", "Ttzf"},
        {"网络通讯|查看通知", "Tcktzf"},
        {"信息汇总", "Txxhzf"},
        {"数据管理|备份当前帐套数据", "backup"},
        {"数据管理|恢复当前帐套数据", "restore"},
        {"数据管理|导入帐套基本数据", "Tsjdrf"},
        {"数据管理|帐套管理", "Tztglf"},
        {"系统|关于", "AboutBox"},
        {"系统|背景设置", "background"},
        {"系统|软件说明书", "Trjsmsf"},
        {"系统|Tillora科技官网", "website"},
        {"退出", "exit"},
    };
    return items;
}

QString readManual()
{
    // The folder comes from the CROPDESK_MANUAL_DIR macro, which the build must define. A missing
    // or unreadable file yields an empty string, and initTestCase rejects that.
    QFile file(QDir(CROPDESK_MANUAL_DIR).filePath("index.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// The manual has a section with a picture for every item of the menu and every window.
class TestManual : public QObject
{
    Q_OBJECT

    QString m_manual;

    void checkSection(const QString& id)
    {
        const QString text = section(m_manual, id);
        QVERIFY2(!text.isEmpty(), qPrintable("no section " + id));
        // What it is for, then its picture.
        QVERIFY2(text.contains("<p>"), qPrintable(id));
        // Only the first `<img>` with a .png path under images/ counts. A picture in any other
        // format or folder fails with "no picture", and the captured path is resolved against the
        // manual folder.
        const QRegularExpressionMatch picture = QRegularExpression("<img src=\"(images/[^\"]+\\.png)\"").match(text);
        QVERIFY2(picture.hasMatch(), qPrintable("no picture in " + id));
        const QImage image(QDir(CROPDESK_MANUAL_DIR).filePath(picture.captured(1)));
        QVERIFY2(!image.isNull(), qPrintable(picture.captured(1)));
        // The picture must load and be at least 100 pixels wide and 50 high, which rejects empty
        // or placeholder images.
        QVERIFY(image.width() >= 100 && image.height() >= 50);
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_manual = readManual();
        QVERIFY(!m_manual.isEmpty());
    }

    void menuItemsHaveSections_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("section");
        // Each row is named by its menu path, so a failing row names the menu item.
        for (const auto& [path, id] : menuSections())
            QTest::newRow(path) << QString(path) << QString(id);
    }
    void menuItemsHaveSections()
    {
        QFETCH(QString, path);
        QFETCH(QString, section);
        checkSection(section);
        // The section names the item's place in the menu.
        QVERIFY2(::section(m_manual, section).contains(path.section('|', -1)), qPrintable(path));
    }

    // Every item of the menu is in the table above.
    void theTableCoversTheMenu()
    {
        core::Session session;
        ui::testing::RecordingMessages messages;
        // The context gets an empty program folder and default-built remaining members. Nothing is
        // logged in; the test only needs the menu to be built.
        ui::AppContext context{session, messages, QString(), {}, {}};
        shell::Tmanin main(context);
        QStringList tabled;
        for (const auto& [path, id] : menuSections())
            tabled << QString::fromUtf8(path);
        // actionPaths holds only the items that trigger something, not menu or submenu titles.
        // Both lists are sorted, so order is ignored, but a missing, extra or duplicated path
        // fails.
        QStringList items = main.actionPaths();
        tabled.sort();
        items.sort();
        QCOMPARE(tabled, items);
    }

    void windowsHaveSections()
    {
        core::Session session;
        ui::testing::RecordingMessages messages;
        ui::AppContext context{session, messages, QString(), {}, {}};
        shell::WindowRegistry windows(context);
        // createAll must run before creationOrder, or there are no windows to walk.
        windows.createAll();
        for (const QString& window : windows.creationOrder())
            checkSection(window);
    }

    // What a window's section quotes in “” is a caption of that window: a button, a field's
    // label, a choice or a title the window shows.
    void quotedCaptionsAreOnTheirWindow()
    {
        core::Session session;
        ui::testing::RecordingMessages messages;
        ui::AppContext context{session, messages, QString(), {}, {}};
        shell::WindowRegistry windows(context);
        windows.createAll();
        QStringList missing;
        for (const QString& name : windows.creationOrder()) {
            QWidget* window = windows.window(name);
            // The window title counts as a caption. Every child's accessible name is added too,
            // even when it is empty.
            QStringList captions{window->windowTitle()};
            for (QWidget* control : window->findChildren<QWidget*>()) {
                captions << control->accessibleName();
                if (auto* label = qobject_cast<QLabel*>(control))
                    captions << label->text();
                if (auto* button = qobject_cast<QAbstractButton*>(control))
                    captions << button->text();
                if (auto* box = qobject_cast<QComboBox*>(control)) {
                    for (int i = 0; i < box->count(); ++i)
                        captions << box->itemText(i);
                }
                if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
                    for (int i = 0; i < tabs->count(); ++i)
                        captions << tabs->tabText(i);
                }
            }
            // For the main window, every path is split into its segments so that menu and submenu
            // titles count as captions as well as item names.
            if (auto* main = qobject_cast<shell::Tmanin*>(window))
                captions << main->actionPaths().join('|').split('|');
            const QString text = section(m_manual, name);
            // Only phrases in the curly quotes “” are checked; straight quotes in the manual are
            // ignored.
            const QRegularExpression quoted("“([^”]+)”");
            for (auto it = quoted.globalMatch(text); it.hasNext();) {
                const QString caption = it.next().captured(1);
                const bool found = std::any_of(captions.cbegin(), captions.cend(), [&](const QString& shown) {
                    // Tags are stripped from the shown text, spaces are removed on both sides, and
                    // any substring match is enough. For example, a label "<b>保存 记录</b>" matches
                    // the quote “保存记录”.
                    return QString(shown).remove(QRegularExpression("<[^>]*>")).remove(QLatin1Char(' ')).contains(
                        QString(caption).remove(QLatin1Char(' ')));
                });
                if (!found)
                    missing << name + ": " + caption;
            }
        }
        // Every miss in every window is collected before failing, so one run reports them all.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    }

    // The daily round of work links each step to its window's section.
    void dailyWorkIsDescribed()
    {
        const QString daily = section(m_manual, "daily");
        // Each step must be the whole text of a link, ending right before `</a>`; a mention in
        // plain prose does not count. If the "daily" section is missing, the text is empty and the
        // first step fails.
        for (const char* step : {"收料", "种植", "记录工作", "采收", "销售", "结算工资", "备份"})
            QVERIFY2(daily.contains(QString(">%1</a>").arg(QString::fromUtf8(step))), step);
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
