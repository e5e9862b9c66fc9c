/*
 * Tests the temporary-worker personnel code against a scratch account database: registering
 * workers in lg, entering piece wages into jjgz and time wages into jsgz, settling a day or a
 * month into the ledger zj, deleting wage rows and building status lines. Every test builds its
 * data through TempWorkers itself and reads the tables back with rows(), so results are checked
 * against what was actually stored. cleanup() empties all four tables and pins the environment
 * again after every test function and data row, so each case starts from nothing. piece() fixes
 * the clock to a chosen moment, which stays in force until the environment is pinned again.
 */
#include "core/clock.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/values.h"
#include "personnel/tempworkers.h"
#include "testbackend.h"

#include <QSqlRecord>
#include <QtTest>

using namespace cropdesk;
using personnel::SettlementSpan;
using personnel::TempWorkers;
using personnel::WageEntry;
using personnel::WageKind;

// Registering both enums as metatypes lets QTest::addColumn and QFETCH carry them as data columns.
Q_DECLARE_METATYPE(WageKind)
Q_DECLARE_METATYPE(SettlementSpan)

class TestTempWorkers : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Valid only between initTestCase and cleanupTestCase, while the scratch account set exists.
    db::Connection& c() { return m_set->connection(); }

    // Every row of a statement, its values joined by "|" (numbers in their general form).
    QStringList rows(const QString& sql)
    {
        // The caller must not add its own ORDER BY, because this appends one on the dialect's row
        // key; rows therefore come back in insertion order.
        db::Query query(c(), sql + " ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList all;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.raw().record().count(); ++i) {
                const QVariant value = query.value(i);
                // A null is shown as "-", so a missing value can be told apart from an empty
                // string; doubles go through formatNumber so a stored 35.0 compares as "35".
                values << (value.isNull()                        ? QString("-")
                           : value.typeId() == QMetaType::Double ? db::formatNumber(value.toDouble())
                                                                 : value.toString());
            }
            all << values.join('|');
        }
        return all;
    }
    QStringList ledger() { return rows("SELECT 类型, 金额, 备注 FROM zj"); }
    QStringList paidMarks(const QString& table) { return rows("SELECT 姓名, 已发否, 备注 FROM " + table); }
    // Books an opening-funds row, so every later ledger() result starts with "原始资金|<amount>|期初"
    // and settlements have a balance to draw on.
    void fund(double amount)
    {
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间, 备注) VALUES ('原始资金', ?, ?, '期初')",
                    {amount, db::dateValue(QDate(2026, 1, 5))});
    }
    // A refusal is only logged and does not fail the test; the number is looked up by name
    // afterwards, so the caller gets whatever row carries that name.
    qint64 addWorker(const QString& name)
    {
        TempWorkers workers(c());
        const db::Outcome outcome = workers.add({name, "男", "40", "11010119800101123X"});
        if (!outcome.accepted())
            qWarning() << outcome.refusal;
        return db::scalar(c(), "SELECT 编号 FROM lg WHERE 姓名 = ?", {name}).toLongLong();
    }
    // A piece row for the worker, entered at `moment`.
    void piece(qint64 number, const QString& quantity, const QString& price, const QDateTime& moment,
               const QString& note = "拔草", const QString& allowance = "0", const QString& deduction = "0")
    {
        // The row's 时间 comes from the clock, so fixing it here places the row at exactly `moment`;
        // callers that settle afterwards re-pin the environment so the settlement stamp does not
        // use this moment.
        core::Clock::setFixed(moment);
        TempWorkers workers(c());
        // The fields follow the order used throughout: number, measure, price, allowance,
        // deduction, then work type, land, note and the last free field.
        const db::Outcome outcome = workers.record(
            WageKind::Piece,
            {QString::number(number), quantity, price, allowance, deduction, "种植", "A1", note, {}});
        QVERIFY2(outcome.accepted(), qPrintable(outcome.refusal));
    }
    // Folds the two ways a TempWorkers call can refuse, a refusal string in the Outcome or a
    // thrown InputError, into one string; an accepted call yields an empty string.
    static QString refusalOf(const std::function<db::Outcome()>& action)
    {
        try {
            return action().refusal;
        } catch (const db::InputError& error) {
            return error.message();
        }
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // Runs after every test function and every data row, so a row's inserts never leak into the
    // next row.
    void cleanup()
    {
        testing::pinEnvironment();
        for (const char* table : {"lg", "jjgz", "jsgz", "zj"})
            db::execute(c(), QString("DELETE FROM ") + table);
    }

    // An empty `stored` means the call must be refused and leave only the first worker in lg;
    // otherwise it is the expected second row.
    void registerKeepsNamesUnique_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        // An empty age is accepted and stored as 0, and an empty ID is stored as an empty string.
        QTest::newRow("new name, no age") << "李四"
                                          << ""
                                          << ""
                                          << "李四|女|0|";
        QTest::newRow("same name") << "张三"
                                   << "30"
                                   << "系统中有同名临工！"
                                   << "";
        // The name is compared after trimming, so surrounding blanks do not get round the
        // uniqueness check.
        QTest::newRow("same name after blanks") << " 张三 "
                                                << "30"
                                                << "系统中有同名临工！"
                                                << "";
        QTest::newRow("age not a number") << "王五"
                                          << "3a" << TempWorkers::kBadAge << "";
        // Eleven characters against a limit of 10 gives the length refusal instead of a
        // duplicate-name check.
        QTest::newRow("name too long") << "一二三四五六七八九十一"
                                       << "" << db::textTooLongMessage("姓名", 10, 11) << "";
    }
    void registerKeepsNamesUnique()
    {
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        addWorker("张三");
        TempWorkers workers(c());
        // workers.add may refuse either way, so refusalOf is needed to compare both kinds of
        // refusal with one column.
        QCOMPARE(refusalOf([&] { return workers.add({name, "女", age, ""}); }), refusal);
        const QStringList expected = stored.isEmpty() ? QStringList{"张三|男|40|11010119800101123X"}
                                                      : QStringList{"张三|男|40|11010119800101123X", stored};
        QCOMPARE(rows("SELECT 姓名, 性别, 年龄, 身份证 FROM lg"), expected);
    }

    // An empty name or number means no filter on that field; when both are given a worker must
    // match both, so 张三 with 李四's number finds nobody.
    void registerQuery_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number"); // "#" stands for 李四's number
        QTest::addColumn<QStringList>("names");
        QTest::newRow("neither") << ""
                                 << "" << QStringList{"张三", "李四"};
        QTest::newRow("name") << " 李四"
                              << "" << QStringList{"李四"};
        QTest::newRow("number") << ""
                                << "#" << QStringList{"李四"};
        QTest::newRow("both, not matching") << "张三"
                                            << "#" << QStringList{};
        QTest::newRow("unknown number") << ""
                                        << "99999" << QStringList{};
    }
    void registerQuery()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QStringList, names);
        addWorker("张三");
        const qint64 li = addWorker("李四");
        TempWorkers workers(c());
        // workers() returns a Selection of SQL, parameters and ordering rather than rows, so the
        // test runs the query itself in that order.
        const db::Selection selection = workers.workers(name, number == "#" ? QString::number(li) : number);
        db::Query query(c(), selection.sql + " ORDER BY " + selection.orderBy);
        query.bindAll(selection.params).exec();
        QStringList found;
        while (query.next())
            found << query.value("姓名").toString();
        QCOMPARE(found, names);

        // A number that is not numeric throws rather than returning an empty selection.
        QVERIFY_THROWS_EXCEPTION(db::InputError, workers.workers({}, "abc"));
    }

    // The wage is computed as the row is entered and the worker's details are copied.
    void wageOfAnEntry_data()
    {
        QTest::addColumn<WageKind>("kind");
        QTest::addColumn<QStringList>("typed"); // measure, price, allowance, deduction
        QTest::addColumn<QString>("wage");
        // The wage is measure × price + allowance − deduction: 12 × 2.5 + 5 = 35, 8 × 15 − 10 =
        // 110, 1 × 3 − 5 = −2 (a negative wage is stored), and 3 × 0.1 must read 0.3.
        QTest::newRow("piece 12 × 2.5 + 5") << WageKind::Piece << QStringList{"12", "2.5", "5", "0"} << "35";
        QTest::newRow("time 8 × 15 − 10") << WageKind::Time << QStringList{"8", "15", "0", "10"} << "110";
        QTest::newRow("deduction above the rest")
            << WageKind::Piece << QStringList{"1", "3", "0", "5"} << "-2";
        QTest::newRow("kept to the cent") << WageKind::Time << QStringList{"3", "0.1", "0", "0"} << "0.3";
    }
    void wageOfAnEntry()
    {
        QFETCH(WageKind, kind);
        QFETCH(QStringList, typed);
        QFETCH(QString, wage);
        const qint64 number = addWorker("张三");
        TempWorkers workers(c());
        // The leading blank in the number is accepted, so the number is trimmed before lookup; the
        // land text is stored exactly as typed.
        const db::Outcome outcome =
            workers.record(kind, {" " + QString::number(number), typed[0], typed[1], typed[2], typed[3],
                                  "种植", "（与土地无关）", "拔草", "晴"});
        QVERIFY2(outcome.accepted(), qPrintable(outcome.refusal));
        const QString table = kind == WageKind::Piece ? "jjgz" : "jsgz";
        QCOMPARE(rows("SELECT 编号, 姓名, 性别, 年龄, 工资, 土地, 已发否, 备注 FROM " + table),
                 QStringList{QString::number(number) + "|张三|男|40|" + wage + "|（与土地无关）|未发|拔草"});
        // The stored time is the clock's current time at entry, whatever the clock was pinned to.
        QCOMPARE(db::readDateTime(db::scalar(c(), "SELECT 时间 FROM " + table)), core::Clock::now());
    }

    void badEntriesStoreNothing_data()
    {
        QTest::addColumn<WageKind>("kind");
        QTest::addColumn<QString>("number"); // "#" stands for the worker's number
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("refusal");
        const QStringList fine{"12", "2.5", "5", "0"};
        const QString longNote = QString(TempWorkers::noteLimit() + 1, QChar(u'草'));
        // Checks run in a fixed order: the worker number first, so an unknown worker is reported
        // even when every amount is missing, and an empty number counts as an unknown worker
        // rather than a bad number.
        QTest::newRow("number not a number")
            << WageKind::Piece << "abc" << fine << "" << TempWorkers::kBadNumber;
        QTest::newRow("unknown worker") << WageKind::Piece << "99999" << fine << "" << TempWorkers::kNoWorker;
        QTest::newRow("unknown worker, amounts missing")
            << WageKind::Piece << "99999" << QStringList{"", "", "", ""} << "" << TempWorkers::kNoWorker;
        QTest::newRow("no number") << WageKind::Time << "" << fine << "" << TempWorkers::kNoWorker;
        QTest::newRow("piece amount missing")
            << WageKind::Piece << "#" << QStringList{"12", "", "5", "0"} << ""
            << "请输入数量或单价！";
        QTest::newRow("time amount missing") << WageKind::Time << "#" << QStringList{"8", "15", "0", ""} << ""
                                             << "请输入相关信息！";
        // A negative amount gets the same message as a non-numeric one, so only non-negative
        // numbers are accepted.
        QTest::newRow("negative pieces") << WageKind::Piece << "#" << QStringList{"-3", "2.5", "5", "0"} << ""
                                         << db::notANumberMessage("数量", "-3");
        QTest::newRow("negative hours") << WageKind::Time << "#" << QStringList{"-8", "15", "0", "0"} << ""
                                        << db::notANumberMessage("时长", "-8");
        QTest::newRow("two points") << WageKind::Time << "#" << QStringList{"8", "1..5", "0", "0"} << ""
                                    << db::notANumberMessage("单价", "1..5");
        // The note is one character over noteLimit(); per the row's name, that limit leaves room
        // for the settlement stamp appended later.
        QTest::newRow("note leaves no room for the stamp")
            << WageKind::Piece << "#" << fine << longNote
            << db::textTooLongMessage("备注", TempWorkers::noteLimit(), TempWorkers::noteLimit() + 1);
        // The wage is multiplied out first and then refused as too large, with the product in the
        // message.
        QTest::newRow("wage too large")
            << WageKind::Piece << "#" << QStringList{"999999999", "99999", "0", "0"} << ""
            << db::computedTooLargeMessage("工资", 999999999.0 * 99999);
    }
    void badEntriesStoreNothing()
    {
        QFETCH(WageKind, kind);
        QFETCH(QString, number);
        QFETCH(QStringList, typed);
        QFETCH(QString, note);
        QFETCH(QString, refusal);
        const qint64 worker = addWorker("张三");
        TempWorkers workers(c());
        const WageEntry entry{number == "#" ? QString::number(worker) : number,
                              typed[0],
                              typed[1],
                              typed[2],
                              typed[3],
                              "种植",
                              "A1",
                              note,
                              "晴"};
        QCOMPARE(refusalOf([&] { return workers.record(kind, entry); }), refusal);
        // A refusal of either kind must leave both wage tables empty, not just the one for its
        // kind.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM jjgz").toLongLong() +
                     db::scalar(c(), "SELECT count(*) FROM jsgz").toLongLong(),
                 0);
    }

    // Days and months are half-open ranges of 时间: late evening belongs to its day, just after
    // midnight to the next; a month takes every day of itself and nothing of its neighbours.
    void settlementTakesItsPeriod_data()
    {
        QTest::addColumn<SettlementSpan>("span");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QString>("booking");
        const QString stamp = "(2026-6-15 09:30:00 结算)";
        // Day takes the 00:00:00 row (10 × 2 = 20) and the 23:59:59 row (20 × 2 = 40) for −60;
        // month also takes the next day's midnight row (4 × 5 = 20) for −80; the rows just before
        // and just after the month are never taken.
        QTest::newRow("day") << SettlementSpan::Day << "已完成结算，并列账！合计：-60元"
                             << QStringList{"张三|未发|五月末", "张三|已发|早" + stamp,
                                            "李四|已发|晚" + stamp, "张三|未发|次日凌晨", "张三|未发|七月"}
                             << "临工计件工资|-60|2026年06月15日计件工资(2026/6/15 结算)";
        QTest::newRow("month") << SettlementSpan::Month << "已完成结算，并列账！合计：-80元"
                               << QStringList{"张三|未发|五月末", "张三|已发|早" + stamp,
                                              "李四|已发|晚" + stamp, "张三|已发|次日凌晨" + stamp,
                                              "张三|未发|七月"}
                               << "临工计件工资|-80|2026年06月计件工资(2026/6/15 结算)";
    }
    void settlementTakesItsPeriod()
    {
        QFETCH(SettlementSpan, span);
        QFETCH(QString, message);
        QFETCH(QStringList, marks);
        QFETCH(QString, booking);
        fund(1000);
        const qint64 zhang = addWorker("张三");
        const qint64 li = addWorker("李四");
        piece(zhang, "1", "7", QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)), "五月末");
        piece(zhang, "10", "2", QDateTime(QDate(2026, 6, 15), QTime(0, 0, 0)), "早");
        piece(li, "20", "2", QDateTime(QDate(2026, 6, 15), QTime(23, 59, 59)), "晚");
        piece(zhang, "4", "5", QDateTime(QDate(2026, 6, 16), QTime(0, 0, 0)), "次日凌晨");
        piece(zhang, "1", "9", QDateTime(QDate(2026, 7, 1), QTime(0, 0, 0)), "七月");
        // Restores the pinned clock so the stamp on settled rows is the pinned time, not the last
        // piece's moment.
        testing::pinEnvironment();

        TempWorkers workers(c());
        const QDate chosen(2026, 6, 15);
        // section('-', 1) of "…合计：-60元" gives "60元" and chopped(1) drops the trailing 元, so the
        // previewed total must equal the settled amount, 60.
        QCOMPARE(workers.unsettled(WageKind::Piece, span, chosen).total,
                 message.section('-', 1).chopped(1).toDouble());
        personnel::WageSheet sheet;
        const db::Outcome outcome = workers.settle(WageKind::Piece, span, chosen, &sheet);
        QCOMPARE(outcome.refusal, QString());
        QCOMPARE(outcome.done, message);
        // Settled rows are marked 已发 and get the stamp appended to their note; rows outside the
        // period keep 未发 and their note unchanged.
        QCOMPARE(paidMarks("jjgz"), marks);
        QCOMPARE(ledger(), (QStringList{"原始资金|1000|期初", booking}));
        QCOMPARE(sheet.totalLine, "合计金额：" + message.section('-', 1));

        // Settling the same period again finds nothing and changes nothing.
        const QString nothing =
            span == SettlementSpan::Day ? "此日没有未结算的工资！" : "此月没有未结算的工资！";
        // A second settlement of the same period finds no unsettled rows, is refused, and adds
        // nothing to the ledger, so settling cannot book twice.
        QCOMPARE(workers.unsettled(WageKind::Piece, span, chosen).count, 0);
        QCOMPARE(workers.settle(WageKind::Piece, span, chosen).refusal, nothing);
        QCOMPARE(ledger().size(), 2);
    }

    // The sheet has one line per worker and work type (piece) or per worker and price (time),
    // with the sums of exactly the rows settled.
    void sheetSumsPerWorker()
    {
        fund(1000);
        const qint64 zhang = addWorker("张三");
        TempWorkers workers(c());
        for (const QStringList& typed : {QStringList{"8", "15", "5", "0"}, QStringList{"2", "15", "0", "10"},
                                         QStringList{"3", "20", "0", "0"}}) {
            // All three rows are entered at the pinned time, so a day settlement of today takes
            // every one of them.
            QVERIFY(workers
                        .record(WageKind::Time, {QString::number(zhang),
                                                 typed[0],
                                                 typed[1],
                                                 typed[2],
                                                 typed[3],
                                                 "种植",
                                                 "A1",
                                                 {},
                                                 "晴"})
                        .accepted());
        }
        // A note stored by other means may be missing altogether.
        db::execute(c(), "UPDATE jsgz SET 备注 = NULL");
        personnel::WageSheet sheet;
        QVERIFY(workers.settle(WageKind::Time, SettlementSpan::Day, core::Clock::today(), &sheet).accepted());
        QCOMPARE(sheet.title, QString("2026年06月15日临工计时工资表"));
        QCOMPARE(sheet.columns,
                 (QStringList{"编号", "姓名", "性别", "年龄", "小时", "单价", "补贴", "扣款", "工资"}));
        QCOMPARE(sheet.rows.size(), 2);
        // The two price-15 rows merge: hours 8 + 2 = 10, allowance 5, deduction 10, wage (120 + 5)
        // + (30 − 10) = 145; the price-20 row stays apart at 3 × 20 = 60, and the two lines give
        // the booked 205.
        const QVariantList first = {zhang, "张三", "男", 40, 10.0, 15.0, 5.0, 10.0, 145.0};
        QCOMPARE(sheet.rows.at(0), first);
        QCOMPARE(sheet.rows.at(1).at(4).toDouble(), 3.0);
        QCOMPARE(sheet.rows.at(1).at(8).toDouble(), 60.0);
        // A missing note is taken as empty: the row keeps the stamp alone.
        QCOMPARE(paidMarks("jsgz").constFirst(), QString("张三|已发|(2026-6-15 09:30:00 结算)"));
        QCOMPARE(ledger().constLast(), QString("临工计时工资|-205|2026年06月15日计时工资(2026/6/15 结算)"));
    }

    void refusedSettlementChangesNothing_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("legacyNote"); // characters of a note stored by other means, 0 for none
        QTest::addColumn<QString>("refusal");
        // A balance of 34.99 against a total of 12 × 2.5 + 5 = 35 is refused; the zero row is 1 ×
        // 5 − 5 and the negative row 1 × 5 − 9 = −4.
        QTest::newRow("balance below the total")
            << 34.99 << QStringList{"12", "2.5", "5", "0"} << 0 << "超出结余资金，无法出账！";
        QTest::newRow("total zero") << 100.0 << QStringList{"1", "5", "0", "5"} << 0
                                    << TempWorkers::kNotPositive;
        QTest::newRow("total below zero")
            << 100.0 << QStringList{"1", "5", "0", "9"} << 0 << TempWorkers::kNotPositive;
        // An 80-character note plus the 23-character stamp passes 100, so the whole settlement is
        // refused rather than cutting the note; '#' is replaced by the worker's number at run
        // time.
        QTest::newRow("stamp would overflow a stored note")
            << 100.0 << QStringList{"12", "2.5", "5", "0"} << 80
            << "临工张三（编号#"
               "）有一条工资记录的备注过长，加上结算标记后超过100个字符，无法结算！请删除该记录后重新记录。";
    }
    void refusedSettlementChangesNothing()
    {
        QFETCH(double, balance);
        QFETCH(QStringList, typed);
        QFETCH(int, legacyNote);
        QFETCH(QString, refusal);
        fund(balance);
        const qint64 zhang = addWorker("张三");
        TempWorkers workers(c());
        QVERIFY(workers
                    .record(WageKind::Piece, {QString::number(zhang),
                                              typed[0],
                                              typed[1],
                                              typed[2],
                                              typed[3],
                                              "种植",
                                              "A1",
                                              "拔草",
                                              {}})
                    .accepted());
        // Writes the note straight into the table, so it bypasses the note limit that record()
        // enforces.
        if (legacyNote > 0)
            db::execute(c(), "UPDATE jjgz SET 备注 = ?", {QString(legacyNote, QChar(u'草'))});
        // A snapshot of paid marks and notes; after the refusal both must be unchanged, and the
        // ledger must still hold only the funding row.
        const QStringList before = rows("SELECT 已发否, 备注 FROM jjgz");
        QCOMPARE(workers.settle(WageKind::Piece, SettlementSpan::Month, core::Clock::today()).refusal,
                 QString(refusal).replace('#', QString::number(zhang)));
        QCOMPARE(rows("SELECT 已发否, 备注 FROM jjgz"), before);
        QCOMPARE(ledger().size(), 1);
    }

    // A balance equal to the total pays it and leaves 0.
    void settlementMayEmptyTheLedger()
    {
        // Funds exactly the 12 × 2.5 + 5 = 35 wage, so settling is allowed when the balance equals
        // the total and is refused only below it.
        fund(35);
        const qint64 zhang = addWorker("张三");
        TempWorkers workers(c());
        QVERIFY(workers
                    .record(WageKind::Piece,
                            {QString::number(zhang), "12", "2.5", "5", "0", "种植", "A1", {}, {}})
                    .accepted());
        QVERIFY(workers.settle(WageKind::Piece, SettlementSpan::Day, core::Clock::today()).accepted());
        QCOMPARE(db::scalar(c(), "SELECT sum(金额) FROM zj").toDouble(), 0.0);
    }

    void onlyUnsettledRowsAreDeleted()
    {
        fund(1000);
        const qint64 zhang = addWorker("张三");
        TempWorkers workers(c());
        piece(zhang, "1", "5", QDateTime(QDate(2026, 6, 14), QTime(8, 0)), "昨天");
        piece(zhang, "1", "6", QDateTime(QDate(2026, 6, 15), QTime(8, 0)), "今天");
        QVERIFY(workers.settle(WageKind::Piece, SettlementSpan::Day, QDate(2026, 6, 14)).accepted());
        // The note is matched as a prefix because settling appended the stamp to the settled row's
        // note.
        const auto keyOf = [&](const QString& note) {
            return db::scalar(c(), "SELECT " + db::Dialect::rowKey() + " FROM jjgz WHERE 备注 LIKE ?",
                              {QString(note + "%")})
                .toLongLong();
        };
        // Deleting is refused for a row already settled and allowed for an unsettled one, so paid
        // wages cannot vanish from the record.
        QCOMPARE(workers.removeWage(WageKind::Piece, keyOf("昨天")).refusal,
                 QString("只容许删除未发工资的记录！"));
        QVERIFY(workers.removeWage(WageKind::Piece, keyOf("今天")).accepted());
        QCOMPARE(rows("SELECT 已发否 FROM jjgz"), QStringList{"已发"});
    }

    void statusLines()
    {
        fund(1000);
        const qint64 zhang = addWorker("张三");
        const qint64 li = addWorker("李四");
        TempWorkers workers(c());
        piece(zhang, "1", "5", QDateTime(QDate(2026, 6, 14), QTime(8, 0)));
        piece(zhang, "1", "6.5", QDateTime(QDate(2026, 6, 15), QTime(8, 0)));
        QVERIFY(workers.settle(WageKind::Piece, SettlementSpan::Day, QDate(2026, 6, 14)).accepted());
        // Only the 6.5 row is unsettled after the earlier day is settled; the trailing blank in
        // the name is dropped in the line.
        QCOMPARE(workers.workerStatus(WageKind::Piece, zhang, "张三 "),
                 QString("张三未结算计件工资合计：6.5元"));
        // With nothing unsettled for the worker, the line carries no name.
        QCOMPARE(workers.workerStatus(WageKind::Piece, li, "李四"), QString("未结算计件工资合计：0元"));
        // The second argument picks settled (true) or unsettled (false) rows, over all workers of
        // the kind.
        QCOMPARE(workers.stateStatus(WageKind::Piece, true), QString("已结算计件工资合计：5元"));
        QCOMPARE(workers.stateStatus(WageKind::Time, false), QString("未结算计时工资合计：0元"));
        // With nothing unsettled, the view's status line has no 此月 prefix, while the piece view
        // below, which finds a row, is prefixed with 此日.
        const auto view = workers.unsettled(WageKind::Time, SettlementSpan::Month, QDate(2026, 6, 1));
        QCOMPARE(view.status, QString("未结算计时工资合计：0元"));
        QCOMPARE(view.question, QString("你要结算此月计时工资吗？"));
        QCOMPARE(workers.unsettled(WageKind::Piece, SettlementSpan::Day, QDate(2026, 6, 15)).status,
                 QString("此日未结算计件工资合计：6.5元"));
    }
};

// Runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestTempWorkers)
#include "tst_tempworkers.moc"
