/*
 * Receives message datagrams on a bound UDP socket and emits each one's sender and parsed text.
 */
#include "phone/messageinbox.h"

#include "phone/datagrams.h"

#include <QNetworkDatagram>

namespace cropdesk::phone {

MessageInbox::MessageInbox(QObject* parent) : QObject(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &MessageInbox::receive);
}

bool MessageInbox::listen(const QHostAddress& address, quint16 port)
{
    return m_socket.bind(address, port);
}

void MessageInbox::receive()
{
    // Drains every queued datagram on each readyRead; a malformed one is still emitted, with empty
    // text.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        QHostAddress sender = datagram.senderAddress();
        bool isV4 = false;
        // An IPv4-mapped IPv6 sender becomes a plain IPv4 address, so it matches addresses written
        // in IPv4 form.
        if (const quint32 v4 = sender.toIPv4Address(&isV4); isV4)
            sender = QHostAddress(v4);
        emit messageArrived(sender, messageText(datagram.data()));
    }
}

} // namespace cropdesk::phone
