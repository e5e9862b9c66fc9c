/*
 * Keeps the td register of land plots and single plants, and ties each leased plot's rent to a
 * booking in the funds ledger. Every entry passes through normalise, which trims the texts, fills
 * the fixed values of a single plant, parses the numbers and checks column widths; exists then
 * keeps one identifier per unit. add, change and remove each open a transaction and take the td
 * lock before they check, so the check and the write see the same rows. Rent bookings are posted
 * through FundsLedger and found again by rentBooking through their exact note, signed amount and
 * current year, so they are updated, replaced or deleted in the same transaction as the td row.
 */
#include "land/landregister.h"

#include "core/clock.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "schema/tables.h"

namespace cropdesk::land {

const QString LandRegister::kOwnRun = QStringLiteral("自营地");
const QString LandRegister::kLeasedOut = QStringLiteral("租出地");
const QString LandRegister::kLeasedIn = QStringLiteral("租入地");
const QString LandRegister::kPlotMarker = QStringLiteral("土地编号");
const QString LandRegister::kSinglePlantMarker = QStringLiteral("单株编号");
const QString LandRegister::kRentType = QStringLiteral("土地租金");

const QString LandRegister::kDuplicate = QStringLiteral("此编号已存在！\n请重新输入！");
const QString LandRegister::kSinglePlantMissing = QStringLiteral("请输入单株编号、所属单位信息！");
const QString LandRegister::kPlotMissing = QStringLiteral("请输入土地编号、土地面积、所属单位信息！");
const QString LandRegister::kBadArea = QStringLiteral("土地面积不合理！");
const QString LandRegister::kDeleted = QStringLiteral("已经删除了这个编号的土地/单株及其租金记录！");
const QString LandRegister::kNoRecord = QStringLiteral("已经没有记录了！");
const QString LandRegister::kBookRentQuestion = QStringLiteral("你现在就想将租金列账吗？");
const QString LandRegister::kBookRentTitle = QStringLiteral("确认！");

namespace {

const QString kTable = QStringLiteral("td");
const QString kColumns = QStringLiteral("土地编号, 面积, 土壤性质, 土地类型, 每生产周期租金, 所属单位, 备注");

// Leased-in rent is money paid out, leased-out rent money received.
double signedRent(const QString& type, double rent)
{
    // For example a rent of 1200 on a 租入地 plot gives -1200 and on a 租出地 plot 1200; every caller
    // passes a leased type, because a rent is only kept for one.
    return type == LandRegister::kLeasedIn ? -rent : rent;
}

QVariant optionalNumber(const std::optional<double>& value)
{
    // A missing rent becomes a null of type double, so the database gets NULL in the rent column
    // rather than an untyped value.
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

} // namespace

// What a row of the register stores, checked and trimmed.
struct LandRegister::Values
{
    QString unit;
    QString number;
    double area = 0;
    QString note;
    QString type;
    // Set only for a leased plot whose rent field is not blank; otherwise it stays empty and is
    // stored as NULL.
    std::optional<double> rent;
    // kPlotMarker or kSinglePlantMarker, written to the 备注 column; Planting tells single plants
    // apart by it.
    QString marker;
};

LandRegister::LandRegister(db::Connection& connection) : m_connection(connection) {}

QStringList LandRegister::types()
{
    // kOwnRun comes first, so it is the item the type list shows by default.
    return {kOwnRun, kLeasedOut, kLeasedIn};
}

bool LandRegister::isLeased(const QString& type)
{
    return type == kLeasedIn || type == kLeasedOut;
}

QString LandRegister::rentNote(const QString& unit, const QString& number, const QString& type)
{
    // The parts are joined with no separator: unit A with identifier 12, leased in, gives
    // "A12号土地租入租金". rentBooking finds a booking only by this exact text, so changing the wording
    // leaves existing bookings unfound.
    return unit + number +
           (type == kLeasedIn ? QStringLiteral("号土地租入租金") : QStringLiteral("号土地租出租金"));
}

db::Selection LandRegister::list() const
{
    // The hidden row key comes first so the grid can address rows by it; ordering by the row key
    // keeps the stored order.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") + kColumns +
                QStringLiteral(" FROM td"),
            {},
            db::Dialect::rowKey()};
}

QStringList LandRegister::units() const
{
    // Grouping by the trimmed name and ordering each group by its smallest row key lists each unit
    // once, at the place it was first stored.
    return db::distinctTexts(
        m_connection, QStringLiteral("SELECT trim(单位名称) FROM bm GROUP BY trim(单位名称) ORDER BY min(") +
                          db::Dialect::rowKey() + QLatin1Char(')'));
}

std::optional<StoredPlot> LandRegister::at(qint64 rowKey) const
{
    // The values below are read by position, so their order must follow kColumns.
    db::Query query(m_connection,
                    QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM td") + db::Dialect::whereRowKey());
    query.bind(rowKey).exec();
    if (!query.next())
        return std::nullopt;
    StoredPlot plot;
    plot.number = db::readText(query.value(0));
    plot.area = query.value(1).toDouble();
    plot.note = db::readText(query.value(2));
    plot.type = db::readText(query.value(3));
    // A NULL rent stays empty here; rentBooking then finds no booking, and change reads this as no
    // rent.
    if (!query.value(4).isNull())
        plot.rent = query.value(4).toDouble();
    plot.unit = db::readText(query.value(5));
    plot.marker = db::readText(query.value(6));
    return plot;
}

db::Outcome LandRegister::normalise(const PlotEntry& entry, bool singlePlant, Values& values) const
{
    values.unit = entry.unit.trimmed();
    values.number = entry.number.trimmed();
    values.note = entry.note.trimmed();
    if (singlePlant) {
        // The area, type and rent fields are off for a single plant, whatever they show.
        if (values.number.isEmpty() || values.unit.isEmpty())
            return db::Outcome::refused(kSinglePlantMissing);
        // A single plant is stored with area 0, the value Planting::recordSurvey later uses to
        // recognise its rows.
        values.area = 0;
        values.type = kOwnRun;
        values.marker = kSinglePlantMarker;
    } else {
        const QString area = entry.area.trimmed();
        if (area.isEmpty() || values.number.isEmpty() || values.unit.isEmpty())
            return db::Outcome::refused(kPlotMissing);
        // A text that is not a number is turned away by requireNumber; a zero area is refused on
        // its own, so "0" and "0.00" both give kBadArea.
        values.area = db::requireNumber(QStringLiteral("土地面积"), area);
        if (values.area == 0)
            return db::Outcome::refused(kBadArea);
        // The type list can be typed into; an emptied one means the default kind.
        values.type = entry.type.trimmed().isEmpty() ? kOwnRun : entry.type.trimmed();
        values.marker = kPlotMarker;
        const QString rent = entry.rent.trimmed();
        // A rent typed for a 自营地 plot is dropped, so only leased plots ever get a rent or a
        // booking.
        if (isLeased(values.type) && !rent.isEmpty())
            // Kept to the cent, as the ledger keeps its booking, so the booking is found by it.
            values.rent = db::roundToCents(db::requireNumber(QStringLiteral("每生产周期租金"), rent));
    }
    // Each text is checked against the width of its td column before anything is written, so
    // nothing is cut.
    schema::checkWidth(kTable, QStringLiteral("土地编号"), values.number, QStringLiteral("编号"));
    schema::checkWidth(kTable, QStringLiteral("所属单位"), values.unit, QStringLiteral("所属单位"));
    schema::checkWidth(kTable, QStringLiteral("土地类型"), values.type, QStringLiteral("土地类型"));
    schema::checkWidth(kTable, QStringLiteral("土壤性质"), values.note, QStringLiteral("其它说明"));
    return {};
}

bool LandRegister::exists(const QString& unit, const QString& number, std::optional<qint64> except) const
{
    // Uniqueness is per unit: the same identifier may exist under another unit. COALESCE lets a
    // stored NULL unit compare as an empty one.
    QString sql = QStringLiteral("SELECT count(*) FROM td WHERE 土地编号 = ? AND COALESCE(所属单位, '') = ?");
    QVariantList params{number, unit};
    // Leaving out the row being changed lets it keep its own identifier without counting as a
    // duplicate.
    if (except) {
        sql += QStringLiteral(" AND ") + db::Dialect::rowKey() + QStringLiteral(" <> ?");
        params << *except;
    }
    return db::scalar(m_connection, sql, params).toLongLong() > 0;
}

db::Outcome LandRegister::checkNew(const PlotEntry& entry) const
{
    Values values;
    // These are the same checks add runs again under its lock; this one only lets the window
    // refuse before it asks the rent question.
    if (const db::Outcome refusal = normalise(entry, entry.singlePlant, values); !refusal.accepted())
        return refusal;
    if (exists(values.unit, values.number, std::nullopt))
        return db::Outcome::refused(kDuplicate);
    return {};
}

bool LandRegister::offersRentBooking(const PlotEntry& entry)
{
    // Follows the rent condition of normalise on the raw entry: an emptied type counts as 自营地
    // there, so it offers no booking here.
    return !entry.singlePlant && isLeased(entry.type.trimmed()) && !entry.rent.trimmed().isEmpty();
}

db::Outcome LandRegister::bookRent(const QString& unit, const QString& number, const QString& type,
                                   double rent)
{
    finance::FundsLedger ledger(m_connection);
    if (type == kLeasedIn) {
        // Held to the commit, so no other payment slips in between the test and the booking.
        m_connection.dialect().lockKeyInTransaction(m_connection, finance::FundsLedger::balanceLockKey());
        // The balance is tested only for a leased-in rent; a leased-out rent is income and always
        // posts.
        if (!ledger.covers(rent))
            return db::Outcome::refused(finance::FundsLedger::overBalanceMessage());
    }
    // The booking is dated today, which is what puts it in the year rentBooking searches.
    ledger.post(kRentType, signedRent(type, rent), core::Clock::today(), rentNote(unit, number, type));
    return {};
}

db::Outcome LandRegister::add(const PlotEntry& entry, bool bookRentNow, qint64* added)
{
    // A return before commit() leaves the transaction uncommitted, so a refused rent booking
    // stores no plot either.
    db::Transaction transaction(m_connection);
    // Two workstations registering the same identifier wait for each other's check.
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    Values values;
    if (const db::Outcome refusal = normalise(entry, entry.singlePlant, values); !refusal.accepted())
        return refusal;
    if (exists(values.unit, values.number, std::nullopt))
        return db::Outcome::refused(kDuplicate);
    // values.rent is set only for a leased plot with a rent, so bookRentNow alone books nothing
    // for a 自营地 plot.
    if (bookRentNow && values.rent) {
        if (const db::Outcome refusal = bookRent(values.unit, values.number, values.type, *values.rent);
            !refusal.accepted())
            return refusal;
    }
    const qint64 key =
        db::scalar(m_connection,
                   QStringLiteral("INSERT INTO td (") + kColumns +
                       QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING ") + db::Dialect::rowKey(),
                   {values.number, values.area, values.note, values.type, optionalNumber(values.rent),
                    values.unit, values.marker})
            .toLongLong();
    transaction.commit();
    if (added)
        *added = key;
    return {};
}

std::optional<qint64> LandRegister::rentBooking(const StoredPlot& plot) const
{
    if (!isLeased(plot.type) || !plot.rent)
        return std::nullopt;
    // Only this calendar year's bookings count: in year Y the search runs from 1 January Y up to,
    // not including, 1 January Y+1; among several matches the newest row key wins.
    const int year = core::Clock::today().year();
    const QVariant key = db::scalar(
        m_connection,
        QStringLiteral("SELECT ") + db::Dialect::rowKey() +
            QStringLiteral(" FROM zj WHERE 备注 = ? AND 金额 = ? AND 时间 >= ? AND 时间 < ? ORDER BY ") +
            db::Dialect::rowKey() + QStringLiteral(" DESC LIMIT 1"),
        {rentNote(plot.unit, plot.number, plot.type), signedRent(plot.type, *plot.rent),
         db::dateValue(QDate(year, 1, 1)), db::dateValue(QDate(year + 1, 1, 1))});
    if (key.isNull())
        return std::nullopt;
    return key.toLongLong();
}

db::Outcome LandRegister::change(const db::PickedRow& row, const PlotEntry& entry)
{
    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row, kNoRecord))
        return db::Outcome::refused(*refusal);
    const qint64 rowKey = row.key;
    const std::optional<StoredPlot> old = at(rowKey);
    if (!old)
        return db::Outcome::refused(kNoRecord);
    Values values;
    // Whether the row is a single plant comes from its stored marker, not from the entry, so a row
    // can't be switched between plot and single plant.
    if (const db::Outcome refusal = normalise(entry, old->marker == kSinglePlantMarker, values);
        !refusal.accepted())
        return refusal;
    if (exists(values.unit, values.number, rowKey))
        return db::Outcome::refused(kDuplicate);

