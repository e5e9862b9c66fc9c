#pragma once

#include "personnel/tempworkers.h"
#include "ui/datascreen.h"

#include <memory>

class QLineEdit;
class QTabWidget;

namespace cropdesk::personnel {

class Tjjgzpf;
class Tjsgzpf;
class WageSheetReport;
class WageTab;

// "临工工资": piece and time wages of the temporary workers, one tab each, and their settlement
// by day or month into the funds ledger with a printed wage sheet (which it creates once and
// keeps).
class Tlggzf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tlggzf(ui::AppContext& context, QWidget* parent = nullptr);
    ~Tlggzf() override;

    // Shows the window with `plot` chosen in both plot lists, as planting and work records open
    // it; a plot the lists do not hold leaves them without a choice.
    void openForPlot(const QString& plot);

    WageTab& pieceTab() const { return *m_piece; }
    WageTab& timeTab() const { return *m_time; }
    Tjjgzpf& pieceSheet() const { return *m_pieceSheet; }
    Tjsgzpf& timeSheet() const { return *m_timeSheet; }

protected:
    void refresh() override;

private:
    void wire(WageTab& tab);
    void numberChanged();
    void record(WageTab& tab);
    void removeRecord(WageTab& tab);
    void rowClicked(WageTab& tab, int row);
    void showState(WageTab& tab, bool paid);
    void settle(WageTab& tab);
    void showRows(WageTab& tab, const db::Selection& selection);
    // Both tabs' work and plot lists, each on its first entry.
    void fillLists();
    WageSheetReport& sheetOf(const WageTab& tab) const;

    TempWorkers m_workers;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_sex = nullptr;
    QLineEdit* m_age = nullptr;
    QTabWidget* m_tabs = nullptr;
    WageTab* m_piece = nullptr;
    WageTab* m_time = nullptr;
    std::unique_ptr<Tjjgzpf> m_pieceSheet;
    std::unique_ptr<Tjsgzpf> m_timeSheet;
};

} // namespace cropdesk::personnel
