#pragma once

#include "core/reminders.h"
#include "ui/datascreen.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace cropdesk::ui {
class DataGrid;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::land {

// "日常维护提醒设置": routine-care reminders per plot or single plant, once on a date, every
// month, every year, every day at a time or every N days; the main window shows the due ones.
class Trctxf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Trctxf(ui::AppContext& context, QWidget* parent = nullptr);

    // The handlers of the buttons.
    void save();
    void removeReminder();

protected:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeWhen();
    core::ReminderEntry typed() const;
    void frequencyChosen();
    void everyDaysTyped();
    void warn(bool atConfirm);
    void clearEntry();
    void showReminders();

    core::Reminders m_reminders;

    ui::PickList* m_type = nullptr;
    ui::PickList* m_plot = nullptr;
    QRadioButton* m_byDate = nullptr;
    QRadioButton* m_byTime = nullptr;
    QLineEdit* m_year = nullptr;
    QLineEdit* m_month = nullptr;
    QLineEdit* m_day = nullptr;
    ui::PickList* m_frequency = nullptr;
    QLineEdit* m_everyDays = nullptr;
    QLineEdit* m_hour = nullptr;
    QLineEdit* m_minute = nullptr;
    QPlainTextEdit* m_content = nullptr;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QPushButton* m_save = nullptr;
    QString m_advisedAtConfirm; // the entry last advised about over 确定
};

} // namespace cropdesk::land
