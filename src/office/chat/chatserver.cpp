/*
 * Runs the chat room over QTcpServer: each accepted socket gets a Peer owned by m_peers, its bytes
 * pass through that Peer's MessageReader, and handle() parses each complete message to name the
 * peer or forward a talk. Nothing is written to a socket directly: send() encodes a message and
 * queues it on the receiver's per-sender queues, and sendNext() writes one at a time, restarting
 * the receiver's pause timer after each. Queued bytes are counted per sender (backlog,
 * backlogBytes) and in total (m_queuedBytes); sendNext() and drop() give back what send() added.
 * Peers leave only through drop(), reached from the socket's disconnected signal or, deferred,
 * from dropLater().
 */
#include "office/chat/chatserver.h"

#include "office/chat/chatprotocol.h"

#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>

namespace cropdesk::office::chat {

namespace {

// What the server itself sends (online lists, leave notices) waits under this sender.
constexpr quint64 kServerId = 0;
// Online lists and leave notices one client may have waiting; past that it is not keeping up.
constexpr int kServerBacklog = 4 * ChatServer::kMaxClients;

} // namespace

struct ChatServer::Peer
{
    // Taken from ++m_lastId, so it starts at 1 and never equals kServerId; queues and deferred
    // drops refer to peers by id, which byId() turns into null once the peer is gone.
    quint64 id = 0;
    QTcpSocket* socket = nullptr;
    MessageReader reader;
    QString name;
    QString address;
    // What waits for this client, one queue per sender, taken in turn.
    struct Source
    {
        quint64 from;
        QQueue<QByteArray> messages;
    };
    // send() reuses the Source already present for a sender, so each sender id appears at most
    // once here.
    std::deque<Source> waiting;
    // Single-shot and kPauseMs long; while it runs, send() only queues, and its timeout calls
    // sendNext().
    QTimer pause;
    bool dropping = false;
    // What this client sent that still waits for others.
    int backlog = 0;
    qint64 backlogBytes = 0;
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

QString ChatServer::who(const Peer* peer) const
{
    return peer->name.isEmpty() ? peer->address : QStringLiteral("%1（%2）").arg(peer->name, peer->address);
}

void ChatServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Unnamed connections count too, so a socket that never sends a nickname still holds one
        // of the kMaxClients slots.
        if (m_peers.size() >= std::size_t(kMaxClients)) {
            emit logged(QStringLiteral("拒绝 %1 的连接：已有 %2 个连接").arg(socket->peerAddress().toString()).arg(kMaxClients));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Qt reads no more from the network than this until the reader took it.
        socket->setReadBufferSize(kMessageLimit);
        auto peer = std::make_unique<Peer>();
        Peer* raw = peer.get();
        raw->id = ++m_lastId;
        raw->socket = socket;
        raw->address = socket->peerAddress().toString();
        raw->pause.setSingleShot(true);
        raw->pause.setInterval(kPauseMs);
        // These lambdas hold the raw Peer pointer; drop() stops the timer and disconnects the
        // socket from this server before the Peer is destroyed, so neither fires on a freed Peer.
        connect(&raw->pause, &QTimer::timeout, this, [this, raw] { sendNext(raw); });
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { read(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); });
        m_peers.push_back(std::move(peer));
    }
}

