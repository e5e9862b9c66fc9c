#pragma once

#include "land/landoverview.h"
#include "ui/datascreen.h"

#include <QIcon>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace cropdesk::ui {
class BackgroundRead;
class PickList;
}

namespace cropdesk::land {

// "综合信息查看": every registered plot and single plant as a picture button (planted or not),
// seventy to a page with as many pages as the register needs (picked from a list), and the full profile of
// the one clicked. It only reads.
class Tzhxxf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tzhxxf(ui::AppContext& context, QWidget* parent = nullptr);

    // Shows page `page` (from 0) of the buttons.
    void showPage(int page);
    // "上一页" (-1) and "下一页" (+1).
    void turnPage(int step);
    // "查找": turns to the page of the identifier typed and shows its profile.
    void findPlot();
    // What a button's click does.
    void showProfile(const QString& plot);

protected:
    void refresh() override;

private:
    QWidget* makeButtons();
    void showButtons(const QList<PlotButton>& plots);
    // Makes the list hold `pages` pages, the shown one kept where it still exists.
    void setPageCount(int pages);

    LandOverview m_overview;
    QIcon m_planted;
    QIcon m_notPlanted;
    ui::PickList* m_pages = nullptr;
    ui::BackgroundRead* m_countRead = nullptr;
    QList<QToolButton*> m_buttons;
    QLineEdit* m_search = nullptr;
    QPlainTextEdit* m_profile = nullptr;
};

} // namespace cropdesk::land
