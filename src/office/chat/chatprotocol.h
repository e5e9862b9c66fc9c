#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

// The chat room's messages travel as GBK text (written here with GB18030, which encodes every
// GBK character the same way and any other character too), without length or terminator: a
// message is a command word, "@" and its data.
namespace cropdesk::office::chat {

inline constexpr quint16 kDefaultPort = 5555;
// The most one message may hold before its sender is taken to be broken; a chat line is far
// shorter, and no buffer grows without bound.
inline constexpr qsizetype kMessageLimit = 64 * 1024;

QByteArray encode(const QString& text);

// A nickname as the room shows it: compatibility forms folded (full-width letters), blanks
// collapsed, control and invisible characters (zero-width space, direction marks and overrides)
// taken out, so no one can pass for another name; "@" and "^", which separate the fields of the
// online list, become "_"; at most kNicknameLimit characters. Empty when nothing visible is left.
inline constexpr qsizetype kNicknameLimit = 20;
QString cleanNickname(const QString& wanted);

// A talk's text on one line: each line break shows as "⏎" and other control and invisible
// characters are taken out, so no talk can look like a line from another sender.
QString oneLine(const QString& text);

// Sent by the client.
QString nicknameMessage(const QString& nickname);
QString talkMessage(const QString& target, const QString& text);
// Sent by the server. `entries` are name and further data, written name^data@ each.
QString userListMessage(const QList<std::pair<QString, QString>>& entries);
QString forwardedTalkMessage(const QString& sender, const QString& text);
QString leaveMessage(const QString& name);

// A message as the client reads it; anything not understood is Other.
struct ServerMessage
{
    enum class Kind
    {
        UserList,
        Talk,
        Leave,
        Other
    };
    Kind kind = Kind::Other;
    QStringList names; // UserList: the names in order
    QString sender;    // Talk
    QString text;      // Talk
    QString name;      // Leave
};
ServerMessage parseServerMessage(const QString& message);

// A message as the server reads it.
struct ClientMessage
{
    enum class Kind
    {
        Nickname,
        Talk,
        Other
    };
    Kind kind = Kind::Other;
    QString nickname;
    QString target;
    QString text;
};
ClientMessage parseClientMessage(const QString& message);

// Turns the blocks one connection delivers into messages. Every block that ends on a
// character boundary closes a message; a block that ends inside a character (a message the
// network split) waits for the rest. One stateful decoder per connection, so a character
// split over two reads decodes whole.
class MessageReader
{
public:
    MessageReader();
    // The message completed by `block`, if any. Once a message would grow past kMessageLimit
    // the reader drops it and every later block: the sender is broken.
    std::optional<QString> feed(const QByteArray& block);
    bool overflowed() const { return m_overflowed; }

private:
    QStringDecoder m_decoder;
    QString m_pending;
    qsizetype m_pendingBytes = 0;
    int m_state = 0; // bytes of a GB18030 character seen so far
    bool m_overflowed = false;
};

} // namespace cropdesk::office::chat
