/*
 * Tests MaterialsStock against a scratch database. Each receive writes a line row to sprk, creates
 * or adds to an item total in spzrk, and usually writes a funds booking to zj. The tests check
 * receipt numbering, rounding to the cent, refusals and input errors, rollback after a failed
 * statement, line removal, queries and summaries, the stock report, and two connections receiving
 * at once. One ScratchAccountSet is shared by all tests. cleanup empties the four tables and
 * re-pins the clock after every test function and data row, so each starts with no rows and
 * numbering from 1.
 */
#include "core/clock.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/values.h"
#include "selectionrows.h"
#include "stock/documentnumbers.h"
#include "stock/materialsstock.h"
#include "testbackend.h"

#include <QSet>
#include <QtTest>
#include <barrier>
#include <thread>

using namespace cropdesk;
using stock::InboundLine;
using stock::InboundQuery;
using stock::MaterialsStock;
using stock::ReceiveResult;
using stock::RemoveResult;

// Registering both enums as metatypes lets them be used as QTest data columns with addColumn and
// QFETCH.
Q_DECLARE_METATYPE(ReceiveResult::Status)
Q_DECLARE_METATYPE(RemoveResult::Total)

namespace {

// Builds a complete inbound line that receive accepts, with quantity and price as text, as a user
// types them. kNewReceipt asks receive to allocate a fresh number. Tests change single fields of
// it. The defaults 10 × 80 give an amount of 800.
InboundLine line(const QString& quantity = "10", const QString& price = "80")
{
    InboundLine l;
    l.receiptNumber = MaterialsStock::kNewReceipt;
    l.supplier = "滇中种苗公司";
    l.type = "肥料";
    l.name = "尿素";
    l.spec = "50kg";
    l.unit = "袋";
    l.priceText = price;
    l.quantityText = quantity;
    l.receivedOn = QDate(2026, 6, 10);
    l.expiresOn = QDate(2027, 6, 10);
    l.handledBy = "王五";
    l.note = "春肥";
    return l;
}

// Snapshot of the stock state: row counts of sprk, spzrk and zj, plus the quantity and amount
// summed over spzrk. Counts{} therefore means every table is empty, and the defaulted == lets one
// QCOMPARE check the whole state.
struct Counts
{
    int lines = 0;
    int totals = 0;
    int bookings = 0;
    double totalQuantity = 0;
    double totalAmount = 0;
    bool operator==(const Counts&) const = default;
};

// QCOMPARE on Counts uses this overload to print both sides on failure; QTest frees the qstrdup
// buffer itself.
char* toString(const Counts& c)
{
    return qstrdup(QString("lines %1, totals %2, bookings %3, total %4 / %5")
                       .arg(c.lines)
                       .arg(c.totals)
                       .arg(c.bookings)
                       .arg(c.totalQuantity)
                       .arg(c.totalAmount)
                       .toUtf8()
                       .constData());
}

} // namespace

