#pragma once

#include <QByteArray>

#include <cmath>
#include <numbers>

namespace cropdesk::phone::testing {

// `seconds` of a sine tone as 16-bit mono samples.
inline QByteArray tone(double frequency, int sampleRate, double seconds, double amplitude = 12000)
{
    const int count = int(sampleRate * seconds);
    QByteArray samples(count * int(sizeof(qint16)), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    for (int i = 0; i < count; ++i)
        out[i] = qint16(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / sampleRate)));
    return samples;
}

// The share of the samples' energy that lies at `frequency` (Goertzel), 0 to 1.
inline double energyShareAt(const QByteArray& samples, double frequency, int sampleRate)
{
    const auto* in = reinterpret_cast<const qint16*>(samples.constData());
    const qsizetype count = samples.size() / qsizetype(sizeof(qint16));
    if (count == 0)
        return 0;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
    double previous = 0, beforePrevious = 0, total = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double current = in[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
        total += double(in[i]) * in[i];
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A pure tone of N samples gives a Goertzel power of N/2 times its energy.
    return total > 0 ? power / (total * count / 2) : 0;
}

} // namespace cropdesk::phone::testing