    const bool leased = isLeased(values.type);
    // The booking is touched only when the old row has one and the new values are leased with a
    // rent; a row changed to 自营地 keeps its booking.
    if (const std::optional<qint64> booking = rentBooking(*old); booking && leased && values.rent) {
        const QVariant bookingKey = *booking;
        if (values.type == old->type) {
            // old->rent is present here, because rentBooking returns a booking only for a stored
            // rent. Rent 1000 raised to 1500 on a leased-in plot needs only the extra 500 covered.
            const double more = *values.rent - *old->rent;
            if (values.type == kLeasedIn && more > 0) {
                finance::FundsLedger ledger(m_connection);
                m_connection.dialect().lockKeyInTransaction(m_connection,
                                                            finance::FundsLedger::balanceLockKey());
                if (!ledger.covers(more))
                    return db::Outcome::refused(finance::FundsLedger::overBalanceMessage());
            }
            // The note is built anew because the unit or identifier may have changed, and the
            // booking must still be found by it.
            const QString note = rentNote(values.unit, values.number, values.type);
            schema::checkWidth(QStringLiteral("zj"), QStringLiteral("备注"), note);
            db::execute(m_connection, QStringLiteral("UPDATE zj SET 金额 = ?, 备注 = ?") + db::Dialect::whereRowKey(),
                        {signedRent(values.type, *values.rent), note, bookingKey});
        } else {
            // The kind changed: the old booking is deleted and one of the new kind is booked,
            // balance-tested through bookRent when leased in.
            db::execute(m_connection, QStringLiteral("DELETE FROM zj") + db::Dialect::whereRowKey(), {bookingKey});
            if (const db::Outcome refusal = bookRent(values.unit, values.number, values.type, *values.rent);
                !refusal.accepted())
                return refusal;
        }
    }

