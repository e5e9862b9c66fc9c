/*
 * Tests the supplier register in table gys. It covers adding, changing and removing rows by hidden
 * key, and the refusals for missing or repeated names and for rows changed elsewhere. It also
 * covers length and character limits on each of the nine text fields, and the name pick list.
 * Every case shares one scratch account set, and cleanup empties gys after each. The helpers read
 * back through Suppliers::list, whose order is insertion order, so keyOfRow(i) is the rowkey of
 * the i-th stored row.
 */
#include "db/dberror.h"
#include "db/query.h"
#include "schema/tables.h"
#include "selectionrows.h"
#include "stock/suppliers.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using stock::Supplier;
using stock::Suppliers;

namespace {
// The braces follow the field order name, address, contact, phone, fax, postcode, bank, account,
// note, as addStoresAllNineFieldsTrimmed reads them back; only name and phone vary between calls.
Supplier supplier(const QString& name, const QString& phone = "0871-1234567")
{
    return {name,     "昆明市官渡区", "李四",           phone, "0871-7654321",
            "650000", "农业银行",     "6228-0000-1111", "种苗"};
}
} // namespace

class TestSuppliers : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }
    // Counts with raw SQL, so rows inserted around Suppliers are counted too.
    int count() { return db::scalar(c(), "SELECT count(*) FROM gys").toInt(); }
    QStringList storedNames() { return testing::selectionColumn(c(), Suppliers(c()).list(), "名称"); }
    // The list is read afresh on each call, so an index always refers to the order after the
    // latest add or remove.
    qint64 keyOfRow(int index)
    {
        return testing::selectionRows(c(), Suppliers(c()).list()).at(index).value("rowkey").toLongLong();
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup() { db::execute(c(), "DELETE FROM gys"); }

    // Add trims blanks from both ends of the name and the note, stores all nine fields, and
    // reports the new key through the out-pointer.
    void addStoresAllNineFieldsTrimmed()
    {
        Suppliers suppliers(c());
        Supplier typed = supplier("  滇中种苗公司 ");
        typed.note = " 只供春季 ";
        // Starting at 0 lets the next check prove that add wrote the key.
        qint64 key = 0;
        QVERIFY(suppliers.add(typed, std::nullopt, &key).accepted());
        QVERIFY(key != 0);

        const auto rows = testing::selectionRows(c(), suppliers.list());
        QCOMPARE(rows.size(), 1);
        // The list exposes rowkey first, then the nine stored columns in this order.
        QCOMPARE(testing::selectionColumnNames(c(), suppliers.list()),
                 QStringList({"rowkey", "名称", "地址", "联系人", "电话", "传真", "邮编", "开户银行",
                              "银行账号", "备注"}));
        QCOMPARE(rows.first().value("rowkey").toLongLong(), key);
        const auto stored = suppliers.at(key);
        QVERIFY(stored.has_value());
        QCOMPARE(stored->name, QString("滇中种苗公司"));
        QCOMPARE(stored->address, QString("昆明市官渡区"));
        QCOMPARE(stored->contact, QString("李四"));
        QCOMPARE(stored->phone, QString("0871-1234567"));
        QCOMPARE(stored->fax, QString("0871-7654321"));
        QCOMPARE(stored->postcode, QString("650000"));
        QCOMPARE(stored->bank, QString("农业银行"));
        QCOMPARE(stored->account, QString("6228-0000-1111"));
        QCOMPARE(stored->note, QString("只供春季"));
        // No padding or blanks around what was stored.
        QCOMPARE(db::scalar(c(), "SELECT 名称 FROM gys").toString(), QString("滇中种苗公司"));
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("currentRow"); // index into the grid, -1 for none
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty name") << "" << -1 << Suppliers::kNameMissing;
        QTest::newRow("blank name") << "   " << 0 << Suppliers::kNameMissing;
        // A name equal, after trimming, to the current row's name is refused with the same
        // kNameMissing text as an empty name. A name matching any other row, or any row while none
        // is current, is stored as a duplicate.
        QTest::newRow("same as the current row") << "甲公司" << 0 << Suppliers::kNameMissing;
        QTest::newRow("same as the current row, typed with blanks")
            << " 甲公司 " << 0 << Suppliers::kNameMissing;
        QTest::newRow("same as another row is stored again") << "甲公司" << 1 << QString();
        QTest::newRow("same as a row while none is current") << "乙公司" << -1 << QString();
        QTest::newRow("new name") << "丙公司" << 0 << QString();
    }
    void addRefusals()
    {
        QFETCH(QString, name);
        QFETCH(int, currentRow);
        QFETCH(QString, refusal);
        Suppliers suppliers(c());
        QVERIFY(suppliers.add(supplier("甲公司")).accepted());
        QVERIFY(suppliers.add(supplier("乙公司")).accepted());
        // With the two seeds, row 0 is 甲公司 and row 1 is 乙公司.
        const std::optional<qint64> current =
            currentRow < 0 ? std::nullopt : std::optional(keyOfRow(currentRow));

        const auto outcome = suppliers.add(supplier(name), current);
        QCOMPARE(outcome.refusal, refusal);
        // Two rows were seeded, so an accepted add leaves three.
        QCOMPARE(count(), refusal.isEmpty() ? 3 : 2);
        if (refusal.isEmpty())
            QCOMPARE(storedNames().last(), name.trimmed());
    }

    void changeRewritesExactlyThatRow()
    {
        Suppliers suppliers(c());
        // Two identical rows: only the hidden key tells them apart.
        QVERIFY(suppliers.add(supplier("甲公司")).accepted());
        QVERIFY(suppliers.add(supplier("甲公司")).accepted());
        QVERIFY(suppliers.add(supplier("乙公司")).accepted());
        // Row 1 is the second 甲公司; only its key separates it from row 0.
        const qint64 second = keyOfRow(1);

        QVERIFY(suppliers.change(second, supplier("甲公司二部", "0871-999")).accepted());
        QCOMPARE(storedNames(), QStringList({"甲公司", "甲公司二部", "乙公司"}));
        QCOMPARE(suppliers.at(second)->phone, QString("0871-999"));
        // Row 0 still holds the default phone, so the change touched no other row.
        QCOMPARE(suppliers.at(keyOfRow(0))->phone, QString("0871-1234567"));
    }

    void changeRefusals()
    {
        Suppliers suppliers(c());
        QVERIFY(suppliers.add(supplier("甲公司")).accepted());
        const qint64 key = keyOfRow(0);
        // A blank name and a key with no row both give kNotSelected; key + 1000 has no row because
        // only one row exists here.
        QCOMPARE(suppliers.change(key, supplier(" ")).refusal, Suppliers::kNotSelected);
        QCOMPARE(suppliers.change(key + 1000, supplier("乙公司")).refusal, Suppliers::kNotSelected);
        QCOMPARE(storedNames(), QStringList({"甲公司"}));
        // A change to the same name is no duplicate.
        QVERIFY(suppliers.change(key, supplier("甲公司", "110")).accepted());
        QCOMPARE(suppliers.at(key)->phone, QString("110"));
    }

    void removeDeletesExactlyThatRow()
    {
        Suppliers suppliers(c());
        QVERIFY(suppliers.add(supplier("甲公司")).accepted());
        QVERIFY(suppliers.add(supplier("甲公司")).accepted());
        const qint64 first = keyOfRow(0);
        const qint64 second = keyOfRow(1);
        QVERIFY(suppliers.remove(first).accepted());
        QCOMPARE(count(), 1);
        // After the first row goes, the second becomes row 0 and keeps its key.
        QCOMPARE(keyOfRow(0), second);
        QVERIFY(!suppliers.at(first).has_value());
        // Gone already.
        QCOMPARE(suppliers.remove(first).refusal, Suppliers::kEmptyRow);
        QCOMPARE(count(), 1);
    }

    void removeRefusesARowWithoutName_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::newRow("empty") << QVariant(QString(""));
        QTest::newRow("blanks") << QVariant(QString("  "));
        QTest::newRow("null") << QVariant();
    }
    void removeRefusesARowWithoutName()
    {
        QFETCH(QVariant, name);
        // The row is inserted with raw SQL, bypassing add's name check, with an empty, blank or
        // NULL 名称.
        db::execute(c(), "INSERT INTO gys (名称, 地址) VALUES (?, ?)", {name, "某地"});
        QCOMPARE(Suppliers(c()).remove(keyOfRow(0)).refusal, Suppliers::kEmptyRow);
        QCOMPARE(count(), 1);
    }

    // "修改" and "删除" act on the row as the grid showed it: one another workstation changed or
    // removed since is refused, and nothing is written.
    void aRowChangedSincePickedIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        // These statements find the row by name, which is unique among the two seeded rows.
        const QString changed = "UPDATE gys SET 电话 = '110' WHERE 名称 = '甲公司'";
        const QString gone = "DELETE FROM gys WHERE 名称 = '甲公司'";
        QTest::newRow("修改, as shown") << "change" << "" << "";
        QTest::newRow("修改, changed") << "change" << changed << db::rowChangedText();
        // When the row is gone, change and remove give the same refusals they give for an unknown
        // key: kNotSelected and kEmptyRow.
        QTest::newRow("修改, gone") << "change" << gone << Suppliers::kNotSelected;
        QTest::newRow("删除, as shown") << "remove" << "" << "";
        QTest::newRow("删除, changed") << "remove" << changed << db::rowChangedText();
        QTest::newRow("删除, gone") << "remove" << gone << Suppliers::kEmptyRow;
    }
    void aRowChangedSincePickedIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        Suppliers suppliers(c());
        QVERIFY(suppliers.add(supplier("甲公司")).accepted());
        QVERIFY(suppliers.add(supplier("乙公司")).accepted());
        // Row 0 is 甲公司, the row both meanwhile statements target.
        const db::PickedRow picked = testing::shownRow(c(), suppliers.list(), keyOfRow(0));
        if (!meanwhile.isEmpty()) {
            db::Connection elsewhere = m_set->openAnother();
            db::execute(elsewhere, meanwhile);
        }
        const QString before = testing::tableText(c(), "gys");
        const db::Outcome outcome =
            action == "change" ? suppliers.change(picked, supplier("甲公司", "120")) : suppliers.remove(picked);
        QCOMPARE(outcome.refusal, refusal);
        if (refusal.isEmpty())
            QVERIFY(testing::tableText(c(), "gys") != before);
        else
            QCOMPARE(testing::tableText(c(), "gys"), before);
    }

    void tooLongTextIsRefusedNotCut_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        QTest::newRow("名称") << "名称"
                              << "供应商名称";
        QTest::newRow("地址") << "地址"
                              << "供应商地址";
        QTest::newRow("联系人") << "联系人"
                                << "联系人";
        QTest::newRow("电话") << "电话"
                              << "联系电话";
        QTest::newRow("传真") << "传真"
                              << "传真";
        QTest::newRow("邮编") << "邮编"
                              << "邮政编码";
        QTest::newRow("开户银行") << "开户银行"
                                  << "开户银行";
        QTest::newRow("银行账号") << "银行账号"
                                  << "银行账号";
        QTest::newRow("备注") << "备注"
                              << "备注";
    }
    void tooLongTextIsRefusedNotCut()
    {
        QFETCH(QString, column);
        QFETCH(QString, caption);
        const int width = schema::width("gys", column);
        QVERIFY(width > 0);
        // Each column has a caption, and the refusal messages name the field by that caption.
        QCOMPARE(Suppliers::caption(column), caption);

        Suppliers suppliers(c());
        QVERIFY(suppliers.add(supplier("甲公司")).accepted());
        const qint64 key = keyOfRow(0);

        // The test value goes into the tested column only; the other fields keep the defaults,
        // with 乙公司 as the name.
        auto withValue = [&](const QString& value) {
            Supplier s = supplier("乙公司");
            if (column == "名称")
                s.name = value;
            else if (column == "地址")
                s.address = value;
            else if (column == "联系人")
                s.contact = value;
            else if (column == "电话")
                s.phone = value;
            else if (column == "传真")
                s.fax = value;
            else if (column == "邮编")
                s.postcode = value;
            else if (column == "开户银行")
                s.bank = value;
            else if (column == "银行账号")
                s.account = value;
            else
                s.note = value;
            return s;
        };
        const QString fits(width, QChar(u'9'));
        // One character over the width. With a width of 50, the message reads
        // 最多只能输入50个字符，现在输入了51个字符.
        const QString tooLong(width + 1, QChar(u'9'));
        const QString expected = QString("“%1”最多只能输入%2个字符，现在输入了%3个字符，请修改后再保存！")
                                     .arg(caption)
                                     .arg(width)
                                     .arg(width + 1);

        // Overlong text is thrown as db::InputError rather than returned as a refusal, and it is
        // never silently cut.
        QVERIFY_THROWS_EXCEPTION(db::InputError, suppliers.add(withValue(tooLong)));
        try {
            suppliers.change(key, withValue(tooLong));
            QFAIL("a too-long text was accepted");
        } catch (const db::InputError& error) {
            QCOMPARE(error.message(), expected);
        }
        // Neither the add nor the change wrote anything, and the existing row keeps its name.
        QCOMPARE(count(), 1);
        QCOMPARE(suppliers.at(key)->name, QString("甲公司"));

        // Characters no column can keep are refused the same way, on both backends.
        const QString unstorable = QString("乙") + QChar(0) + QChar(0xD800);
        // This message names the caption but carries no counts.
        const QString refusal = QString("“%1”中含有无法保存的字符，请修改后再保存！").arg(caption);
        for (const bool adding : {true, false}) {
            try {
                if (adding)
                    suppliers.add(withValue(unstorable));
                else
                    suppliers.change(key, withValue(unstorable));
                QFAIL("an unstorable text was accepted");
            } catch (const db::InputError& error) {
                QCOMPARE(error.message(), refusal);
            }
        }
        QCOMPARE(count(), 1);
        QCOMPARE(suppliers.at(key)->name, QString("甲公司"));

        // Text exactly as long as the width is accepted, so the limit is inclusive.
        QVERIFY(suppliers.add(withValue(fits)).accepted());
        QCOMPARE(count(), 2);
    }

    void namesForThePickList()
    {
        Suppliers suppliers(c());
        QCOMPARE(suppliers.names(), QStringList());
        for (const char* name : {"丙公司", "甲公司", "丙公司", "乙公司"})
            QVERIFY(suppliers.add(supplier(name)).accepted());
        db::execute(c(), "INSERT INTO gys (名称) VALUES ('')");
        // Duplicates collapse to their first-seen position, and the empty-named row inserted
        // directly is left out.
        QCOMPARE(suppliers.names(), QStringList({"丙公司", "甲公司", "乙公司"}));
    }
};

QTEST_GUILESS_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
