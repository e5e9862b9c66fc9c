#pragma once

#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace cropdesk::office::chat {

// The chat-room server: registers each client's nickname, announces the online list to
// everyone when someone joins, forwards a talk to its target only and announces who left.
// A nickname is cleaned of invisible characters (cleanNickname()) and one already online gets a
// number ("张三(2)"); a talk goes out on one line (oneLine()).
//
// Each client gets its messages one at a time, kPauseMs apart. What waits for a client is kept
// per sender and sent in turn, one message of each sender, so a flood from one client holds
// nobody else's talk back. Memory stays bounded whatever clients send: at most kMaxClients
// connections, each read kMessageLimit at most at a time; a sender with more than
// kSenderBacklog messages (or kSenderBacklogBytes) still waiting, or whose talk would take the
// room's waiting messages past kQueuedLimit, is flooding and is dropped; so is a client that
// leaves more than kUnreadLimit unread or sends more than kMessageLimit without finishing a
// message. Each drop is told by logged().
class ChatServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPauseMs = 40;
    static constexpr int kMaxClients = 64;
    static constexpr int kSenderBacklog = 50; // two seconds of pauses
    static constexpr qint64 kSenderBacklogBytes = 512 * 1024;
    static constexpr qint64 kQueuedLimit = 8 * 1024 * 1024;
    static constexpr qint64 kUnreadLimit = 256 * 1024;

    explicit ChatServer(QObject* parent = nullptr);
    ~ChatServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    // The names online, in the order they joined.
    QStringList names() const;

Q_SIGNALS:
    void namesChanged();
    // A line for the server's log: a client refused or dropped, and why.
    void logged(const QString& line);

private:
    struct Peer;

    void accept();
    void read(Peer* peer);
    void handle(Peer* peer, const QString& message);
    // Drops `peer` once the current event is handled, saying why in the log.
    void dropLater(Peer* peer, const QString& why);
    void drop(Peer* peer);
    // Queues `message` for `peer`; `from` is the sending peer, null for the server's own.
    void send(Peer* peer, const QString& message, Peer* from = nullptr);
    void sendNext(Peer* peer);
    QString uniqueName(const QString& wanted) const;
    Peer* find(const QString& name) const;
    Peer* byId(quint64 id) const;
    QString who(const Peer* peer) const;

    QTcpServer* m_server = nullptr;
    std::vector<std::unique_ptr<Peer>> m_peers;
    quint64 m_lastId = 0;
    qint64 m_queuedBytes = 0; // all messages waiting for any client
};

} // namespace cropdesk::office::chat
