/*
 * Sets routine-care reminders. It has type and plot pick lists, a by-date group (year, month, day,
 * frequency, every-N-days), a by-time group (hour, minute), a content box and a grid of saved
 * reminders. The event filter checks a group's radio button when one of its fields gets focus. It
 * also shows core::Reminders::warnings when the mouse enters the confirm button under by-date, or
 * when the user moves focus into the content box. frequencyChosen and everyDaysTyped enable and
 * clear the date fields to match the chosen kind. typed() turns the widget state into a
 * ReminderEntry that save passes to Reminders::add before reloading the grid.
 */
#include "land/screens/trctxf.h"

#include "land/screens/gridpages.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

namespace cropdesk::land {

namespace {

// Upper bound on typed content, enforced by the content box's textChanged handler.
constexpr int kContentTyped = 255;

// Indexes of m_frequency that frequencyChosen and typed() compare against; refresh selects Once.
enum Frequency
{
    Once = 0,
    Monthly = 1,
    Yearly = 2
};

// A field of at most `digits` digits, with `hint` as its tooltip.
QLineEdit* digitField(int digits, const QString& hint, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setMaxLength(digits);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setToolTip(hint);
    field->setAccessibleDescription(hint);
    // One '0' advance per digit plus two spare, plus 12 pixels. For example, 4 digits with 8-pixel
    // zeros give 8 × 6 + 12 = 60 pixels.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (digits + 2) + 12);
    return field;
}

// A field whose caption stands behind it ("时", "分", "天一次").
QLabel* unitFor(QWidget* field, const QString& unit, QWidget* parent)
{
    auto* label = new QLabel(unit, parent);
    label->setBuddy(field);
    return label;
}

// Focus that a user moved there, not focus coming back after a message box or another window.
bool movedThere(const QEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // Reactivating the window and closing a popup do not count; Tab, mouse and shortcut focus do.
    // This keeps a closing message box from returning focus to the content box and raising its
    // advice again.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

Trctxf::Trctxf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("日常维护提醒设置"), parent), m_reminders(connection())
{
    setObjectName(QStringLiteral("Trctxf"));

    auto* top = new QGridLayout;
    m_type = new ui::PickList(ui::PickList::Keys::None, this);
    // The type list is fixed; the plot list is loaded when entered (see the entered connection
    // below).
    m_type->refill(core::Reminders::kMaintenanceTypes);
    m_plot = new ui::PickList(ui::PickList::Keys::None, this);
    m_plot->setMinimumContentsLength(14);
    top->addWidget(ui::captionFor(m_type, QStringLiteral("选择日常维护类型"), this), 0, 0);
    top->addWidget(m_type, 1, 0);
    top->addWidget(ui::captionFor(m_plot, QStringLiteral("选择需日常维护的土地/单株编号"), this), 0, 1);
    top->addWidget(m_plot, 1, 1);
    // Made in the order of the window, which is the order the Tab key follows.
    QWidget* when = makeWhen();

    auto* contentBox = new QGroupBox(QStringLiteral("提醒内容"), this);
    m_content = new QPlainTextEdit(contentBox);
    m_content->setAccessibleName(QStringLiteral("提醒内容"));
    // Tab moves to the next control instead of inserting a tab character.
    m_content->setTabChangesFocus(true);
    // Four text lines plus 12 pixels; with a 17-pixel line spacing that is 80 pixels.
    m_content->setFixedHeight(m_content->fontMetrics().lineSpacing() * 4 + 12);
    auto* contentLayout = new QVBoxLayout(contentBox);
    contentLayout->addWidget(m_content);

    auto* gridBox = new QGroupBox(QStringLiteral("已设置的提醒"), this);
    m_model = new ui::SqlPageModel(this);
    m_model->setTitles({QStringLiteral("编号"), QStringLiteral("维护类型"), QStringLiteral("年"),
                        QStringLiteral("月"), QStringLiteral("日"), QStringLiteral("时"),
                        QStringLiteral("分"), QStringLiteral("内容"), QStringLiteral("提醒类型"),
                        QStringLiteral("提醒方式")});
    m_grid = new ui::DataGrid(gridBox);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("已设置的提醒"));
    m_grid->setMinimumSize(720, 200);
    auto* gridLayout = new QVBoxLayout(gridBox);
    gridLayout->addWidget(m_grid);

    m_save = ui::makeButton(QStringLiteral("确定"), this);
    m_save->setToolTip(QStringLiteral("Ctrl+Enter"));
    auto* remove = ui::makeButton(QStringLiteral("删除"), this);
    auto* quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {m_save, remove, quit})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(when);
    layout->addWidget(contentBox);
    layout->addWidget(gridBox, 1);
    layout->addLayout(buttons);

