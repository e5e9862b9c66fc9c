#include "office/chat/chatserver.h"

#include "office/chat/chatprotocol.h"

#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace cropdesk::office::chat {

namespace {

// Messages have no terminator, so two sent back to back could reach a client in one read and
// be taken for one. Each client gets its messages one at a time with this pause between them.
constexpr int kPauseMs = 40;
// A client that leaves this much unread is not listening; it is dropped.
constexpr qint64 kUnreadLimit = 1024 * 1024;
constexpr int kNicknameLimit = 20;

// "@" and "^" separate the fields of the online list, so a name cannot hold them.
QString cleanNickname(const QString& wanted)
{
    QString name = wanted.simplified();
    name.replace(u'@', u'_').replace(u'^', u'_');
    name.truncate(kNicknameLimit);
    return name.isEmpty() ? QStringLiteral("Tillora") : name;
}

} // namespace

struct ChatServer::Peer
{
    QTcpSocket* socket = nullptr;
    MessageReader reader;
    QString name;
    QQueue<QByteArray> outbox;
    QTimer pause;
};

ChatServer::ChatServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ChatServer::accept);
}

ChatServer::~ChatServer() = default;

bool ChatServer::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 ChatServer::port() const
{
    return m_server->serverPort();
}

QString ChatServer::errorString() const
{
    return m_server->errorString();
}

QStringList ChatServer::names() const
{
    QStringList names;
    for (const auto& peer : m_peers) {
        if (!peer->name.isEmpty())
            names << peer->name;
    }
    return names;
}

void ChatServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto peer = std::make_unique<Peer>();
        Peer* raw = peer.get();
        raw->socket = socket;
        socket->setParent(this);
        raw->pause.setSingleShot(true);
        raw->pause.setInterval(kPauseMs);
        connect(&raw->pause, &QTimer::timeout, this, [this, raw] { sendNext(raw); });
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { read(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); });
        m_peers.push_back(std::move(peer));
    }
}

void ChatServer::read(Peer* peer)
{
    const std::optional<QString> message = peer->reader.feed(peer->socket->readAll());
    if (peer->reader.overflowed()) {
        drop(peer);
        return;
    }
    if (message)
        handle(peer, *message);
}

void ChatServer::handle(Peer* peer, const QString& message)
{
    const ClientMessage parsed = parseClientMessage(message);
    switch (parsed.kind) {
    case ClientMessage::Kind::Nickname: {
        // One name per connection; a second nickname message changes nothing.
        if (!peer->name.isEmpty())
            return;
        peer->name = uniqueName(cleanNickname(parsed.nickname));
        QList<std::pair<QString, QString>> entries;
        for (const auto& other : m_peers) {
            if (!other->name.isEmpty())
                entries.append({other->name, other->socket->peerAddress().toString()});
        }
        // The newcomer is last, so every client greets the right name.
        std::stable_partition(entries.begin(), entries.end(),
                              [peer](const auto& entry) { return entry.first != peer->name; });
        const QString list = userListMessage(entries);
        for (const auto& other : m_peers) {
            if (!other->name.isEmpty())
                send(other.get(), list);
        }
        emit namesChanged();
        break;
    }
    case ClientMessage::Kind::Talk:
        if (peer->name.isEmpty())
            return;
        if (Peer* target = find(parsed.target))
            send(target, forwardedTalkMessage(peer->name, parsed.text));
        break;
    case ClientMessage::Kind::Other:
        break;
    }
}

void ChatServer::drop(Peer* peer)
{
    const auto it =
        std::find_if(m_peers.begin(), m_peers.end(), [peer](const auto& p) { return p.get() == peer; });
    if (it == m_peers.end())
        return;
    std::unique_ptr<Peer> gone = std::move(*it);
    m_peers.erase(it);
    gone->pause.stop();
    gone->socket->disconnect(this);
    gone->socket->abort();
    gone->socket->deleteLater();
    if (gone->name.isEmpty())
        return;
    for (const auto& other : m_peers) {
        if (!other->name.isEmpty())
            send(other.get(), leaveMessage(gone->name));
    }
    emit namesChanged();
}

void ChatServer::send(Peer* peer, const QString& message)
{
    peer->outbox.enqueue(encode(message));
    if (!peer->pause.isActive())
        sendNext(peer);
}

void ChatServer::sendNext(Peer* peer)
{
    if (peer->outbox.isEmpty())
        return;
    if (peer->socket->bytesToWrite() > kUnreadLimit) {
        // Dropping from inside a loop over the peers would pull the ground from under it.
        QTimer::singleShot(0, this, [this, socket = QPointer<QTcpSocket>(peer->socket)] {
            for (const auto& candidate : m_peers) {
                if (socket && candidate->socket == socket) {
                    drop(candidate.get());
                    return;
                }
            }
        });
        peer->outbox.clear();
        return;
    }
    peer->socket->write(peer->outbox.dequeue());
    peer->pause.start();
}

QString ChatServer::uniqueName(const QString& wanted) const
{
    QString name = wanted;
    for (int n = 2; find(name); ++n)
        name = wanted + u'(' + QString::number(n) + u')';
    return name;
}

ChatServer::Peer* ChatServer::find(const QString& name) const
{
    for (const auto& peer : m_peers) {
        if (!peer->name.isEmpty() && peer->name == name)
            return peer.get();
    }
    return nullptr;
}

} // namespace cropdesk::office::chat