    QString sql =
        QStringLiteral("UPDATE td SET 面积 = ?, 土壤性质 = ?, 土地编号 = ?, 土地类型 = ?, 所属单位 = ?");
    QVariantList params{values.area, values.note, values.number, values.type, values.unit};
    // The rent column is written only for leased kinds, so a row changed to 自营地 keeps the rent it
    // had.
    if (leased) {
        sql += QStringLiteral(", 每生产周期租金 = ?");
        params << optionalNumber(values.rent);
    }
    params << rowKey;
    db::execute(m_connection, sql + db::Dialect::whereRowKey(), params);
    transaction.commit();
    return {};
}

db::Outcome LandRegister::remove(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row, kNoRecord))
        return db::Outcome::refused(*refusal);
    const qint64 rowKey = row.key;
    const std::optional<StoredPlot> plot = at(rowKey);
    // A row whose identifier is blank counts as gone.
    if (!plot || plot->number.isEmpty())
        return db::Outcome::refused(kNoRecord);
    // The booking is looked up from the stored kind and rent, before the row that describes it is
    // deleted.
    if (const std::optional<qint64> booking = rentBooking(*plot))
        db::execute(m_connection, QStringLiteral("DELETE FROM zj") + db::Dialect::whereRowKey(), {*booking});
    db::execute(m_connection, QStringLiteral("DELETE FROM td") + db::Dialect::whereRowKey(), {rowKey});
    transaction.commit();
    return db::Outcome::finished(kDeleted);
}

} // namespace cropdesk::land
