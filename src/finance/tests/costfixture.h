#pragma once

#include "db/connection.h"
#include "db/query.h"

#include <QString>
#include <QVariantList>

namespace cropdesk::testing {

// Rows the planting-cost figures are read from, written straight into their tables.
struct CostFixture
{
    db::Connection& c;

    void land(const QString& plot, double area, const QString& type, const QVariant& rent,
              const QString& note = {})
    {
        db::execute(
            c, "INSERT INTO td (土地编号, 面积, 土壤性质, 土地类型, 每生产周期租金) VALUES (?, ?, ?, ?, ?)",
            {plot, area, note, type, rent});
    }
    void planting(const QString& plot, double area, const QString& name, double quantity, const QString& unit,
                  const QVariant& amount, const QString& planted, const QVariant& harvest,
                  const QString& kind)
    {
        db::execute(c,
                    "INSERT INTO cpzz (土地编号, 土地面积, 类型, 名称, 规格, 数量, 单位, 金额, 种植时间, "
                    "采收时间, 备注) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {plot, area, "苗木", name, "一年生", quantity, unit, amount, planted, harvest, kind});
    }
    void work(const QString& plot, const QString& when, const QVariant& material, const QVariant& amount)
    {
        db::execute(c, "INSERT INTO gzjd (土地, 时间, 工作, 生产资料, 金额) VALUES (?, ?, ?, ?, ?)",
                    {plot, when, "施肥", material, amount});
    }
    void wage(const QString& table, const QString& plot, const QString& when, const QString& work,
              double wage)
    {
        db::execute(c, "INSERT INTO " + table + " (姓名, 时间, 工作, 工资, 土地) VALUES (?, ?, ?, ?, ?)",
                    {"李四", when, work, wage, plot});
    }
    void harvest(const QString& plot, const QString& when, double quantity)
    {
        db::execute(c,
                    "INSERT INTO cprk (入库单号, 名称, 数量, 单位, 土地, 入库时间) VALUES (?, ?, ?, ?, ?, ?)",
                    {"CPRK202608011", "月季", quantity, "株", plot, when});
    }
    void budget(const QString& plot, double labour, double material)
    {
        db::execute(c, "INSERT INTO ys (土地编号, 人工预算, 物资预算) VALUES (?, ?, ?)",
                    {plot, labour, material});
    }

    // The worked example: plot A1 of 2 mu, leased in at 500; seedlings for 300, work-record
    // materials 200 and 100, piece wages 400, a budget of 500 for labour and 500 for materials;
    // 100 plants standing and 50 taken into stock. Rows from before the planting time (an earlier
    // cycle) and wages not tied to a plot must not count.
    void workedExample()
    {
        land("A1", 2, "租入地", 500, "沙壤土");
        planting("A1", 2, "月季", 300, "株", 300, "2026-03-01 08:00:00", "2026-09-30", "原始种植信息");
        planting("A1", 2, "月季", 60, "株", QVariant(), "2026-03-01 08:00:00", QVariant(), "实际信息");
        planting("A1", 2, "月季", 40, "株", QVariant(), "2026-03-01 08:00:00", QVariant(), "实际信息");
        work("A1", "2026-04-01 09:00:00", "复合肥", 200);
        work("A1", "2026-05-01 09:00:00", "农药", 100);
        work("A1", "2026-04-02 09:00:00", QVariant(), QVariant()); // work without a material
        work("A1", "2026-02-01 09:00:00", "旧肥", 999);            // the earlier cycle
        wage("jjgz", "A1", "2026-04-02 10:00:00", "除草", 250);
        wage("jjgz", "A1", "2026-04-20 10:00:00", "除草", 150);
        wage("jsgz", "A1", "2026-02-10 10:00:00", "浇水", 77); // the earlier cycle
        wage("jjgz", "（与土地无关）", "2026-04-05 10:00:00", "打扫", 50);
        harvest("A1", "2026-08-01 00:00:00", 50);
        harvest("A1", "2026-02-20 00:00:00", 70); // the earlier cycle
        budget("A1", 500, 500);
    }

    void clear()
    {
        for (const char* table : {"td", "cpzz", "gzjd", "jjgz", "jsgz", "cprk", "ys"})
            db::execute(c, QString("DELETE FROM ") + table);
    }
};

} // namespace cropdesk::testing
