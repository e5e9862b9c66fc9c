#include "ui/fields.h"

#include "db/chineseforms.h"
#include "db/values.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QRegularExpressionValidator>

namespace cropdesk::ui {

namespace {

// True for keys that type a character; those are the ones a field filters. Navigation and
// editing keys (arrows, Delete, Enter) are left alone, Backspace included.
bool typesCharacter(const QKeyEvent* event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool onlyChars(const QString& text, const QString& allowed)
{
    for (const QChar c : text) {
        if (!c.isDigit() && !allowed.contains(c))
            return false;
    }
    return true;
}

// Pasted text must pass the same filter as typed text.
void restrictTo(QLineEdit* field, const QString& pattern)
{
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
}

} // namespace

QDateEdit* makeDatePicker(QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(db::shortDateFormat(picker->locale()));
    return picker;
}

QLineEdit* makePasswordField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setMaxLength(6);
    field->setEchoMode(QLineEdit::Password);
    // The style's own mask character is a dot; passwords here have always shown "*".
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return field;
}

NumberField::NumberField(QWidget* parent) : QLineEdit(parent)
{
    restrictTo(this, QStringLiteral("[0-9.]*"));
}

void NumberField::keyPressEvent(QKeyEvent* event)
{
    if (typesCharacter(event) && !onlyChars(event->text(), QStringLiteral("."))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

std::optional<double> NumberField::number() const
{
    return db::parseNumber(text());
}

double NumberField::requireNumber() const
{
    const QString caption = accessibleName().isEmpty() ? QStringLiteral("数字") : accessibleName();
    return db::requireNumber(caption, text());
}

DateTextField::DateTextField(QWidget* parent) : QLineEdit(parent)
{
    // The keys type digits and "-"; the short form a window fills in keeps its own separators,
    // and stays editable with them.
    QString separators;
    for (const QChar c : db::shortDateFormat(locale())) {
        if (!c.isLetter() && c != QLatin1Char('-') && !separators.contains(c))
            separators += c;
    }
    restrictTo(this, QStringLiteral("[0-9\\-") + QRegularExpression::escape(separators) + QStringLiteral("]*"));
}

void DateTextField::keyPressEvent(QKeyEvent* event)
{
    if (typesCharacter(event) && !onlyChars(event->text(), QStringLiteral("-"))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

PickList::PickList(Keys keys, QWidget* parent) : QComboBox(parent), m_keys(keys)
{
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumContentsLength(8);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The open list would jump to an entry by its first letter; nothing is picked by typing.
    view()->installEventFilter(this);
}

bool PickList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (typesCharacter(key) && key->key() != Qt::Key_Space)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void PickList::refill(const QStringList& values)
{
    const QString shown = currentText();
    // Hashed, in order: a register of tens of thousands of plots fills its list at once.
    QStringList unique = values;
    unique.removeDuplicates();
    const QSignalBlocker quiet(this);
    clear();
    addItems(unique);
    setCurrentIndex(int(unique.indexOf(shown)));
}

void PickList::showOnly(const QString& entry)
{
    refill(entry.isEmpty() ? QStringList{} : QStringList{entry});
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void PickList::setText(const QString& text)
{
    int index = findText(text);
    if (index < 0 && !text.isEmpty()) {
        addItem(text);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

void PickList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (m_keys == Keys::BackspaceOnly)
            setCurrentIndex(-1);
        event->accept();
        return;
    // Moving between the fields, opening the list (Alt+Down, F4, Space) and stepping through its
    // entries, so that every list can be worked without a mouse.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        QComboBox::keyPressEvent(event);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F4:
    case Qt::Key_Space:
        enterIfPending();
        QComboBox::keyPressEvent(event);
        return;
    default:
        // Typed characters pick nothing.
        event->accept();
        return;
    }
}

void PickList::wheelEvent(QWheelEvent* event)
{
    // Turning the wheel over a list is using it, as a click would be.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    enterIfPending();
    QComboBox::wheelEvent(event);
}

void PickList::showPopup()
{
    enterIfPending();
    QComboBox::showPopup();
}

void PickList::enterIfPending()
{
    if (!m_entryPending)
        return;
    m_entryPending = false;
    Q_EMIT entered();
}

// Coming back from the list's own popup is not entering the list. The focus a window gives the
// list as it opens, or again when the user comes back to it (after a message box, another window,
// or closing and reopening it), waits until the user opens or steps through the list: showing a
// window reads no list, and a list its window cut back meanwhile is read again when used.
void PickList::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    const bool returning = event->reason() == Qt::ActiveWindowFocusReason && m_awayWithWindow;
    const bool opening = event->reason() == Qt::ActiveWindowFocusReason && !m_awayWithWindow;
    m_awayWithWindow = false;
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (returning || (opening && !m_enteredAsWindowOpens))
        m_entryPending = true;
    else
        Q_EMIT entered();
}

void PickList::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (event->reason() == Qt::ActiveWindowFocusReason) {
        m_awayWithWindow = true;
        return;
    }
    m_entryPending = false;
    Q_EMIT left();
}

} // namespace cropdesk::ui
