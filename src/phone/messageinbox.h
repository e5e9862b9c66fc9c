#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace cropdesk::phone {

// Listens for message datagrams "<number>|<text>" from anyone.
class MessageInbox : public QObject
{
    Q_OBJECT

public:
    explicit MessageInbox(QObject* parent = nullptr);

    // False when the port cannot be bound (see errorString).
    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const { return m_socket.errorString(); }

signals:
    void messageArrived(const QHostAddress& sender, const QByteArray& text);

private:
    void receive();

    QUdpSocket m_socket;
};

} // namespace cropdesk::phone