void ChatServer::read(Peer* peer)
{
    if (peer->dropping) {
        peer->socket->readAll();
        return;
    }
    const std::optional<QString> message = peer->reader.feed(peer->socket->readAll());
    // Checked before the message: an overflowing block yields no message and leaves the reader
    // overflowed for good.
    if (peer->reader.overflowed()) {
        dropLater(peer, QStringLiteral("一条消息超过 %1 字节").arg(kMessageLimit));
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
        const QString cleaned = cleanNickname(parsed.nickname);
        // A name that cleans to nothing gets the fixed fallback, which uniqueName() may still
        // number.
        peer->name = uniqueName(cleaned.isEmpty() ? QStringLiteral("Tillora") : cleaned);
        QList<std::pair<QString, QString>> entries;
        for (const auto& other : m_peers) {
            if (!other->name.isEmpty())
                entries.append({other->name, other->address});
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
        // An unknown target drops the talk silently; passing peer as the sender charges the
        // forwarded bytes against that peer's backlog.
        if (Peer* target = find(parsed.target))
            send(target, forwardedTalkMessage(peer->name, oneLine(parsed.text)), peer);
        break;
    case ClientMessage::Kind::Other:
        break;
    }
}

void ChatServer::dropLater(Peer* peer, const QString& why)
{
    if (peer->dropping)
        return;
    peer->dropping = true;
    emit logged(QStringLiteral("断开 %1：%2").arg(who(peer), why));
    // Dropping from inside a loop over the peers would pull the ground from under it.
    QTimer::singleShot(0, this, [this, id = peer->id] {
        if (Peer* gone = byId(id))
            drop(gone);
    });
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
    // Removing this server's connections first keeps abort()'s disconnected signal from calling
    // drop() again and keeps later readyRead signals off the freed Peer.
    gone->socket->disconnect(this);
    gone->socket->abort();
    gone->socket->deleteLater();

    // What waited for it goes, and so does what it sent that still waits for others.
    for (const Peer::Source& source : gone->waiting) {
        Peer* sender = byId(source.from);
        for (const QByteArray& bytes : source.messages) {
            m_queuedBytes -= bytes.size();
            if (sender) {
                --sender->backlog;
                sender->backlogBytes -= bytes.size();
            }
        }
    }
    // Only the total needs giving back here, as the leaving peer's own counters go with it.
    for (const auto& other : m_peers) {
        auto& waiting = other->waiting;
        const auto source = std::find_if(waiting.begin(), waiting.end(),
                                         [&gone](const Peer::Source& s) { return s.from == gone->id; });
        if (source == waiting.end())
            continue;
        for (const QByteArray& bytes : source->messages)
            m_queuedBytes -= bytes.size();
        waiting.erase(source);
    }

    // A peer that never named itself was never announced, so it leaves without a notice.
    if (gone->name.isEmpty())
        return;
    for (const auto& other : m_peers) {
        if (!other->name.isEmpty())
            send(other.get(), leaveMessage(gone->name));
    }
    emit namesChanged();
}

void ChatServer::send(Peer* peer, const QString& message, Peer* from)
{
    if (peer->dropping || (from && from->dropping))
        return;
    const QByteArray bytes = encode(message);
    const quint64 fromId = from ? from->id : kServerId;
    auto source = std::find_if(peer->waiting.begin(), peer->waiting.end(),
                               [fromId](const Peer::Source& s) { return s.from == fromId; });
    const qsizetype queued = source == peer->waiting.end() ? 0 : source->messages.size();
    if (from) {
        // Example with kSenderBacklog 50: a sender with 50 messages still waiting anywhere is
        // dropped on its 51st, and that message is not queued.
        if (from->backlog + 1 > kSenderBacklog || from->backlogBytes + bytes.size() > kSenderBacklogBytes) {
            dropLater(from, QStringLiteral("发送过快，%1 条消息还在等待发出").arg(from->backlog));
            return;
        }
        if (m_queuedBytes + bytes.size() > kQueuedLimit) {
            dropLater(from, QStringLiteral("服务器待发的消息已达 %1 字节").arg(m_queuedBytes));
            return;
        }
        ++from->backlog;
        from->backlogBytes += bytes.size();
    } else if (queued >= kServerBacklog) {
        dropLater(peer, QStringLiteral("没有接收消息，%1 条通知还在等待发出").arg(queued));
        return;
    }
    if (source == peer->waiting.end()) {
        peer->waiting.push_back({fromId, {}});
        source = std::prev(peer->waiting.end());
    }
    source->messages.enqueue(bytes);
    m_queuedBytes += bytes.size();
    if (!peer->pause.isActive())
        sendNext(peer);
}

void ChatServer::sendNext(Peer* peer)
{
    if (peer->waiting.empty() || peer->dropping)
        return;
    // More than kUnreadLimit still unwritten means the client is not reading; checking before
    // dequeuing leaves the counters for drop() to settle.
    if (peer->socket->bytesToWrite() > kUnreadLimit) {
        dropLater(peer, QStringLiteral("没有接收消息，未读的已超过 %1 字节").arg(kUnreadLimit));
        return;
    }
    // One message of the sender whose turn it is; that sender then waits behind the others.
    Peer::Source source = std::move(peer->waiting.front());
    peer->waiting.pop_front();
    const QByteArray bytes = source.messages.dequeue();
    m_queuedBytes -= bytes.size();
    if (Peer* sender = byId(source.from)) {
        --sender->backlog;
        sender->backlogBytes -= bytes.size();
    }
    if (!source.messages.isEmpty())
        peer->waiting.push_back(std::move(source));
    peer->socket->write(bytes);
    // Restarted after every write, so one client gets at most one message per kPauseMs; 50 waiting
    // messages take about two seconds.
    peer->pause.start();
}

QString ChatServer::uniqueName(const QString& wanted) const
{
    QString name = wanted;
    // Tries wanted, then wanted(2), wanted(3) and so on until no named peer holds the name.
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

ChatServer::Peer* ChatServer::byId(quint64 id) const
{
    if (id == kServerId)
        return nullptr;
    for (const auto& peer : m_peers) {
        if (peer->id == id)
            return peer.get();
    }
    return nullptr;
}

} // namespace cropdesk::office::chat
