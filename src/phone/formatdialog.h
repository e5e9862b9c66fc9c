#pragma once

#include "phone/waveformat.h"

#include <QDialog>

#include <optional>

class QComboBox;

namespace cropdesk::phone {

// Chooses the audio format of a call among the formats the phone can encode.
class FormatDialog : public QDialog
{
    Q_OBJECT

public:
    FormatDialog(const WaveFormat& preset, QWidget* parent = nullptr);

    WaveFormat format() const;

    // The format the user picks, starting from `preset`; nothing when cancelled.
    static std::optional<WaveFormat> choose(QWidget* parent, const WaveFormat& preset);

private:
    QList<WaveFormat> m_formats;
    QComboBox* m_list = nullptr;
};

} // namespace cropdesk::phone
