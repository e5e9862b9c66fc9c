#include "db/query.h"
#include "db/textwidth.h"
#include "db/transaction.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "finance/screens/fundspie.h"
#include "finance/screens/tcwfxf.h"
#include "fundswindow.h"
#include "ui/backgroundread.h"
#include "ui/fields.h"
#include "ui/sqlpagemodel.h"

#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QtMath>
#include <QtTest>

using namespace cropdesk;
using testing::FundsWindow;

namespace {

const QString kHint = QStringLiteral("请在\"资金明细\"选择收或支情况，否则系统无法显示比例图！");

QStringList entriesOf(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

// "类型=金额" per slice, with the check that each slice's mark on the chart reads the type and
// its percentage (a few slices always have room for all their marks).
QString slicesOf(const finance::FundsPie* pie)
{
    QStringList parts;
    const auto slices = pie->series()->slices();
    for (int i = 0; i < slices.size(); ++i) {
        const QPieSlice* slice = slices.at(i);
        const QString type = slice->label().section(QLatin1Char(' '), 0, 0);
        const QString mark = type + QLatin1Char(' ') + QLocale().toString(slice->percentage() * 100, 'f', 1) +
                             QLatin1Char('%');
        const QGraphicsSimpleTextItem* drawn = pie->marks().value(i);
        if (slice->label() != mark || !drawn || drawn->text() != mark)
            return QStringLiteral("bad mark: ") + slice->label();
        parts << type + QLatin1Char('=') + finance::formatAmount(slice->value());
    }
    return parts.join(QLatin1Char(','));
}

// What a screen reader hears as the control's name.
QString heard(QWidget* widget, QAccessible::Text text = QAccessible::Name)
{
    return QAccessible::queryAccessibleInterface(widget)->text(text);
}

} // namespace

class TestTcwf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }
    int ledgerRows() { return db::scalar(c(), "SELECT count(*) FROM zj").toInt(); }

    void post(const QString& type, double amount, const QDate& date, const QString& note = {})
    {
        finance::FundsLedger(c()).post(type, amount, date, note);
    }

    static void pick(QComboBox* list, const QString& value)
    {
        list->setFocus(Qt::MouseFocusReason);
        const int index = list->findText(value);
        QVERIFY2(index >= 0, qPrintable(value));
        list->setCurrentIndex(index);
    }

    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->clear();
        // Key clicks for what a keyboard types; Chinese arrives through the input method.
        for (const QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClick(field, char(ch.unicode()));
            else
                field->insert(QString(ch));
        }
    }

    static QLabel* figures(FundsWindow& w) { return w.window.findChild<QLabel*>("figures"); }
    static QLabel* balance(FundsWindow& w) { return w.window.findChild<QLabel*>("balance"); }
    static QColor balanceColour(FundsWindow& w) { return balance(w)->palette().color(QPalette::WindowText); }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup() { db::execute(c(), "DELETE FROM zj"); }

    void layoutAndEmptyLedger()
    {
        FundsWindow w(*m_set);
        QVERIFY(w.open());
        QCOMPARE(w.window.windowTitle(), QString("资金分析"));
        QVERIFY(w.control<QGroupBox>("资金明细"));
        QVERIFY(w.control<QGroupBox>("财务分析"));
        for (const char* button : {"查看明细", "入账", "出账", "删除记录", "明细报表", "汇总报表", "退  出"})
            QVERIFY(w.control<QAbstractButton>(button));

        auto* range = w.control<ui::PickList>("查看范围");
        auto* kind = w.control<ui::PickList>("查看类型");
        QCOMPARE(range->objectName(), QString("ComboBox3"));
        QCOMPARE(kind->objectName(), QString("ComboBox4"));
        QCOMPARE(entriesOf(range), QStringList({"全部", "时间段"}));
        QCOMPARE(range->text(), QString("全部"));
        QCOMPARE(entriesOf(kind), QStringList({"全部", "收入", "支出"}));
        QCOMPARE(kind->text(), QString("全部"));
        QCOMPARE(w.control<QDateEdit>("从")->date(), QDate(2026, 6, 8));
        QCOMPARE(w.control<QDateEdit>("到")->date(), QDate(2026, 6, 15));

        auto* source = w.control<ui::PickList>("来源");
        QCOMPARE(entriesOf(source),
                 QStringList({"原始资金", "上级拨款", "产品销售额", "副产品销售", "其它"}));
        QCOMPARE(source->text(), QString("原始资金"));
        auto* use = w.control<ui::PickList>("用途");
        QCOMPARE(use->text(), QString("购买生产资料"));
        for (const char* entry : {"购买其它生产资料", "购买工具", "购买机械", "购买车辆", "购买建筑材料",
                                  "购买办公设备", "购买劳保用品", "购买耗材", "交纳医疗保险",
                                  "交纳住房公积金", "交纳养老保险金", "交纳失业保险金", "交纳税款",
                                  "基础建设", "支付差费", "支付交通费", "支付通讯费", "支付公关费用", "其它"})
            QVERIFY2(use->findText(entry) >= 0, entry);
        // The pick-only lists take no typing.
        QTest::keyClicks(source, "qi");
        QCOMPARE(source->text(), QString("原始资金"));

        auto* amount = w.control<ui::NumberField>("收入金额");
        type(amount, "1a2.5x-");
        QCOMPARE(amount->text(), QString("12.5"));
        QVERIFY(w.control<ui::NumberField>("支出金额"));
        QVERIFY(w.control<QLineEdit>("收入备注"));
        QVERIFY(w.control<QLineEdit>("支出备注"));

        const QAbstractItemModel* grid = w.grid()->model();
        QStringList titles;
        for (int column = 0; column < grid->columnCount(); ++column)
            titles << grid->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"资金来源/用途", "金额", "时间", "备注"}));
        QCOMPARE(w.grid()->toolTip(), QString("点击标题排序！"));

        QCOMPARE(figures(w)->text(), QString("收入：   支出："));
        QLabel* shownBalance = balance(w);
        QCOMPARE(shownBalance->text(), QString("目前超支0元"));
        QCOMPARE(balanceColour(w), QColor(Qt::red));
        QVERIFY(shownBalance->font().bold());
        QCOMPARE(shownBalance->font().pixelSize(), 16);
        // A screen reader hears the values, and which table and chart it is in.
        QCOMPARE(heard(figures(w)), QString("合计(元)：收入：   支出："));
        QCOMPARE(heard(shownBalance), QString("目前超支0元"));
        QCOMPARE(heard(w.grid()), QString("资金明细"));

        auto* pie = w.window.findChild<finance::FundsPie*>();
        QCOMPARE(pie->title(), kHint);
        QCOMPARE(heard(pie->view()), kHint);
        QCOMPARE(pie->chart()->titleBrush().color(), QColor(Qt::blue));
        QVERIFY(pie->legend()->isVisible());
        QCOMPARE(pie->legend()->count(), 0);
        QCOMPARE(pie->series()->count(), 0);
    }

    void expenditureEqualToTheBalance()
    {
        FundsWindow w(*m_set);
        QVERIFY(w.open());
        type(w.control<QLineEdit>("收入金额"), "60.5");
        pick(w.control<ui::PickList>("来源"), "上级拨款");
        type(w.control<QLineEdit>("收入备注"), "六月拨款");
        w.click("入账");
        QCOMPARE(w.messages.shown().size(), 0);
        QCOMPARE(w.control<QLineEdit>("收入金额")->text(), QString());
        QCOMPARE(w.control<QLineEdit>("收入备注")->text(), QString());
        QCOMPARE(balance(w)->text(), QString("目前结余60.5元"));
        QCOMPARE(heard(balance(w)), QString("目前结余60.5元"));
        QCOMPARE(balanceColour(w), QColor(Qt::black));

        type(w.control<QLineEdit>("收入金额"), "7");
        type(w.control<QLineEdit>("收入备注"), "still typed");
        type(w.control<QLineEdit>("支出金额"), "60.5");
        pick(w.control<ui::PickList>("用途"), "购买工具");
        type(w.control<QLineEdit>("支出备注"), "锄头");
        w.click("出账");
        QCOMPARE(w.messages.shown().size(), 0);
        // "出账" clears all four amount and note fields.
        for (const char* field : {"收入金额", "收入备注", "支出金额", "支出备注"})
            QCOMPARE(w.control<QLineEdit>(field)->text(), QString());
        QCOMPARE(balance(w)->text(), QString("目前超支0元"));
        QCOMPARE(balanceColour(w), QColor(Qt::red));
        QCOMPARE(figures(w)->text(), QString("收入：60.5   支出：60.5"));
        QCOMPARE(heard(figures(w)), QString("合计(元)：收入：60.5   支出：60.5"));
        QCOMPARE(heard(balance(w)), QString("目前超支0元"));
        QCOMPARE(w.gridRows(),
                 QStringList({"购买工具 -60.5 2026/6/15 锄头", "上级拨款 60.5 2026/6/15 六月拨款"}));

        db::Query stored(c(), "SELECT 类型, 金额, 时间, 备注 FROM zj ORDER BY \"ID\"");
        stored.exec();
        QVERIFY(stored.next());
        QCOMPARE(stored.value(1).toDouble(), 60.5);
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), QString("购买工具"));
        QCOMPARE(stored.value(1).toDouble(), -60.5);
        QCOMPARE(db::readDate(stored.value(2)), QDate(2026, 6, 15));
        QCOMPARE(stored.value(3).toString(), QString("锄头"));
        QVERIFY(!stored.next());
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("expenditure");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("clearType");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("message");

        const QString incomplete = "请填写全部信息！";
        const QString note101(101, QChar(u'注'));
        for (const bool out : {false, true}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", out ? "出账" : "入账", name) << out;
            };
            row("lone point") << "." << false << ""
                              << "“金额”中的“.”不是有效的数字，请重新输入！";
            row("two points") << "1..2" << false << ""
                              << "“金额”中的“1..2”不是有效的数字，请重新输入！";
            row("note too long") << "5" << false << note101 << db::textTooLongMessage("备注", 100, 101);
            row("amount at the limit") << "1000000000000" << false << ""
                                       << "“金额”中的“1000000000000”超出范围，只能输入小于1000000000000的数字，请重新输入！";
            row("amount too long, note too long") << "000000000000000000005" << false << note101
                                                  << "“金额”最多只能输入20位数字，现在输入了21位，请重新输入！";
            row("no amount") << "" << false << "x" << incomplete;
            row("type cleared") << "5" << true << "x" << incomplete;
        }
        QTest::newRow("出账: over the balance") << true << "100.01" << false << ""
                                                << "超出结余资金，无法出账！";
    }
    void refusals()
    {
        QFETCH(bool, expenditure);
        QFETCH(QString, amount);
        QFETCH(bool, clearType);
        QFETCH(QString, note);
        QFETCH(QString, message);

        post("原始资金", 100, QDate(2026, 6, 1));
        FundsWindow w(*m_set);
        QVERIFY(w.open());
        const QString side = expenditure ? "支出" : "收入";
        type(w.control<QLineEdit>(side + "金额"), amount);
        auto* typeList = w.control<ui::PickList>(expenditure ? "用途" : "来源");
        if (clearType) {
            typeList->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(typeList, Qt::Key_Backspace);
            QCOMPARE(typeList->text(), QString());
        }
        auto* noteField = w.control<QLineEdit>(side + "备注");
        noteField->setText(note);
        w.click(expenditure ? "出账" : "入账");

        QCOMPARE(w.messages.texts(), QStringList({message}));
        QCOMPARE(w.messages.shown().first().kind, ui::testing::RecordingMessages::Kind::Information);
        QCOMPARE(ledgerRows(), 1);
        // Nothing cleared and nothing cut: the user corrects the entry.
        QCOMPARE(w.control<QLineEdit>(side + "金额")->text(), amount);
        QCOMPARE(noteField->text(), note);
        QCOMPARE(balance(w)->text(), QString("目前结余100元"));
    }

    void redRowsAreAmountsNegativeAsWholeNumbers()
    {
        post("原始资金", 1000, QDate(2026, 6, 1));
        post("购买耗材", -0.3, QDate(2026, 6, 2));
        post("购买工具", -0.6, QDate(2026, 6, 3));
        post("购买机械", -200, QDate(2026, 6, 4));
        FundsWindow w(*m_set);
        QVERIFY(w.open());
        const QAbstractItemModel* grid = w.grid()->model();
        QHash<QString, bool> red;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QVariant colour = grid->index(row, 1).data(Qt::ForegroundRole);
            red.insert(grid->index(row, 0).data().toString(),
                       colour.isValid() && colour.value<QColor>() == QColor(Qt::red));
        }
        QCOMPARE(red, (QHash<QString, bool>{
                          {"原始资金", false}, {"购买耗材", false}, {"购买工具", true}, {"购买机械", true}}));
        QCOMPARE(w.gridRows().at(2), QString("购买耗材 -0.3 2026/6/2"));
    }

    void detailThroughTheWindow_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("figuresText");
        QTest::addColumn<QString>("rangeLine");
        QTest::addColumn<QString>("chartTitle");
        QTest::addColumn<QString>("slices");

        const QStringList all{"上级拨款 70 2026/6/15",  "交纳税款 -50.25 2026/6/12",
                              "购买工具 -20 2026/6/11", "产品销售额 300.5 2026/6/10",
                              "购买工具 -200 2026/6/8", "其它 -30 2026/6/7",
                              "原始资金 1000 2026/6/1"};
        QTest::newRow("全部 / 全部")
            << "全部"
            << "全部" << all << "收入：1370.5   支出：300.25"
            << "时间范围：所有明细   收支类型：全部   共计：收入 1370.5元人民币  支出 300.25元人民币" << kHint
            << "";
        QTest::newRow("全部 / 收入") << "全部"
                                     << "收入"
                                     << QStringList{"上级拨款 70 2026/6/15", "产品销售额 300.5 2026/6/10",
                                                    "原始资金 1000 2026/6/1"}
                                     << "1370.5"
                                     << "时间范围：所有明细   收支类型：收入   共计： 1370.5元人民币"
                                     << "收入分析"
                                     << "上级拨款=70,产品销售额=300.5,原始资金=1000";
        QTest::newRow("全部 / 支出") << "全部"
                                     << "支出"
                                     << QStringList{"交纳税款 -50.25 2026/6/12", "购买工具 -20 2026/6/11",
                                                    "购买工具 -200 2026/6/8", "其它 -30 2026/6/7"}
                                     << "300.25"
                                     << "时间范围：所有明细   收支类型：支出   共计： 300.25元人民币"
                                     << "支出分析"
                                     << "交纳税款=50.25,其它=30,购买工具=220";
        QTest::newRow("时间段 / 全部, end date included")
            << "时间段"
            << "全部"
            << QStringList{"交纳税款 -50.25 2026/6/12", "购买工具 -20 2026/6/11",
                           "产品销售额 300.5 2026/6/10", "购买工具 -200 2026/6/8"}
            << "收入：300.5   支出：270.25"
            << "时间范围：2026/6/8至2026/6/12   收支类型：全部   共计：收入 300.5元人民币  支出 "
               "270.25元人民币"
            << kHint << "";
        QTest::newRow("时间段 / 收入")
            << "时间段"
            << "收入" << QStringList{"产品销售额 300.5 2026/6/10"} << "300.5"
            << "时间范围：2026/6/8至2026/6/12   收支类型：收入   共计： 300.5元人民币"
            << "收入分析"
            << "产品销售额=300.5";
        QTest::newRow("时间段 / 支出")
            << "时间段"
            << "支出"
            << QStringList{"交纳税款 -50.25 2026/6/12", "购买工具 -20 2026/6/11", "购买工具 -200 2026/6/8"}
            << "270.25"
            << "时间范围：2026/6/8至2026/6/12   收支类型：支出   共计： 270.25元人民币"
            << "支出分析"
            << "交纳税款=50.25,购买工具=220";
    }
    void detailThroughTheWindow()
    {
        QFETCH(QString, range);
        QFETCH(QString, kind);
        QFETCH(QStringList, rows);
        QFETCH(QString, figuresText);
        QFETCH(QString, rangeLine);
        QFETCH(QString, chartTitle);
        QFETCH(QString, slices);

        {
            db::Transaction tx(c());
            post("原始资金", 1000, QDate(2026, 6, 1));
            post("其它", -30, QDate(2026, 6, 7));
            post("购买工具", -200, QDate(2026, 6, 8));
            post("产品销售额", 300.5, QDate(2026, 6, 10));
            post("购买工具", -20, QDate(2026, 6, 11));
            post("交纳税款", -50.25, QDate(2026, 6, 12));
            post("上级拨款", 70, QDate(2026, 6, 15));
            tx.commit();
        }
        FundsWindow w(*m_set);
        QVERIFY(w.open());
        // No "查看明细" click: the lists and the dates run it.
        pick(w.control<ui::PickList>("查看范围"), range);
        pick(w.control<ui::PickList>("查看类型"), kind);
        w.control<QDateEdit>("从")->setDate(QDate(2026, 6, 9));
        w.control<QDateEdit>("到")->setDate(QDate(2026, 6, 12));
        w.control<QDateEdit>("从")->setDate(QDate(2026, 6, 8));

        QCOMPARE(w.gridRows(), rows);
        QCOMPARE(figures(w)->text(), figuresText);
        QCOMPARE(heard(figures(w)), "合计(元)：" + figuresText);
        QCOMPARE(w.window.detailReport().label(finance::FundsReport::kRangeLine), rangeLine);
        auto* pie = w.window.findChild<finance::FundsPie*>();
        QCOMPARE(pie->title(), chartTitle);
        QCOMPARE(heard(pie->view()), chartTitle);
        QCOMPARE(slicesOf(pie), slices);
        // The balance is the whole ledger's whatever is listed.
        QCOMPARE(balance(w)->text(), QString("目前结余1070.25元"));
        QCOMPARE(w.messages.shown().size(), 0);

        // A refresh lists everything again over the last seven days and empties the chart.
        w.window.hide();
        QVERIFY(w.open());
        QCOMPARE(w.gridRows().size(), ledgerRows());
        QCOMPARE(w.control<QDateEdit>("到")->date(), QDate(2026, 6, 15));
        QCOMPARE(w.control<QDateEdit>("从")->date(), QDate(2026, 6, 8));
        QCOMPARE(pie->title(), kHint);
        QCOMPARE(heard(pie->view()), kHint);
        QCOMPARE(pie->series()->count(), 0);
        QCOMPARE(pie->legend()->count(), 0);
    }

    void pieKeepsItsRadiusAndItsMarksApart()
    {
        // One large expenditure and more small ones than two columns of marks can hold.
        QStringList small = {"购买其它生产资料", "购买工具", "购买机械", "购买车辆", "购买建筑材料",
                             "购买办公设备", "购买劳保用品", "购买耗材", "交纳医疗保险", "交纳住房公积金",
                             "交纳养老保险金", "交纳失业保险金", "交纳税款", "基础建设", "支付差费",
                             "支付交通费", "支付通讯费", "支付公关费用", "其它", "临工计件工资",
                             "临工计时工资", "土地租金", "购买农药", "购买种子"};
        for (int i = 1; i <= 24; ++i)
            small << "零星支出" + QString::number(i);
        {
            db::Transaction tx(c());
            post("职工工资", -6000, QDate(2026, 6, 1));
            for (int i = 0; i < small.size(); ++i)
                post(small.at(i), -(10 + i), QDate(2026, 6, 2));
            tx.commit();
        }
        FundsWindow w(*m_set);
        QVERIFY(w.open());
        pick(w.control<ui::PickList>("查看类型"), "支出");
        auto* pie = w.window.findChild<finance::FundsPie*>();
        QCOMPARE(pie->series()->count(), small.size() + 1);
        QTest::qWait(50);
        const QImage shot = w.window.grab().toImage();
        // CROPDESK_SCREENSHOT names a file to keep the picture in.
        if (const QString file = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !file.isEmpty())
            shot.save(file);

        QPieSlice* large = nullptr;
        QStringList labels;
        const auto slices = pie->series()->slices();
        for (QPieSlice* slice : slices) {
            labels << slice->label();
            if (slice->label().startsWith("职工工资 "))
                large = slice;
        }
        QVERIFY(large);

        // The radius is 150 pixels: walk out through the large slice, away from its edges and from
        // the centre where all the slices' borders meet, while the picture shows its colour.
        QChart* chart = pie->chart();
        const QPointF centre = pie->view()->viewport()->mapTo(
            &w.window, pie->view()->mapFromScene(chart->mapToScene(chart->plotArea().center())));
        const qreal angle = qDegreesToRadians(large->startAngle() + large->angleSpan() / 4);
        const auto colourAt = [&](int step) {
            return shot.pixel((centre + QPointF(std::sin(angle), -std::cos(angle)) * step).toPoint());
        };
        QCOMPARE(colourAt(20), large->color().rgb());
        int radius = 20;
        while (radius < 400 && colourAt(radius + 1) == large->color().rgb())
            ++radius;
        QVERIFY2(qAbs(radius - finance::FundsPie::kRadius) <= 2, qPrintable(QString::number(radius)));

        // The marks drawn: whole, inside the chart, none over another or over the pie.
        const QRectF inChart = chart->mapRectToScene(chart->rect());
        const QPointF pieCentre = chart->mapToScene(chart->plotArea().center());
        QList<QRectF> drawn;
        const auto marks = pie->marks();
        for (int i = 0; i < marks.size(); ++i) {
            const QGraphicsSimpleTextItem* mark = marks.at(i);
            if (!mark)
                continue;
            QCOMPARE(mark->text(), labels.at(i));
            QCOMPARE(pie->sliceOf(mark), slices.at(i));
            const QRectF rect = mark->sceneBoundingRect();
            QVERIFY2(inChart.contains(rect), qPrintable(mark->text()));
            for (const QRectF& other : std::as_const(drawn))
                QVERIFY2(!other.intersects(rect), qPrintable(mark->text()));
            const QPointF nearest(qBound(rect.left(), pieCentre.x(), rect.right()),
                                  qBound(rect.top(), pieCentre.y(), rect.bottom()));
            QVERIFY2(QLineF(pieCentre, nearest).length() > finance::FundsPie::kRadius, qPrintable(mark->text()));
            drawn << rect;
        }
        QVERIFY(marks.value(slices.indexOf(large)));
        // Two full columns: the rest stay in the legend.
        QVERIFY2(drawn.size() > 20 && drawn.size() < slices.size(), qPrintable(QString::number(drawn.size())));

        // The legend lists every slice with its whole mark; a screen reader hears them all.
        QListWidget* legend = pie->legend();
        QStringList entries;
        for (int i = 0; i < legend->count(); ++i) {
            QListWidgetItem* entry = legend->item(i);
            entries << entry->text();
            QVERIFY2(legend->visualItemRect(entry).width() >=
                         legend->fontMetrics().horizontalAdvance(entry->text()) + legend->iconSize().width(),
                     qPrintable(entry->text()));
        }
        QCOMPARE(entries, labels);
        QCOMPARE(heard(pie->view()), QString("支出分析"));
        QCOMPARE(heard(pie->view(), QAccessible::Description), labels.join("，"));
    }

    void deleteTakesTheChosenRowAfterTheQuestion()
    {
        post("原始资金", 9000, QDate(2026, 6, 1));
        post("职工工资", -3000, QDate(2026, 6, 5), "06月工资");
        post("职工工资", -3000, QDate(2026, 6, 5), "06月工资");
        FundsWindow w(*m_set);
        QVERIFY(w.open());

        w.click("删除记录");
        QCOMPARE(w.messages.texts(), QStringList({"请选择要删除的条目！"}));
        QCOMPARE(ledgerRows(), 3);

        auto* model = qobject_cast<ui::SqlPageModel*>(w.grid()->sourceModel());
        QVERIFY(model);
        const QVariant older = model->rowKey(1);
        w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0));
        w.messages.clear();
        w.messages.answer(false);
        w.click("删除记录");
        QCOMPARE(w.messages.shown().size(), 1);
        QCOMPARE(w.messages.shown().first().kind, ui::testing::RecordingMessages::Kind::OkCancel);
        QCOMPARE(w.messages.lastTitle(), QString("你确定？"));
        QCOMPARE(w.messages.lastText(), QString("确定删除吗？"));
        QCOMPARE(ledgerRows(), 3);

        w.messages.answer(true);
        w.click("删除记录");
        QCOMPARE(ledgerRows(), 2);
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM zj WHERE rowid = ?", {older}).toInt(), 0);
        QCOMPARE(w.gridRows(), QStringList({"职工工资 -3000 2026/6/5 06月工资", "原始资金 9000 2026/6/1"}));
        QCOMPARE(figures(w)->text(), QString("收入：9000   支出：3000"));
        QCOMPARE(balance(w)->text(), QString("目前结余6000元"));

        // A row without a type counts as no row.
        post("", 5, QDate(2026, 6, 6));
        w.window.hide();
        QVERIFY(w.open());
        w.grid()->setCurrentIndex(w.grid()->model()->index(0, 0));
        w.messages.clear();
        w.click("删除记录");
        QCOMPARE(w.messages.texts(), QStringList({"请选择要删除的条目！"}));
        QCOMPARE(ledgerRows(), 3);
    }

    void otherScreensBookThroughTheWindow()
    {
        FundsWindow w(*m_set);
        // Hidden, as when the land register pays rent.
        QVERIFY(!w.window.bookExpenditure("1200", "土地租金", "本场A01号土地租入租金"));
        QCOMPARE(w.messages.texts(), QStringList({"超出结余资金，无法出账！"}));
        QCOMPARE(ledgerRows(), 0);
        QVERIFY(w.window.bookIncome("1500", "土地租金", "本场B02号土地租出租金"));
        QCOMPARE(ledgerRows(), 1);

        QVERIFY(w.open());
        QVERIFY(w.window.bookExpenditure("380.5", "临工计件工资", "六月计件"));
        QVERIFY(ui::BackgroundRead::settle());
        QCOMPARE(w.messages.texts(), QStringList({"超出结余资金，无法出账！"}));
        QCOMPARE(w.gridRows(), QStringList({"临工计件工资 -380.5 2026/6/15 六月计件",
                                            "土地租金 1500 2026/6/15 本场B02号土地租出租金"}));
        QCOMPARE(balance(w)->text(), QString("目前结余1119.5元"));
        QVERIFY(!w.window.bookExpenditure("1.", "临工计时工资", QString(101, QChar(u'注'))));
        QCOMPARE(w.messages.lastText(), db::textTooLongMessage("备注", 100, 101));
        QCOMPARE(ledgerRows(), 2);
    }

    void theTotalsFollowThePageAndNeverGoStale()
    {
        post("产品销售额", 500, QDate(2026, 6, 1));
        post("购买工具", -200, QDate(2026, 6, 14));
        FundsWindow w(*m_set);
        {
            // The ledger totals are still being read while the user works.
            const auto held = ui::BackgroundRead::holdWorker();
            w.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w.window));
            QCOMPARE(w.gridRows().size(), 2);
            QCOMPARE(figures(w)->text(), QString("正在统计…"));
            QCOMPARE(heard(figures(w)), QString("合计(元)：正在统计…"));
            QCOMPARE(balance(w)->text(), QString("正在统计…"));
            pick(w.control<ui::PickList>("查看类型"), "支出");
            QCOMPARE(figures(w)->text(), QString("200"));
        }
        QVERIFY(ui::BackgroundRead::settle());
        // The whole-ledger figures came too late for the view the user chose; the balance holds.
        QCOMPARE(figures(w)->text(), QString("200"));
        QCOMPARE(heard(figures(w)), QString("合计(元)：200"));
        QCOMPARE(balance(w)->text(), QString("目前结余300元"));
        QCOMPARE(w.gridRows(), QStringList({"购买工具 -200 2026/6/14"}));
    }

    void aMillionRowLedgerOpensAtOnce()
    {
        {
            db::Transaction tx(c());
            db::execute(c(),
                        "INSERT INTO zj (类型, 金额, 时间) "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                        "SELECT CASE WHEN i % 4 = 0 THEN '购买工具' ELSE '产品销售额' END, "
                        "CASE WHEN i % 4 = 0 THEN -i ELSE i END, ? FROM n",
                        {db::dateValue(QDate(2026, 6, 15))});
            tx.commit();
        }
        // Sums of 1..1000000: multiples of 4 are expenditures.
        const qint64 out = 4 * (250000LL * 250001 / 2);
        const qint64 in = 1000000LL * 1000001 / 2 - out;

        FundsWindow w(*m_set);
        QVERIFY(w.open());
        auto* model = qobject_cast<ui::SqlPageModel*>(w.grid()->sourceModel());
        QCOMPARE(model->rowsRead(), ui::SqlPageModel::kPageSize);
        QCOMPARE(w.gridRows().first(), QString("购买工具 -1000000 2026/6/15"));
        QCOMPARE(figures(w)->text(),
                 "收入：" + QString::number(in) + "   支出：" + QString::number(out));
        QCOMPARE(balance(w)->text(), "目前结余" + QString::number(in - out) + "元");

        pick(w.control<ui::PickList>("查看类型"), "支出");
        QCOMPARE(model->rowsRead(), ui::SqlPageModel::kPageSize);
        QCOMPARE(figures(w)->text(), QString::number(out));
        QCOMPARE(slicesOf(w.window.findChild<finance::FundsPie*>()), "购买工具=" + QString::number(out));
    }
};

QTEST_MAIN(TestTcwf)
#include "tst_tcwf.moc"
