#pragma once

#include <QIODevice>

namespace cropdesk::phone::testing {

// A recording device stand-in: samples fed in are read out once, with readyRead as they come.
class FifoDevice : public QIODevice
{
public:
    FifoDevice() { open(QIODevice::ReadOnly); }

    void feed(const QByteArray& samples)
    {
        m_data += samples;
        emit readyRead();
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_data.size());
        std::memcpy(data, m_data.constData(), size_t(n));
        m_data.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
};

} // namespace cropdesk::phone::testing