    // The content field takes Enter for its line breaks; Ctrl+Enter saves from anywhere.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(keys, this), &QShortcut::activated, m_save, &QPushButton::click);
    connect(m_save, &QPushButton::clicked, this, &Trctxf::save);
    connect(m_plot, &ui::PickList::entered, this, [this] { run([this] { m_plot->refill(m_reminders.plots()); }); });
    connect(remove, &QPushButton::clicked, this, &Trctxf::removeReminder);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_frequency, &QComboBox::currentIndexChanged, this, &Trctxf::frequencyChosen);
    connect(m_everyDays, &QLineEdit::textChanged, this, &Trctxf::everyDaysTyped);
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        // The field takes 255 characters; what the column cannot hold is refused on saving.
        const QString text = m_content->toPlainText();
        // Any overflow, such as a 300-character paste, is cut to the first 255 characters. The
        // setPlainText call fires this handler again, but the text is then within the limit, so
        // the handler stops there.
        if (text.size() > kContentTyped) {
            m_content->setPlainText(text.left(kContentTyped));
            m_content->moveCursor(QTextCursor::End);
        }
    });
    // The content box is watched for user focus and the confirm button for mouse entry; both go to
    // warn() through eventFilter.
    m_content->installEventFilter(this);
    m_save->installEventFilter(this);
}

QWidget* Trctxf::makeWhen()
{
    auto* box = new QGroupBox(QStringLiteral("设置提醒日期/时间及提醒方式"), this);
    m_byDate = new QRadioButton(QStringLiteral("按日期设置"), box);
    m_year = digitField(4, QStringLiteral("四位数年份"), box);
    m_month = digitField(2, QStringLiteral("两位数月份"), box);
    m_day = digitField(2, QStringLiteral("两位数日期"), box);
    m_frequency = new ui::PickList(ui::PickList::Keys::None, box);
    m_frequency->refill(core::Reminders::kFrequencies);
    m_frequency->setAccessibleName(QStringLiteral("提醒方式"));
    // Three digits allow intervals of up to 999 days.
    m_everyDays = digitField(3, QStringLiteral("每隔几天提醒一次"), box);
    m_byTime = new QRadioButton(QStringLiteral("按时间设置"), box);
    m_hour = digitField(2, QStringLiteral("两位数时"), box);
    m_minute = digitField(2, QStringLiteral("两位数分"), box);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_byDate);
    dateRow->addWidget(m_year);
    dateRow->addWidget(ui::captionFor(m_year, QStringLiteral("年"), box));
    dateRow->addWidget(m_month);
    dateRow->addWidget(ui::captionFor(m_month, QStringLiteral("月"), box));
    dateRow->addWidget(m_day);
    dateRow->addWidget(ui::captionFor(m_day, QStringLiteral("日"), box));
    dateRow->addSpacing(12);
    dateRow->addWidget(m_frequency);
    dateRow->addSpacing(12);
    dateRow->addWidget(ui::captionFor(m_everyDays, QStringLiteral("每隔"), box));
    dateRow->addWidget(m_everyDays);
    dateRow->addWidget(unitFor(m_everyDays, QStringLiteral("天一次"), box));
    dateRow->addStretch(1);

    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(m_byTime);
    // The label before the hour is given the hour field as buddy; the caption after each field
    // comes from captionFor.
    timeRow->addWidget(unitFor(m_hour, QStringLiteral("每天"), box));
    timeRow->addWidget(m_hour);
    timeRow->addWidget(ui::captionFor(m_hour, QStringLiteral("时"), box));
    timeRow->addWidget(m_minute);
    timeRow->addWidget(ui::captionFor(m_minute, QStringLiteral("分"), box));
    timeRow->addStretch(1);

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(dateRow);
    layout->addLayout(timeRow);

    // Entering a field of a group chooses that group.
    for (QWidget* field :
         {static_cast<QWidget*>(m_year), static_cast<QWidget*>(m_month), static_cast<QWidget*>(m_day),
          static_cast<QWidget*>(m_frequency), static_cast<QWidget*>(m_everyDays),
          static_cast<QWidget*>(m_hour), static_cast<QWidget*>(m_minute)})
        field->installEventFilter(this);
    // The radio buttons themselves are not filtered; only the fields listed above check their
    // group on focus.
    return box;
}

bool Trctxf::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse entry over the confirm button gives the confirm-time advice, but only while by-date is
    // chosen.
    if (watched == m_save && event->type() == QEvent::Enter && m_byDate->isChecked())
        warn(true);
    else if (watched == m_content && movedThere(event))
        warn(false);
    else if (event->type() == QEvent::FocusIn) {
        if (watched == m_hour || watched == m_minute) {
            m_byTime->setChecked(true);
        } else if (watched == m_year || watched == m_month || watched == m_day || watched == m_frequency ||
                   watched == m_everyDays) {
            m_byDate->setChecked(true);
            // Entering every-N-days re-enables the month, which the Monthly frequency disables,
            // along with the day.
            if (watched == m_everyDays) {
                m_month->setEnabled(true);
                m_day->setEnabled(true);
            }
        }
    }
    // The filter never consumes an event; each one continues to the base class.
    return ui::DataScreen::eventFilter(watched, event);
}