class TestMaterialsStock : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Valid only between initTestCase and cleanupTestCase, while m_set holds the scratch accounts.
    db::Connection& c() { return m_set->connection(); }
    int count(const char* table)
    {
        // The table name is joined into the SQL text, so only the fixed literals used below are
        // passed.
        return db::scalar(c(), QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
    }
    Counts counts()
    {
        Counts result{count("sprk"), count("spzrk"), count("zj"), 0, 0};
        // COALESCE turns the NULL sums of an empty spzrk into 0, so an empty state compares equal
        // to Counts{}.
        db::Query q(c(), "SELECT COALESCE(sum(商品数量), 0), COALESCE(sum(商品金额), 0) FROM spzrk");
        q.exec();
        if (q.next()) {
            result.totalQuantity = q.value(0).toDouble();
            result.totalAmount = q.value(1).toDouble();
        }
        return result;
    }
    QList<QVariantMap> totalRows()
    {
        // A fresh MaterialsStock per call; kAllTypes gives the totals of every type in the order
        // totals() returns them.
        return testing::selectionRows(c(), MaterialsStock(c()).totals(MaterialsStock::kAllTypes));
    }
    // An empty InboundQuery applies neither a type nor a date filter. The tests index these rows
    // in receive order, e.g. at(0) is the first line received.
    QList<QVariantMap> lineRows() { return testing::selectionRows(c(), MaterialsStock(c()).lines({})); }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment(); // today is 2026-06-15
        // Created after pinning so every receipt number uses the pinned date part 20260615.
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup()
    {
        // Re-pinned because tenthReceiptKeepsTheFirstDatePart moves the fixed clock forward.
        testing::pinEnvironment();
        // Emptying cropdesk_numbers as well restarts receipt numbering, so each test expects
        // SPRK202606151 for its first new receipt.
        for (const char* table : {"sprk", "spzrk", "zj", "cropdesk_numbers"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }

    void typesOfThePickList()
    {
        // The first entry is the one the refusal row "type 全部" treats as no type chosen.
        QCOMPARE(MaterialsStock::types(),
                 QStringList({"全部", "种子", "苗木", "工具", "农药", "肥料", "机械", "车辆", "基础建设",
                              "建筑材料", "喷灌材料", "劳保用品", "办公设备", "耗材", "其它"}));
    }

    void receiveWritesLineTotalAndBooking()
    {
        // Spaces around name and note must be trimmed before storing: " 尿素 " is stored as "尿素".
        InboundLine typed = line("10", "80.5");
        typed.name = " 尿素 ";
        typed.note = " 春肥 ";
        const ReceiveResult result = MaterialsStock(c()).receive(typed);
        QCOMPARE(result.status, ReceiveResult::Status::Received);
        QCOMPARE(result.message, QString("完成入库，并已列账！"));
        // The number uses the pinned day, 2026-06-15, not the received date of 10 June, followed
        // by sequence 1.
        QCOMPARE(result.receiptNumber, QString("SPRK202606151"));
        QVERIFY(result.booked);

        const auto lines = lineRows();
        QCOMPARE(lines.size(), 1);
        const QVariantMap& l = lines.first();
        QCOMPARE(l.value("入库单号").toString(), QString("SPRK202606151"));
        QCOMPARE(l.value("供应商名称").toString(), QString("滇中种苗公司"));
        QCOMPARE(l.value("商品类型").toString(), QString("肥料"));
        QCOMPARE(l.value("商品名称").toString(), QString("尿素"));
        QCOMPARE(l.value("商品规格").toString(), QString("50kg"));
        QCOMPARE(l.value("商品单位").toString(), QString("袋"));
        QCOMPARE(l.value("商品单价").toDouble(), 80.5);
        QCOMPARE(l.value("商品数量").toDouble(), 10.0);
        // The amount is derived from price times quantity: 80.5 × 10 = 805.
        QCOMPARE(l.value("金额").toDouble(), 805.0);
        QCOMPARE(db::readDate(l.value("入库时间")), QDate(2026, 6, 10));
        QCOMPARE(db::readDate(l.value("保质期至")), QDate(2027, 6, 10));
        QCOMPARE(l.value("经办人").toString(), QString("王五"));
        QCOMPARE(l.value("备注").toString(), QString("春肥"));

        const auto totals = totalRows();
        QCOMPARE(totals.size(), 1);
        QCOMPARE(totals.first().value("商品类型").toString(), QString("肥料"));
        QCOMPARE(totals.first().value("商品名称").toString(), QString("尿素"));
        QCOMPARE(totals.first().value("商品规格").toString(), QString("50kg"));
        QCOMPARE(totals.first().value("商品单位").toString(), QString("袋"));
        QCOMPARE(totals.first().value("商品数量").toDouble(), 10.0);
        QCOMPARE(totals.first().value("商品金额").toDouble(), 805.0);

        db::Query booking(c(), "SELECT 类型, 金额, 时间, 备注 FROM zj");
        booking.exec();
        QVERIFY(booking.next());
        // The booking type is built from a fixed prefix and the item type.
        QCOMPARE(booking.value(0).toString(), QString("购买肥料"));
        // The purchase is booked as money going out, so the amount is negative: -805.
        QCOMPARE(booking.value(1).toDouble(), -805.0);
        // The booking is dated by the received date, not by today.
        QCOMPARE(db::readDate(booking.value(2)), QDate(2026, 6, 10));
        // The note joins the quoted name, the quantity text and the unit.
        QCOMPARE(booking.value(3).toString(), QString("购买\"尿素\"10袋"));
        QVERIFY(!booking.next());
    }

    void priceDecidesTheBooking_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<double>("lineAmount");
        // Only the exact text "0" skips the booking. "0.0" and "00" are equal in value but still
        // book a zero row, so the choice rests on the typed text.
        QTest::newRow("exactly 0: no funds row") << "0" << false << 0.0;
        QTest::newRow("0.0 books a zero row") << "0.0" << true << 0.0;
        QTest::newRow("00 books a zero row") << "00" << true << 0.0;
        QTest::newRow("decimal price") << "2.5" << true << 25.0;
        // A leading point is accepted: ".5" is 0.5, and 10 × 0.5 = 5.
        QTest::newRow("leading point") << ".5" << true << 5.0;
    }
    void priceDecidesTheBooking()
    {
        QFETCH(QString, price);
        QFETCH(bool, booked);
        QFETCH(double, lineAmount);
        const ReceiveResult result = MaterialsStock(c()).receive(line("10", price));
        QCOMPARE(result.message, MaterialsStock::kReceived);
        QCOMPARE(result.booked, booked);
        // One line and one total either way; a booking row exists only when booked.
        QCOMPARE(counts(), (Counts{1, 1, booked ? 1 : 0, 10.0, lineAmount}));
        QCOMPARE(lineRows().first().value("金额").toDouble(), lineAmount);
        if (booked) {
            const double amount = db::scalar(c(), "SELECT 金额 FROM zj").toDouble();
            QCOMPARE(amount, -lineAmount);
            // Fails only for -0.0. A negative amount has its sign bit set but is not zero, so it
            // passes; a zero booking must be +0.
            QVERIFY(!std::signbit(amount) || amount != 0); // a zero booking is not stored as -0
        }
    }

    void amountIsStoredToTheCent_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount"); // as stored and shown
        // In doubles 3 × 0.1 is 0.30000000000000004; stored rounded to the cent it must be exactly
        // 0.3.
        QTest::newRow("3 × 0.1") << "3" << "0.1" << "0.3";
        // 1.5 × 2.333 = 3.4995, which rounds to 3.5 at two decimals.
        QTest::newRow("1.5 × 2.333") << "1.5" << "2.333" << "3.5";
        QTest::newRow("0.1 × 0.2") << "0.1" << "0.2" << "0.02";
        // 0.001 rounds to 0 cents, yet a booking is still written because the price text is not
        // "0".
        QTest::newRow("a thousandth of a yuan") << "1" << "0.001" << "0";
        // 999999.99² = 999999980000.0001, which rounds to 999999980000 and stays below the 1e12
        // amount limit.
        QTest::newRow("largest quantity × price") << "999999.99" << "999999.99" << "999999980000";
    }
    void amountIsStoredToTheCent()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        MaterialsStock stock(c());
        QVERIFY(stock.receive(line(quantity, price)).received());
        // QLocale::c() parses with '.' as the decimal point whatever the system locale is.
        const double expected = QLocale::c().toDouble(amount);
        // Exactly, not within QCOMPARE's fuzz.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM sprk WHERE 金额 = ?", {expected}).toInt(), 1);
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM spzrk WHERE 商品金额 = ?", {expected}).toInt(), 1);
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM zj WHERE 金额 = ?", {-expected}).toInt(), 1);
        // The note carries the quantity text as typed, e.g. "1.5", not a reformatted number.
        QCOMPARE(db::scalar(c(), "SELECT 备注 FROM zj").toString(), "购买\"尿素\"" + quantity + "袋");
        // The typed quantity and price are kept as typed.
        QCOMPARE(db::scalar(c(), "SELECT 商品数量 FROM sprk").toDouble(), QLocale::c().toDouble(quantity));
        QCOMPARE(db::scalar(c(), "SELECT 商品单价 FROM sprk").toDouble(), QLocale::c().toDouble(price));
    }

    void totalsStayToTheCent()
    {
        MaterialsStock stock(c());
        // Summed as raw doubles, 0.1 + 0.2 would give 0.30000000000000004, so an exact 0.3 shows
        // totals are kept to the cent.
        QVERIFY(stock.receive(line("1", "0.1")).received());
        QVERIFY(stock.receive(line("1", "0.2")).received());
        const auto totalIs = [this](double amount) {
            return db::scalar(c(), "SELECT count(*) FROM spzrk WHERE 商品金额 = ?", {amount}).toInt() == 1;
        };
        QVERIFY(totalIs(0.3));
        QVERIFY(stock.receive(line("1", "0.4")).received());
        QVERIFY(totalIs(0.7));
        // Index 1 is the 0.2 line; taking it off 0.7 must give exactly 0.5.
        QVERIFY(stock.removeLine(lineRows().at(1).value("rowkey").toLongLong()).removed());
        QVERIFY(totalIs(0.5));
        // The balance of the purchases is the cents summed.
        QCOMPARE(db::scalar(c(), "SELECT " + db::sumOfCents(db::centsOf("金额")) + " FROM zj").toLongLong(), -70);
    }

    void linesOfOneItemShareATotal()
    {
        MaterialsStock stock(c());
        // The first two receives differ only in supplier and price, and share one total: quantity
        // 10 + 5 = 15, amount 800 + 450 = 1250.
        QVERIFY(stock.receive(line("10", "80")).received());
        InboundLine other = line("5", "90");
        other.supplier = "红河农资";
        QVERIFY(stock.receive(other).received());
        InboundLine otherSpec = line("3", "40");
        otherSpec.spec = "25kg";
        // A different spec, or a different type below, starts a total of its own.
        QVERIFY(stock.receive(otherSpec).received());
        InboundLine otherType = line("2", "1");
        otherType.type = "农药";
        QVERIFY(stock.receive(otherType).received());

        const auto totals = totalRows();
        QCOMPARE(totals.size(), 3);
        // Totals come in the order they were created.
        QCOMPARE(totals.at(0).value("商品规格").toString(), QString("50kg"));
        QCOMPARE(totals.at(0).value("商品数量").toDouble(), 15.0);
        QCOMPARE(totals.at(0).value("商品金额").toDouble(), 1250.0);
        QCOMPARE(totals.at(1).value("商品规格").toString(), QString("25kg"));
        QCOMPARE(totals.at(1).value("商品数量").toDouble(), 3.0);
        QCOMPARE(totals.at(2).value("商品类型").toString(), QString("农药"));
        QCOMPARE(testing::selectionRows(c(), stock.totals("农药")).size(), 1);
        QCOMPARE(testing::selectionRows(c(), stock.totals("肥料")).size(), 2);
        QCOMPARE(count("sprk"), 4);
        // Every receive books once, whatever total it joins.
        QCOMPARE(count("zj"), 4);
    }

    void pickingAnExistingNumberAddsToThatReceipt()
    {
        MaterialsStock stock(c());
        QCOMPARE(stock.receive(line()).receiptNumber, QString("SPRK202606151"));
        QCOMPARE(stock.receive(line()).receiptNumber, QString("SPRK202606152"));
        InboundLine more = line("4", "12");
        // A picked existing number adds the line under that receipt instead of allocating a new
        // one.
        more.receiptNumber = "SPRK202606151";
        more.name = "磷肥";
        const ReceiveResult result = stock.receive(more);
        QCOMPARE(result.receiptNumber, QString("SPRK202606151"));
        QCOMPARE(count("sprk"), 3);

        // receipt() lists that receipt's lines in receive order.
        QCOMPARE(testing::selectionColumn(c(), stock.receipt("SPRK202606151"), "商品名称"),
                 QStringList({"尿素", "磷肥"}));
        QCOMPARE(testing::selectionColumn(c(), stock.receipt("SPRK202606152"), "商品名称"),
                 QStringList({"尿素"}));
        // Each number appears once, however many lines it holds.
        QCOMPARE(stock.receiptNumbers(), QStringList({"SPRK202606151", "SPRK202606152"}));
        // The next new receipt continues after the highest, not after the picked one.
        QCOMPARE(stock.receive(line()).receiptNumber, QString("SPRK202606153"));
    }

    void tenthReceiptKeepsTheFirstDatePart()
    {
        MaterialsStock stock(c());
        QStringList numbers;
        for (int day = 0; day < 10; ++day) {
            // The fixed clock moves forward one day per receive. The date part still stays that of
            // the first receipt while the sequence keeps growing.
            core::Clock::setFixed(QDateTime(QDate(2026, 6, 15).addDays(day), QTime(10, 0)));
            numbers << stock.receive(line("1", "1")).receiptNumber;
        }
        QCOMPARE(numbers.first(), QString("SPRK202606151"));
        QCOMPARE(numbers.at(8), QString("SPRK202606159"));
        // The tenth receipt is one character longer, since the sequence is appended without
        // padding.
        QCOMPARE(numbers.last(), QString("SPRK2026061510"));
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 10);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<ReceiveResult::Status>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("refresh");
        using S = ReceiveResult::Status;
        // Refusals are returned as a status and message, not thrown. A supplier of only spaces
        // counts as missing.
        QTest::newRow("no supplier") << "supplier"
                                     << "" << S::MissingSupplier << "请选择供应商名称！" << false;
        QTest::newRow("blank supplier") << "supplier"
                                        << "  " << S::MissingSupplier << "请选择供应商名称！" << false;
        // Choosing 全部 counts as no type chosen.
        QTest::newRow("type 全部") << "type"
                                   << "全部" << S::MissingType << "请选择生产资料类型！" << false;
        QTest::newRow("no type") << "type"
                                 << "" << S::MissingType << "请选择生产资料类型！" << false;
        // Only the missing name or quantity rows ask the caller to refresh its query.
        QTest::newRow("no name") << "name"
                                 << "" << S::MissingNameOrQuantity << "请输入商品名称或数量！" << true;
        QTest::newRow("no quantity") << "quantity"
                                     << "" << S::MissingNameOrQuantity << "请输入商品名称或数量！" << true;
        // An empty price is refused; the message asks the user to type 0 when there is no price.
        QTest::newRow("no price") << "price"
                                  << "" << S::MissingPrice << "请输入商品单价，无单价请输入“0”！" << false;
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(ReceiveResult::Status, status);
        QFETCH(QString, message);
        QFETCH(bool, refresh);
        InboundLine typed = line();
        if (field == "supplier")
            typed.supplier = value;
        else if (field == "type")
            typed.type = value;
        else if (field == "name")
            typed.name = value;
        else if (field == "quantity")
            typed.quantityText = value;
        else
            typed.priceText = value;
        const ReceiveResult result = MaterialsStock(c()).receive(typed);
        QCOMPARE(result.status, status);
        QCOMPARE(result.message, message);
        QCOMPARE(result.refreshQuery(), refresh);
        // A refused line gets no receipt number, and no table gains a row.
        QVERIFY(result.receiptNumber.isEmpty());
        QCOMPARE(counts(), Counts{});
    }

    void inputThatCannotBeStoredWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Unlike a refusal, input that cannot be stored makes receive throw db::InputError
        // carrying the message.
        QTest::newRow("quantity: lone point") << "quantity"
                                              << "."
                                              << "“商品数量”中的“.”不是有效的数字，请重新输入！";
        QTest::newRow("quantity: two points") << "quantity"
                                              << "1..2"
                                              << "“商品数量”中的“1..2”不是有效的数字，请重新输入！";
        QTest::newRow("price: lone point") << "price"
                                           << "."
                                           << "“商品单价”中的“.”不是有效的数字，请重新输入！";
        QTest::newRow("price: two points") << "price"
                                           << "1.2.3"
                                           << "“商品单价”中的“1.2.3”不是有效的数字，请重新输入！";
        // Lengths are counted in characters, so 41 CJK characters exceed the name limit of 40.
        QTest::newRow("name of 41 characters")
            << "name" << QString(41, QChar(u'肥'))
            << "“商品名称”最多只能输入40个字符，现在输入了41个字符，请修改后再保存！";
        QTest::newRow("supplier of 41 characters")
            << "supplier" << QString(41, QChar(u'农'))
            << "“供应商名称”最多只能输入40个字符，现在输入了41个字符，请修改后再保存！";
        QTest::newRow("unit of 9 characters")
            << "unit"
            << "千克千克千克千克千"
            << "“商品单位”最多只能输入8个字符，现在输入了9个字符，请修改后再保存！";
        QTest::newRow("note of 101 characters")
            << "note" << QString(101, QChar(u'注'))
            << "“备注”最多只能输入100个字符，现在输入了101个字符，请修改后再保存！";
        // "SPRK" plus an 8-digit date plus up to 3 sequence digits fits the 15-character limit; 16
        // characters do not.
        QTest::newRow("picked number of 16 characters")
            << "number"
            << "SPRK202606151234"
            << "“入库单号”最多只能输入15个字符，现在输入了16个字符，请修改后再保存！";
        // The quantity also goes into the funds note; it is refused as a number, never as a note.
        QTest::newRow("quantity too long for a number")
            << "quantity" << QString(98, QChar(u'1'))
            << "“商品数量”最多只能输入20位数字，现在输入了98位，请重新输入！";
        // Quantity and price must both be below 1e12, so 1e12 itself is out of range.
        QTest::newRow("quantity at the limit")
            << "quantity"
            << "1000000000000"
            << "“商品数量”中的“1000000000000”超出范围，只能输入小于1000000000000的数字，请重新输入！";
        QTest::newRow("price at the limit")
            << "price"
            << "1000000000000.5"
            << "“商品单价”中的“1000000000000.5”超出范围，只能输入小于1000000000000的数字，请重新输入！";
        // The product is checked on its own even when each factor is in range: 1000000 × 1000000 =
        // 1e12 is refused.
        QTest::newRow("quantity × price at the limit")
            << "quantity×price"
            << "1000000"
            << "“金额”算得1000000000000，超出范围，必须小于1000000000000，请修改后再保存！";
        QTest::newRow("quantity × price far beyond")
            << "quantity×price"
            << "999999999999"
            << "“金额”算得999999999998000000000000，超出范围，必须小于1000000000000，请修改后再保存！";
        // A NUL character and lone UTF-16 surrogates, as in the rows below, are refused as
        // unstorable.
        QTest::newRow("NUL in the name") << "name" << QString("尿") + QChar(0) + QString("素")
                                         << "“商品名称”中含有无法保存的字符，请修改后再保存！";
        QTest::newRow("lone surrogate in the note") << "note" << QString("春肥") + QChar(0xD83C)
                                                    << "“备注”中含有无法保存的字符，请修改后再保存！";
        QTest::newRow("lone surrogate in the supplier") << "supplier" << QChar(0xDF3F) + QString("农资")
                                                        << "“供应商名称”中含有无法保存的字符，请修改后再保存！";
        // An invalid QDate for the received date is refused as well.
        QTest::newRow("no inbound date") << "date"
                                         << ""
                                         << "“入库日期”不是有效的日期，请修改后再保存！";
    }
    void inputThatCannotBeStoredWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        MaterialsStock stock(c());
        // A line already stored first shows that the failed receive also leaves existing line,
        // total and booking rows unchanged.
        QVERIFY(stock.receive(line()).received());
        const Counts before = counts();

        InboundLine typed = line();
        if (field == "quantity")
            typed.quantityText = value;
        else if (field == "quantity×price")
            typed.quantityText = typed.priceText = value;
        else if (field == "price")
            typed.priceText = value;
        else if (field == "name")
            typed.name = value;
        else if (field == "supplier")
            typed.supplier = value;
        else if (field == "unit")
            typed.unit = value;
        else if (field == "note")
            typed.note = value;
        else if (field == "number")
            typed.receiptNumber = value;
        else
            typed.receivedOn = QDate();
        // receive must throw here; returning at all fails the test.
        try {
            stock.receive(typed);
            QFAIL("the input was stored");
        } catch (const db::InputError& error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(counts(), before);
    }

    void receiptAfterTheThousandthStartsANewDatePart()
    {
        MaterialsStock stock(c());
        InboundLine last = line();
        last.receiptNumber = "SPRK20260615999";
        // Picking "SPRK20260615999" uses the highest sequence that fits in 15 characters.
        QCOMPARE(stock.receive(last).receiptNumber, QString("SPRK20260615999"));
        // After sequence 999 the next new receipt takes date part 20260616 with sequence 1,
        // although the pinned clock still says 15 June.
        QCOMPARE(stock.receive(line()).receiptNumber, QString("SPRK202606161"));
        // Lines can still be added to existing receipts.
        QVERIFY(stock.receive(last).received());
        QCOMPARE(count("sprk"), 3);
    }

    void faultHalfwayLeavesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("newReceipt");
        QTest::newRow("line insert fails after the booking") << "sprk" << false;
        QTest::newRow("total update fails after booking and line") << "spzrk" << true;
        QTest::newRow("total update fails, picked number") << "spzrk" << false;
    }
    void faultHalfwayLeavesNothing()
    {
        QFETCH(QString, table);
        QFETCH(bool, newReceipt);
        MaterialsStock stock(c());
        QVERIFY(stock.receive(line()).received());
        const Counts before = counts();

        InboundLine next = line("5", "3");
        if (!newReceipt)
            next.receiptNumber = "SPRK202606151";
        // Renaming the table makes receive's statements on it fail with db::DbError. Whichever
        // statement fails, the counts must match those before, so earlier writes of the same
        // receive are undone.
        db::execute(c(), "ALTER TABLE " + table + " RENAME TO away");
        bool failed = false;
        try {
            stock.receive(next);
        } catch (const db::DbError&) {
            failed = true;
        }
        // Renamed back before the checks so counts() and the retry can reach the table again.
        db::execute(c(), "ALTER TABLE away RENAME TO " + table);
        QVERIFY(failed);
        QCOMPARE(counts(), before);
        // The connection is usable and the same line goes through now.
        QVERIFY(stock.receive(next).received());
        // Two lines under one total and two bookings: quantity 10 + 5 = 15, amount 800 + 5 × 3 =
        // 815.
        QCOMPARE(counts(), (Counts{2, 1, 2, 15.0, 815.0}));
    }

    void removeLine_data()
    {
        QTest::addColumn<QStringList>("quantities"); // received one by one, price 2 each
        QTest::addColumn<int>("removed");            // index of the line removed
        QTest::addColumn<QVariant>("lotNow");        // the lot's quantity changed since, or null
        QTest::addColumn<RemoveResult::Total>("total");
        QTest::addColumn<QVariant>("quantityLeft"); // the total afterwards, null when deleted
        QTest::addColumn<double>("amountLeft");
        using T = RemoveResult::Total;
        // Removing the 10 line leaves a total of 5 at price 2, amount 10.
        QTest::newRow("total reduced")
            << QStringList{"10", "5"} << 0 << QVariant() << T::Reduced << QVariant(5.0) << 10.0;
        QTest::newRow("total reaching zero is deleted")
            << QStringList{"10"} << 0 << QVariant() << T::Deleted << QVariant() << 0.0;
        // Totals 0.6. The lot is set to 0.30000000000000004 and its amount to double that; taking
        // it off leaves exactly 0.3 and 0.6, not float noise.
        QTest::newRow("float noise does not keep a total of nothing")
            << QStringList{"0.1", "0.2", "0.3"} << 2 << QVariant(0.30000000000000004) << T::Reduced
            << QVariant(0.3) << 0.6;
        // The lot's current quantity is taken off, not the received one: 15 - 4 = 11 and 30 - 8 =
        // 22.
        QTest::newRow("the lot's current quantity is taken off")
            << QStringList{"10", "5"} << 0 << QVariant(4.0) << T::Reduced << QVariant(11.0) << 22.0;
        // The lot now says 12 but the total holds only 10. The total is left as it was and the
        // result reports KeptBecauseSmaller.
        QTest::newRow("a total smaller than the line is left")
            << QStringList{"10"} << 0 << QVariant(12.0) << T::KeptBecauseSmaller << QVariant(10.0) << 20.0;
    }
    void removeLine()
    {
        QFETCH(QStringList, quantities);
        QFETCH(int, removed);
        QFETCH(QVariant, lotNow);
        QFETCH(RemoveResult::Total, total);
        QFETCH(QVariant, quantityLeft);
        QFETCH(double, amountLeft);
        MaterialsStock stock(c());
        for (const QString& quantity : quantities)
            QVERIFY(stock.receive(line(quantity, "2")).received());
        // The rowkey column is the sprk rowid, which the UPDATE below and removeLine both use.
        const qint64 key = lineRows().at(removed).value("rowkey").toLongLong();
        if (lotNow.isValid()) {
            // Issued from or returned to since: the lot holds another quantity now.
            db::execute(c(), "UPDATE sprk SET 商品数量 = ?, 金额 = ? WHERE rowid = ?",
                        {lotNow, lotNow.toDouble() * 2, key});
        }

        const RemoveResult result = stock.removeLine(key);
        QVERIFY(result.removed());
        QCOMPARE(result.total, total);
        QCOMPARE(count("sprk"), quantities.size() - 1);
        QCOMPARE(count("zj"), quantities.size()); // the bookings stay
        const auto totals = totalRows();
        if (quantityLeft.isNull()) {
            QCOMPARE(totals.size(), 0);
        } else {
            QCOMPARE(totals.size(), 1);
            QCOMPARE(totals.first().value("商品数量").toDouble(), quantityLeft.toDouble());
            QCOMPARE(totals.first().value("商品金额").toDouble(), amountLeft);
        }
    }

    void removeLineAfterTheTotalIsGoneOrTwice()
    {
        MaterialsStock stock(c());
        QVERIFY(stock.receive(line()).received());
        QVERIFY(stock.receive(line()).received());
        const qint64 first = lineRows().at(0).value("rowkey").toLongLong();
        // Deleting every total makes the removal find no total to reduce; the line is still
        // removed and NoTotal is reported.
        db::execute(c(), "DELETE FROM spzrk");
        const RemoveResult result = stock.removeLine(first);
        QVERIFY(result.removed());
        QCOMPARE(result.total, RemoveResult::Total::NoTotal);
        QCOMPARE(count("sprk"), 1);

        // A second removal of the same key finds no row and is reported as NoRecord with its
        // message, changing nothing.
        const RemoveResult again = stock.removeLine(first);
        QCOMPARE(again.status, RemoveResult::Status::NoRecord);
        QCOMPARE(again.message, QString("已经没有记录了！"));
        QCOMPARE(count("sprk"), 1);
        QCOMPARE(MaterialsStock::kRemoveQuestionTitle, QString("确定删除入库明细吗？"));
        QCOMPARE(MaterialsStock::kRemoveQuestionText, QString("别忘记删除对应的财务入账哦！"));
    }

    // "删除" acts on the line as the grid showed it: one another workstation changed or removed
    // since is refused, and neither the line nor the total changes.
    void aLineChangedSincePickedIsRefused_data()
    {
        // An empty refusal means removal is expected to succeed.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("as shown") << "" << "";
        // Changing quantity and amount through another connection makes the picked row differ from
        // the stored one.
        QTest::newRow("issued from elsewhere") << "UPDATE sprk SET 商品数量 = 商品数量 - 1, 金额 = 金额 - 2 WHERE rowid = ?"
                                               << db::rowChangedText();
        QTest::newRow("removed elsewhere") << "DELETE FROM sprk WHERE rowid = ?" << MaterialsStock::kNoRecord;
    }
    void aLineChangedSincePickedIsRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        MaterialsStock stock(c());
        QVERIFY(stock.receive(line("10", "2")).received());
        QVERIFY(stock.receive(line("5", "2")).received());
        const qint64 key = lineRows().at(0).value("rowkey").toLongLong();
        // A snapshot of the line as lines() showed it, which removeLine compares against the
        // stored row.
        const db::PickedRow picked = testing::shownRow(c(), stock.lines({}), key);
        if (!meanwhile.isEmpty()) {
            // A second connection to the same accounts stands in for another workstation.
            db::Connection elsewhere = m_set->openAnother();
            db::execute(elsewhere, meanwhile, {key});
        }
        // The text of both tables, taken before removal, is compared afterwards to show that a
        // refusal changes nothing.
        const QString before = testing::tableText(c(), "sprk") + testing::tableText(c(), "spzrk");
        const RemoveResult result = stock.removeLine(picked);
        QCOMPARE(result.message, refusal);
        QCOMPARE(result.removed(), refusal.isEmpty());
        if (refusal.isEmpty())
            QCOMPARE(counts(), (Counts{1, 1, 2, 5, 10}));
        else
            QCOMPARE(testing::tableText(c(), "sprk") + testing::tableText(c(), "spzrk"), before);
    }

    void queryAndStatistics_data()
    {
        QTest::addColumn<bool>("byType");
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("status");
        const QDate june1(2026, 6, 1);
        const QDate june15(2026, 6, 15);
        // With byType false the type is ignored. The sum is 100 + 50.5 + 30 + 7 + 0.25 = 187.75.
        QTest::newRow("neither") << false << false << "肥料" << june1 << june15
                                 << QStringList{"尿素", "敌敌畏", "复合肥", "玉米种", "锄头"}
                                 << "共5条库存记录    合计价值：187.75元";
        QTest::newRow("type only") << true << false << "肥料" << june1 << june15
                                   << QStringList{"尿素", "复合肥"} << "共2条库存记录    合计价值：130元";
        QTest::newRow("type only, 全部") << true << false << "全部" << june1 << june15
                                         << QStringList{"尿素", "敌敌畏", "复合肥", "玉米种", "锄头"}
                                         << "共5条库存记录    合计价值：187.75元";
        // The lot stamped 16:45 on 15 June still falls within a range ending that day. The 31 May
        // seed falls outside, giving 187.75 - 7 = 180.75.
        QTest::newRow("dates only, the last day whole")
            << false << true << "肥料" << june1 << june15 << QStringList{"尿素", "敌敌畏", "复合肥", "锄头"}
            << "共4条库存记录    合计价值：180.75元";
        // Type 全部 with byType set adds no type filter.
        QTest::newRow("both, 全部 filters by date alone")
            << true << true << "全部" << june1 << june15 << QStringList{"尿素", "敌敌畏", "复合肥", "锄头"}
            << "共4条库存记录    合计价值：180.75元";
        // From 2 June only the 15 June fertiliser line matches: 3 × 10 = 30.
        QTest::newRow("both") << true << true << "肥料" << QDate(2026, 6, 2) << june15
                              << QStringList{"复合肥"} << "共1条库存记录    合计价值：30元";
        // With byType false the empty type is never consulted. From and to on the same day select
        // that whole day.
        QTest::newRow("one day") << false << true << "" << QDate(2026, 6, 10) << QDate(2026, 6, 10)
                                 << QStringList{"敌敌畏"} << "共1条库存记录    合计价值：50.5元";
        // No matches still give a status line, with 0 lines and a value of 0.
        QTest::newRow("nothing") << true << false << "机械" << june1 << june15 << QStringList{}
                                 << "共0条库存记录    合计价值：0元";
    }
    void queryAndStatistics()
    {
        QFETCH(bool, byType);
        QFETCH(bool, byDate);
        QFETCH(QString, type);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, names);
        QFETCH(QString, status);
        MaterialsStock stock(c());
        struct Seed
        {
            const char* type;
            const char* name;
            const char* quantity;
            const char* price;
            QDate on;
        };
        const Seed seeds[] = {
            {"肥料", "尿素", "10", "10", QDate(2026, 6, 1)},
            {"农药", "敌敌畏", "1", "50.5", QDate(2026, 6, 10)},
            {"肥料", "复合肥", "3", "10", QDate(2026, 6, 15)},
            {"种子", "玉米种", "7", "1", QDate(2026, 5, 31)},
        };
        for (const Seed& seed : seeds) {
            InboundLine l = line(seed.quantity, seed.price);
            l.type = seed.type;
            l.name = seed.name;
            l.receivedOn = seed.on;
            QVERIFY(stock.receive(l).received());
        }
        // A lot returned to stock elsewhere carries a time of day.
        db::execute(c(),
                    "INSERT INTO sprk (入库单号, 商品类型, 商品名称, 商品数量, 金额, 入库时间) VALUES (?, ?, "
                    "?, ?, ?, ?)",
                    {"SPRK202606155", "工具", "锄头", 1.0, 0.25,
                     db::dateTimeValue(QDateTime(QDate(2026, 6, 15), QTime(16, 45)))});

        const InboundQuery query{byType, byDate, type, from, to};
        QCOMPARE(testing::selectionColumn(c(), stock.lines(query), "商品名称"), names);
        const stock::InboundSummary summary = stock.summarise(query);
        // The summary counts the same lines that lines() returns for the query.
        QCOMPARE(summary.lines, int(names.size()));
        QCOMPARE(summary.statusLine, status);
    }

    void stockReportSumsLots()
    {
        MaterialsStock stock(c());
        QVERIFY(stock.receive(line("10", "2")).received());
        QVERIFY(stock.receive(line("5", "2")).received());
        InboundLine later = line("1", "2");
        later.expiresOn = QDate(2028, 1, 1);
        // Same price but a later expiry keeps this lot in a row of its own.
        QVERIFY(stock.receive(later).received());
        InboundLine dearer = line("1", "3");
        QVERIFY(stock.receive(dearer).received());

        // Lots with the same price and expiry merge into one row, giving three rows from four
        // lots.
        const auto rows = testing::selectionRows(c(), stock.stockReport());
        QCOMPARE(rows.size(), 3);
        // Here the first row is the one with the latest expiry.
        QCOMPARE(db::readDate(rows.at(0).value("保质期至")), QDate(2028, 1, 1));
        QCOMPARE(rows.at(0).value("商品数量").toDouble(), 1.0);
        double summedQuantity = 0;
        for (const QVariantMap& row : rows) {
            if (row.value("商品单价").toDouble() == 2.0 &&
                db::readDate(row.value("保质期至")) == QDate(2027, 6, 10)) {
                // The two price-2 lots expiring 2027-06-10 are merged: 10 + 5 = 15, amount 30.
                QCOMPARE(row.value("商品数量").toDouble(), 15.0);
                QCOMPARE(row.value("金额").toDouble(), 30.0);
            }
            summedQuantity += row.value("商品数量").toDouble();
        }
        QCOMPARE(summedQuantity, 17.0);
    }

    void twoWorkstationsReceivingAtOnce()
    {
        // Each round both workstations receive the first lines of a new item: one under a new
        // receipt number, the other (after its first round) adding to the receipt it already has.
        constexpr int kRounds = 20;
        // Both threads meet at the barrier each round, so their receives of round i start
        // together.
        std::barrier round(2);
        QStringList errors[2];
        QStringList numbers[2];
        // Each thread opens its own connection and MaterialsStock, as a separate workstation
        // would.
        auto work = [&](int worker) {
            try {
                db::Connection connection = m_set->openAnother();
                MaterialsStock stock(connection);
                for (int i = 0; i < kRounds; ++i) {
                    InboundLine l = line("1", "2");
                    l.name = "物料" + QString::number(i);
                    l.handledBy = QString::number(worker);
                    // numbers[1] is only written by this same thread, so reading its first entry
                    // needs no locking.
                    if (worker == 1 && i > 0)
                        l.receiptNumber = numbers[1].first();
                    round.arrive_and_wait();
                    const ReceiveResult result = stock.receive(l);
                    if (!result.received())
                        errors[worker] << result.message;
                    // Kept even for a refused line, in which case it is empty and the
                    // distinct-number check fails.
                    numbers[worker] << result.receiptNumber;
                }
            } catch (const db::Error& error) {
                errors[worker] << error.message();
                // Dropping out of the barrier keeps the other thread from waiting forever for a
                // partner that is gone.
                round.arrive_and_drop();
            }
        };
        std::thread first(work, 0);
        std::thread second(work, 1);
        first.join();
        second.join();
        QCOMPARE(errors[0], QStringList());
        QCOMPARE(errors[1], QStringList());

        // New numbers are never shared: worker 0's and worker 1's one are all different.
        QSet<QString> distinct(numbers[0].begin(), numbers[0].end());
        // Worker 0 gets 20 new numbers and worker 1 one, in round 0, so 21 distinct numbers are
        // expected.
        distinct << numbers[1].first();
        QCOMPARE(distinct.size(), kRounds + 1);
        // The numbers must also be contiguous, from sequence 1 to 21.
        for (int sequence = 1; sequence <= kRounds + 1; ++sequence)
            QVERIFY(distinct.contains("SPRK20260615" + QString::number(sequence)));
        // All of worker 1's lines stayed under its first receipt.
        QCOMPARE(QSet<QString>(numbers[1].begin(), numbers[1].end()).size(), 1);

        // Every line and booking is kept, and each item has exactly one total holding both lines.
        QCOMPARE(counts(), (Counts{2 * kRounds, kRounds, 2 * kRounds, 2.0 * kRounds, 4.0 * kRounds}));
        for (const QVariantMap& total : totalRows())
            QCOMPARE(total.value("商品数量").toDouble(), 2.0);
    }
};

// Runs without a GUI application object; the moc include is needed because the Q_OBJECT class is
// in this .cpp file.
QTEST_GUILESS_MAIN(TestMaterialsStock)
#include "tst_materialsstock.moc"
