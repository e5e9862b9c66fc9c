/*
 * Opens the default output and input devices through Qt Multimedia as 16-bit mono streams at the
 * caller's rate, and owns the sink and source until close or destruction. Each open replaces any
 * earlier sink or source of its kind, and a failed open leaves that member empty. The stored
 * volume is applied to each new sink, so setVolume may come before or after openPlayback.
 */
#include "phone/audiodevices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>

namespace cropdesk::phone {

namespace {

QAudioFormat samplesAt(int sampleRate)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Datagrams are queued for playback as they arrive, a second of audio each: room for a few of them.
constexpr int PlaybackSeconds = 3;

} // namespace

SystemAudioDevices::SystemAudioDevices() = default;

SystemAudioDevices::~SystemAudioDevices()
{
    close();
}

QIODevice* SystemAudioDevices::openPlayback(int sampleRate, int* error)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        *error = QAudio::OpenError;
        return nullptr;
    }
    m_sink = std::make_unique<QAudioSink>(device, samplesAt(sampleRate));
    // Room for three seconds of samples: at 8000 Hz that is 8000 × 2 × 3 = 48000 bytes.
    m_sink->setBufferSize(sampleRate * int(sizeof(qint16)) * PlaybackSeconds);
    m_sink->setVolume(m_volume / 65535.0);
    QIODevice* io = m_sink->start();
    // A start that yields no device but reports no error still fails, reported as OpenError.
    // `error` must point to writable storage whenever null is returned.
    if (!io || m_sink->error() != QAudio::NoError) {
        *error = m_sink->error() != QAudio::NoError ? m_sink->error() : QAudio::OpenError;
        m_sink.reset();
        return nullptr;
    }
    return io;
}

QIODevice* SystemAudioDevices::openCapture(int sampleRate, int* error)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        *error = QAudio::OpenError;
        return nullptr;
    }
    m_source = std::make_unique<QAudioSource>(device, samplesAt(sampleRate));
    QIODevice* io = m_source->start();
    if (!io || m_source->error() != QAudio::NoError) {
        *error = m_source->error() != QAudio::NoError ? m_source->error() : QAudio::OpenError;
        m_source.reset();
        return nullptr;
    }
    return io;
}

void SystemAudioDevices::close()
{
    if (m_source)
        m_source->stop();
    if (m_sink)
        m_sink->stop();
    m_source.reset();
    m_sink.reset();
}

void SystemAudioDevices::setVolume(quint16 level)
{
    m_volume = level;
    if (m_sink)
        m_sink->setVolume(level / 65535.0);
}

} // namespace cropdesk::phone
