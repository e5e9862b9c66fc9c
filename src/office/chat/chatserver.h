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
// A nickname already online gets a number ("张三(2)"); a client that sends more than
// kMessageLimit without finishing a message, or does not read what it is sent, is dropped.
class ChatServer : public QObject
{
    Q_OBJECT

public:
    explicit ChatServer(QObject* parent = nullptr);
    ~ChatServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    // The names online, in the order they joined.
    QStringList names() const;

Q_SIGNALS:
    void namesChanged();

private:
    struct Peer;

    void accept();
    void read(Peer* peer);
    void handle(Peer* peer, const QString& message);
    void drop(Peer* peer);
    void send(Peer* peer, const QString& message);
    void sendNext(Peer* peer);
    QString uniqueName(const QString& wanted) const;
    Peer* find(const QString& name) const;

    QTcpServer* m_server = nullptr;
    std::vector<std::unique_ptr<Peer>> m_peers;
};

} // namespace cropdesk::office::chat
