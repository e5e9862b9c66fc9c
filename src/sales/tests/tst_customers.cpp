/*
 * Qt Test cases for the customer service: the customer and company type lists, saving customers
 * with required and validated fields, list filters, changing and removing by row key, the sales
 * history of one customer, and the range text. One scratch account set is opened for the whole run
 * and freed in cleanupTestCase. init empties four tables before each test, so counts and keys
 * never carry over from an earlier case. The helpers run a service's Selection (SQL, bound params,
 * order-by) straight on the connection and read one column back. Assertions therefore check what
 * the service's own queries return, in the service's order.
 */
#include "db/dberror.h"
#include "db/query.h"
#include "sales/customers.h"
#include "testbackend.h"

#include <QSqlRecord>
#include <QtTest>

using namespace cropdesk;
using sales::Customer;
using sales::CustomerFilter;
using sales::Customers;
using sales::TypeList;

// Lets CustomerFilter::By serve as a QTest data column and be read back with QFETCH in filters.
Q_DECLARE_METATYPE(CustomerFilter::By)

namespace {

// The fixed filler values are ones every add call in these tests expects to be accepted, so a
// refusal or InputError always comes from the field a test sets itself.
Customer customer(const QString& name, const QString& customerType, const QString& companyType = {})
{
    Customer c;
    c.name = name;
    c.customerType = customerType;
    c.companyType = companyType;
    c.sex = "男";
    c.age = "42";
    c.phone = "0871-6543210";
    c.qq = "10001";
    c.address = "昆明市北京路1号";
    return c;
}

} // namespace

class TestCustomers : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;

    // Only valid between initTestCase and cleanupTestCase, while m_set holds the scratch set.
    db::Connection& c() { return m_set->connection(); }
    // A selection's values of one column, in its order.
    QStringList column(const db::Selection& selection, const QString& name)
    {
        // The selection's own orderBy is appended, so lists compare in the service's order;
        // without it row order would be unspecified and QStringList comparisons could fail at
        // random.
        db::Query query(c(), selection.sql + " ORDER BY " + selection.orderBy);
        // Parameters are bound in the selection's order, so a filter value with a quote stays a
        // bound value, never SQL text.
        query.bindAll(selection.params).exec();
        QStringList values;
        while (query.next())
            values << query.value(name).toString();
        return values;
    }
    // Reads the column named rowkey as text and converts it, so every selection passed here must
    // expose that column; text that is not a number becomes 0.
    QList<qint64> keys(const db::Selection& selection)
    {
        QList<qint64> result;
        for (const QString& key : column(selection, "rowkey"))
            result << key.toLongLong();
        return result;
    }

