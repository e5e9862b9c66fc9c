#pragma once

#include <QIODevice>

#include <memory>

class QAudioSink;
class QAudioSource;

namespace cropdesk::phone {

// The sound devices a call records from and plays into, in 16-bit mono samples at the format's
// rate; the devices convert to whatever the hardware wants. Tests put plain QIODevices here.
class AudioDevices
{
public:
    virtual ~AudioDevices() = default;

    // The device decoded samples are written to, or null with the system's error number in `error`.
    virtual QIODevice* openPlayback(int sampleRate, int* error) = 0;
    // The device recorded samples are read from (it signals readyRead), or null with the error number.
    virtual QIODevice* openCapture(int sampleRate, int* error) = 0;
    // Stops and closes both; samples not yet played or sent are discarded.
    virtual void close() = 0;
    // Playback volume of each channel, 0 to 65535.
    virtual void setVolume(quint16 level) = 0;
};

// The machine's default recording and playback devices through Qt Multimedia.
class SystemAudioDevices final : public AudioDevices
{
public:
    SystemAudioDevices();
    ~SystemAudioDevices() override;

    QIODevice* openPlayback(int sampleRate, int* error) override;
    QIODevice* openCapture(int sampleRate, int* error) override;
    void close() override;
    void setVolume(quint16 level) override;

private:
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QAudioSource> m_source;
    quint16 m_volume = 65535;
};

} // namespace cropdesk::phone
