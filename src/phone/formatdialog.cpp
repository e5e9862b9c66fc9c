/*
 * Builds a modal dialog that lists the offered formats in a combo box, with OK and Cancel buttons.
 * choose runs it on the stack and reads the selection back through format, which indexes the same
 * list the combo box was filled from.
 */
#include "phone/formatdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace cropdesk::phone {

FormatDialog::FormatDialog(const WaveFormat& preset, QWidget* parent)
    : QDialog(parent), m_formats(offeredFormats())
{
    setWindowTitle(QStringLiteral("声音选定"));
    m_list = new QComboBox(this);
    m_list->setAccessibleName(QStringLiteral("格式："));
    for (const WaveFormat& format : std::as_const(m_formats))
        m_list->addItem(format.name());
    // A preset not in the list gives index -1, so the first offered format is selected.
    m_list->setCurrentIndex(std::max<qsizetype>(0, m_formats.indexOf(preset)));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    for (auto [which, text] :
         {std::pair{QDialogButtonBox::Ok, "确定"}, std::pair{QDialogButtonBox::Cancel, "取消"}}) {
        QPushButton* button = buttons->button(which);
        button->setText(QString::fromUtf8(text));
        // Accessible names follow the visible texts, so screen readers announce the same labels.
        button->setAccessibleName(button->text());
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QFormLayout(this);
    layout->addRow(new QLabel(QStringLiteral("格式："), this), m_list);
    layout->addRow(buttons);
}

WaveFormat FormatDialog::format() const
{
    // An index outside the list, such as -1 when nothing is selected, falls back to GSM 6.10.
    return m_formats.value(m_list->currentIndex(), gsm610());
}

std::optional<WaveFormat> FormatDialog::choose(QWidget* parent, const WaveFormat& preset)
{
    FormatDialog dialog(preset, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.format();
}

} // namespace cropdesk::phone