private slots:
    // Runs once before the first test; the set it builds is shared by all tests in this class.
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // QtTest calls init before each data row as well. Every row starts on empty tables, which
        // the exact counts of 2 and 1 below rely on.
        for (const char* table : {"kh", "khlx", "dwlx", "xs"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }

    // Both lists: a type is stored once, trailing blanks do not make it new, a blank one is
    // refused with the list's own message, and deleting needs a row with a type.
    void typeLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("emptyMessage");
        QTest::newRow("customer types") << "customer"
                                        << "khlx"
                                        << "请输入客户类型！";
        QTest::newRow("company types") << "company"
                                       << "dwlx"
                                       << "请输入单位类型！";
    }
    void typeLists()
    {
        QFETCH(QString, list);
        QFETCH(QString, table);
        QFETCH(QString, emptyMessage);
        Customers customers(c());
        // Any list value other than "customer" selects the company type list.
        TypeList& types = list == "customer" ? customers.customerTypes() : customers.companyTypes();
        // The padded name, with an apostrophe inside, checks that trimming happens and that quotes
        // are stored as text.
        QVERIFY(types.add("  O'Brien's  ").accepted());
        QVERIFY(types.add("批发商").accepted());
        QCOMPARE(types.add("O'Brien's   ").refusal, TypeList::kExists);
        QCOMPARE(types.add("   ").refusal, emptyMessage);
        QCOMPARE(types.names(), (QStringList{"O'Brien's", "批发商"}));
        // Counting in the table itself shows the refused adds wrote no rows, not just that names()
        // hides them.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM " + table).toInt(), 2);
        // At 21 characters the add throws InputError instead of returning a refusal. The length
        // limit is therefore below 21 and is reported by exception.
        QVERIFY_THROWS_EXCEPTION(db::InputError, types.add(QString(21, QChar(u'类'))));

        // The first key is removed twice. The second call finds no row and returns kNotSelected.
        const QList<qint64> stored = keys(types.list());
        QVERIFY(types.remove(stored.first()).accepted());
        QCOMPARE(types.remove(stored.first()).refusal, TypeList::kNotSelected);
        QCOMPARE(types.names(), QStringList{"批发商"});
    }

    // One row has a type made only of a space, the other an empty name. Both count as missing
    // after trimming.
    void savingNeedsNameAndCustomerType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("no type") << "O'Brien"
                                 << " ";
        QTest::newRow("no name") << ""
                                 << "零售";
    }
    void savingNeedsNameAndCustomerType()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        Customers customers(c());
        // add refuses either gap with kMissing and writes nothing.
        QCOMPARE(customers.add(customer(name, type)).refusal, Customers::kMissing);
        QVERIFY(customers.add(customer("张三", "零售")).accepted());
        // After the refused add, exactly one row exists, so the first key is the one just added.
        const qint64 key = keys(customers.list({})).first();
        QCOMPARE(customers.change(key, customer(name, type)).refusal, Customers::kNotSelected);
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM kh").toInt(), 1);
        QCOMPARE(customers.at(key)->name, QString("张三"));
    }

    // Every field lands trimmed in its column and reads back; too long or wrongly typed values
    // are refused naming the field.
    void fieldsRoundTripAndBadOnesAreRefused()
    {
        Customers customers(c());
        Customer full;
        // The pointer-to-member list and values below are parallel, 15 entries each, so one loop
        // can set every field and another check it; reordering one list without the other breaks
        // the test.
        const QList<QString Customer::*> members = {
            &Customer::name,    &Customer::sex,          &Customer::age,         &Customer::post,
            &Customer::company, &Customer::phone,        &Customer::companyType, &Customer::qq,
            &Customer::email,   &Customer::postcode,     &Customer::address,     &Customer::mobile,
            &Customer::hobby,   &Customer::customerType, &Customer::wanted};
        const QStringList values = {"O'Brien",   "女",          "35",    "经理",   "城东园林",
                                    "0871-1234", "公司",        "12345", "a@b.cn", "650000",
                                    "北京路",    "13900000000", "养花",  "零售",   "求购桂花"};
        for (int i = 0; i < members.size(); ++i)
            full.*members[i] = " " + values[i] + " ";
        QVERIFY(customers.add(full).accepted());
        const std::optional<Customer> stored = customers.at(keys(customers.list({})).first());
        QVERIFY(stored);
        for (int i = 0; i < members.size(); ++i)
            QCOMPARE((*stored).*members[i], values[i]);
        // The list selection exposes the qq field under the column name QQ.
        QCOMPARE(column(customers.list({}), "QQ"), QStringList{"12345"});

        const QList<std::pair<QString Customer::*, QString>> bad = {
            {&Customer::age, "“年龄”中的“4a”不是有效的数字，请重新输入！"},
            {&Customer::mobile, "“手机”中的“4a”不是有效的数字，请重新输入！"},
            {&Customer::phone, "“固定电话”中的“4a”不是有效的数字，请重新输入！"},
        };
        // A fresh customer is built each time, so only the one field set to 4a is wrong and the
        // message must name that field.
        for (const auto& [member, message] : bad) {
            Customer wrong = customer("李四", "零售");
            wrong.*member = "4a";
            try {
                customers.add(wrong);
                // Reached only when add returns without throwing.
                QFAIL("accepted");
            } catch (const db::InputError& e) {
                QCOMPARE(e.message(), message);
            }
        }
        // Eleven characters against a limit of ten. The message reports both numbers.
        Customer longName = customer(QString(11, QChar(u'名')), "零售");
        try {
            customers.add(longName);
            QFAIL("accepted");
        } catch (const db::InputError& e) {
            QCOMPARE(e.message(),
                     QString("“姓名”最多只能输入10个字符，现在输入了11个字符，请修改后再保存！"));
        }
        Customer age = customer("李四", "零售");
        age.age = "1234";
        // A four-digit age is refused by exception as well, even though it is all digits.
        QVERIFY_THROWS_EXCEPTION(db::InputError, customers.add(age));
        // Only the padded customer from the first add remains; every refused add wrote nothing.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM kh").toInt(), 1);
    }

    void filters_data()
    {
        QTest::addColumn<CustomerFilter::By>("by");
        QTest::addColumn<QString>("customerType");
        QTest::addColumn<QString>("companyType");
        QTest::addColumn<QStringList>("names");
        // These names refer to the four customers added in filters. The first has the quoted
        // customer type and company type 公司. The second is 零售 with 公司. The third has the quoted
        // type and no company type. The fourth is 零售 with 个人.
        QTest::newRow("all") << CustomerFilter::By::All << ""
                             << "" << QStringList{"甲", "乙", "丙", "丁"};
        // The customer type contains a quote, so the filter must bind it rather than paste it into
        // SQL.
        QTest::newRow("customer type with a quote") << CustomerFilter::By::CustomerType << "O'Brien's"
                                                    << "" << QStringList{"甲", "丙"};
        QTest::newRow("company type") << CustomerFilter::By::CompanyType << ""
                                      << "公司" << QStringList{"甲", "乙"};
        // Both requires both types to match, so only the first customer passes.
        QTest::newRow("both") << CustomerFilter::By::Both << "O'Brien's"
                              << "公司" << QStringList{"甲"};
        // With Both, an empty company type is matched literally, not treated as any. The third
        // customer matches and the first does not.
        QTest::newRow("both, company type empty") << CustomerFilter::By::Both << "O'Brien's"
                                                  << "" << QStringList{"丙"};
    }
    void filters()
    {
        QFETCH(CustomerFilter::By, by);
        QFETCH(QString, customerType);
        QFETCH(QString, companyType);
        QFETCH(QStringList, names);
        Customers customers(c());
        QVERIFY(customers.add(customer("甲", "O'Brien's", "公司")).accepted());
        QVERIFY(customers.add(customer("乙", "零售", "公司")).accepted());
        QVERIFY(customers.add(customer("丙", "O'Brien's")).accepted());
        QVERIFY(customers.add(customer("丁", "零售", "个人")).accepted());
        // The names are read from the 姓名 column in the list's order.
        QCOMPARE(column(customers.list({by, customerType, companyType}), "姓名"), names);
    }

    // Changing and deleting touch exactly the row meant, even beside an identical one.
    void changeAndRemoveTheRowMeant()
    {
        Customers customers(c());
        QVERIFY(customers.add(customer("张三", "零售")).accepted());
        // A second row identical in every field, so only the row key can tell them apart.
        QVERIFY(customers.add(customer("张三", "零售")).accepted());
        const QList<qint64> stored = keys(customers.list({}));
        QVERIFY(customers.change(stored[1], customer("张三丰", "批发")).accepted());
        // The first row keeps its name and the second shows the change, so the change hit
        // stored[1] only.
        QCOMPARE(column(customers.list({}), "姓名"), (QStringList{"张三", "张三丰"}));
        QVERIFY(customers.remove(stored[0]).accepted());
        // A removed key gives kNoRecord on remove, while change on the same key (next line) gives
        // kNotSelected.
        QCOMPARE(customers.remove(stored[0]).refusal, Customers::kNoRecord);
        QCOMPARE(customers.change(stored[0], customer("王五", "零售")).refusal, Customers::kNotSelected);
        QCOMPARE(column(customers.list({}), "姓名"), QStringList{"张三丰"});
        // A raw row with an empty name, inserted around the service. The service then refuses to
        // remove it with kNoRecord, as if no record were there.
        db::execute(c(), "INSERT INTO kh (姓名) VALUES ('')");
        // Takes the last key as the raw row's, so this relies on the list ordering it after the
        // existing one.
        QCOMPARE(customers.remove(keys(customers.list({})).last()).refusal, Customers::kNoRecord);
    }

    // Sales are matched by customer type and name: two customers of one name and type share one
    // history, and a renamed customer no longer sees the old lines.
    void salesOfACustomer()
    {
        // The doubled quote is the SQL literal for an apostrophe. Two lines share one name under
        // different customer types, and a third belongs to another name.
        db::execute(
            c(),
            "INSERT INTO xs (出库单号, 客户名称, 客户类型, 商品名称) VALUES "
            "('CPXS202606011', 'O''Brien', '零售', '桂花'), ('CPXS202606012', 'O''Brien', '批发', '月季'), "
            "('CPXS202606013', '张三', '零售', '茶花')");
        Customers customers(c());
        // A name padded with spaces still finds its line, so the name is trimmed before matching.
        QCOMPARE(column(customers.sales("零售", " O'Brien "), "商品名称"), QStringList{"桂花"});
        QCOMPARE(column(customers.sales("批发", "O'Brien"), "出库单号"), QStringList{"CPXS202606012"});
        // A prefix of the name finds nothing. Matching is on the whole name.
        QCOMPARE(column(customers.sales("零售", "O'Brie"), "出库单号"), QStringList{});
    }

    void rangeText_data()
    {
        QTest::addColumn<QString>("companyType");
        QTest::addColumn<QString>("customerType");
        QTest::addColumn<QString>("range");
        // A type made only of a space counts as none, just like an empty one.
        QTest::newRow("none") << ""
                              << " "
                              << "所有客户";
        QTest::newRow("company type") << "公司"
                                      << ""
                                      << "单位类型：公司";
        QTest::newRow("customer type") << ""
                                       << "零售"
                                       << "客户类型：零售";
        // rangeText takes the company type first. In the result, the company part comes before the
        // customer part, separated by four spaces.
        QTest::newRow("both") << "公司"
                              << "零售"
                              << "单位类型：公司    客户类型：零售";
    }
    void rangeText()
    {
        QFETCH(QString, companyType);
        QFETCH(QString, customerType);
        QFETCH(QString, range);
        // A static call, so no connection or table is involved.
        QCOMPARE(Customers::rangeText(companyType, customerType), range);
    }
};

// Runs the tests with a core application only, no GUI.
QTEST_GUILESS_MAIN(TestCustomers)
#include "tst_customers.moc"