// Resets the window to a once-on-a-date reminder for the first type and the register's first plot.
void Trctxf::refresh()
{
    m_byDate->setChecked(true);
    m_type->setCurrentIndex(0);
    m_plot->showOnly(m_reminders.firstPlot());
    m_frequency->setCurrentIndex(Once);
    // Called directly because setCurrentIndex emits currentIndexChanged only when the index
    // actually changes.
    frequencyChosen();
    showReminders();
}

void Trctxf::showReminders()
{
    showRows(m_grid, m_model, connection(), m_reminders.all(), 0);
}

void Trctxf::frequencyChosen()
{
    // Monthly clears and disables year and month. Yearly disables only the year and leaves its
    // text. Once enables both.
    switch (m_frequency->currentIndex()) {
    case Monthly:
        m_year->clear();
        m_month->clear();
        m_year->setEnabled(false);
        m_month->setEnabled(false);
        break;
    case Yearly:
        m_year->setEnabled(false);
        m_month->setEnabled(true);
        break;
    default:
        m_year->setEnabled(true);
        m_month->setEnabled(true);
        break;
    }
}

// Example: with Monthly chosen, typing "7" disables the frequency list and enables the year.
// Clearing the field re-enables the list, and frequencyChosen disables year and month again.
void Trctxf::everyDaysTyped()
{
    // While a number of days is typed, the every-N-days kind applies instead of the list's.
    const bool everyNDays = !m_everyDays->text().isEmpty();
    m_frequency->setEnabled(!everyNDays);
    if (everyNDays)
        m_year->setEnabled(true);
    else
        frequencyChosen();
}

core::ReminderEntry Trctxf::typed() const
{
    using Kind = core::ReminderEntry::Kind;
    // Daily is the kind whenever by-time is checked.
    Kind kind = Kind::Daily;
    if (m_byDate->isChecked()) {
        // A typed day interval takes precedence over the frequency list.
        if (!m_everyDays->text().isEmpty())
            kind = Kind::EveryNDays;
        else
            kind = m_frequency->currentIndex() == Monthly  ? Kind::Monthly
                   : m_frequency->currentIndex() == Yearly ? Kind::Yearly
                                                           : Kind::Once;
    }
    // Every field's text goes into the entry whatever the kind; Reminders decides which fields
    // apply.
    return {m_plot->text(),  m_type->text(), m_content->toPlainText(), kind,           m_year->text(),
            m_month->text(), m_day->text(),  m_everyDays->text(),      m_hour->text(), m_minute->text()};
}

void Trctxf::warn(bool atConfirm)
{
    const core::ReminderEntry entry = typed();
    if (atConfirm) {
        // The mouse comes back over 确定 as each message box closes: the same entry is advised once.
        const QString advised =
            QStringList{entry.content, entry.year, entry.month, entry.day, entry.everyDays}.join(QChar::Null);
        if (advised == m_advisedAtConfirm)
            return;
        // The key is stored before any message is shown, so mouse re-entries after each box closes
        // are skipped.
        m_advisedAtConfirm = advised;
    }
    // Advice for the content box is not de-duplicated; each user focus into it shows the warnings
    // again.
    for (const QString& advice : core::Reminders::warnings(entry, atConfirm))
        messages().information(this, advice);
}

void Trctxf::clearEntry()
{
    // Type, plot, frequency and the chosen group are kept. Clearing m_everyDays fires textChanged,
    // so everyDaysTyped re-enables the frequency list and reapplies frequencyChosen.
    m_content->clear();
    for (QLineEdit* field : {m_year, m_month, m_day, m_everyDays, m_hour, m_minute})
        field->clear();
}

void Trctxf::save()
{
    run([this] {
        const db::Outcome outcome = m_reminders.add(typed());
        if (!outcome.accepted()) {
            // On refusal the fields keep their text, so the entry can be corrected and saved
            // again.
            messages().information(this, outcome.refusal);
            return;
        }
        showReminders();
        clearEntry();
    });
}

void Trctxf::removeReminder()
{
    run([this] {
        // The grid's picked row goes to Reminders::remove; a refusal is shown against the grid,
        // and the grid is not reloaded.
        const db::Outcome outcome = m_reminders.remove(m_grid->pickedRow());
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        showReminders();
    });
}

} // namespace cropdesk::land
