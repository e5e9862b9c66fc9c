#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <optional>

class QDateEdit;

namespace cropdesk::ui {

// A date field whose calendar drops down from it, as the screens pick date ranges and expiries;
// it shows the short date form with a four-digit year.
QDateEdit* makeDatePicker(QWidget* parent = nullptr);

// A login password field: at most six characters, each shown as "*".
QLineEdit* makePasswordField(QWidget* parent = nullptr);

// Takes digits, the decimal point and Backspace; every other typed character is swallowed.
// A second point is not prevented while typing, so the text is checked before it is used.
class NumberField : public QLineEdit
{
    Q_OBJECT

public:
    explicit NumberField(QWidget* parent = nullptr);

    // The typed number, or nothing when the text is not one ("", ".", "1.2.3").
    std::optional<double> number() const;
    // The typed number; throws db::InputError naming the field when the text is not one.
    double requireNumber() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A date typed by hand: digits, "-" and Backspace. A date set in the short form keeps its
// separators and can be edited as it is.
class DateTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateTextField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A drop-down list the user picks from without typing: the keyboard opens it (Alt+Down, F4,
// Space) and steps through it (arrow keys), typed characters are dropped. Lists filled from the
// database are refilled each time the user enters them: connect entered() and call refill(). The
// focus a window gives a list when it opens, or when the user comes back to the window, is not
// entering: the list is entered when the user next opens, steps through or scrolls it.
class PickList : public QComboBox
{
    Q_OBJECT

public:
    enum class Keys { None, BackspaceOnly };

    explicit PickList(Keys keys = Keys::None, QWidget* parent = nullptr);

    // Replaces the entries with `values`, each once, in their order; the shown text stays when
    // it is still among them.
    void refill(const QStringList& values);
    // Holds `entry` alone and chosen (nothing when it is empty): what a window shows of a list
    // before the user enters it and it is read whole.
    void showOnly(const QString& entry);
    QString text() const { return currentText(); }
    void setText(const QString& text);
    // For a list its window works with as it opens: the window's first focus enters it.
    void setEnteredAsWindowOpens(bool entered) { m_enteredAsWindowOpens = entered; }

Q_SIGNALS:
    // The user moved into the list (not just back from its own popup or another window).
    void entered();
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

public:
    void showPopup() override;

private:
    void enterIfPending();

    Keys m_keys;
    bool m_awayWithWindow = false;
    bool m_entryPending = false;
    bool m_enteredAsWindowOpens = false;
};

} // namespace cropdesk::ui
