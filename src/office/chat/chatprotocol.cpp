#include "office/chat/chatprotocol.h"

#include <QStringEncoder>

namespace cropdesk::office::chat {

namespace {

const QString kNickname = QStringLiteral("昵称");
const QString kTalk = QStringLiteral("交谈");
const QString kUserList = QStringLiteral("添加用户");
const QString kLeave = QStringLiteral("离开");
const QChar kSeparator = u'@';
const QString kTargetPrefix = QStringLiteral("to");

const char* const kCodec = "GB18030";

// Splits "command@data" at the first "@".
std::pair<QString, QString> split(const QString& message)
{
    const qsizetype at = message.indexOf(kSeparator);
    if (at < 0)
        return {message, {}};
    return {message.left(at), message.mid(at + 1)};
}

} // namespace

QByteArray encode(const QString& text)
{
    QStringEncoder encoder(kCodec);
    return encoder.encode(text);
}

QString nicknameMessage(const QString& nickname)
{
    return kNickname + kSeparator + nickname;
}

QString talkMessage(const QString& target, const QString& text)
{
    return kTalk + kSeparator + kTargetPrefix + target + QStringLiteral("@  ") + text;
}

QString userListMessage(const QList<std::pair<QString, QString>>& entries)
{
    QString message = kUserList + kSeparator;
    for (const auto& [name, data] : entries)
        message += name + u'^' + data + kSeparator;
    return message;
}

QString forwardedTalkMessage(const QString& sender, const QString& text)
{
    return kTalk + kSeparator + sender + kSeparator + text;
}

QString leaveMessage(const QString& name)
{
    return kLeave + kSeparator + name;
}

ServerMessage parseServerMessage(const QString& message)
{
    const auto [command, data] = split(message);
    ServerMessage parsed;
    if (command == kUserList) {
        parsed.kind = ServerMessage::Kind::UserList;
        QStringList entries = data.split(kSeparator);
        // Every entry ends with "@", so the last piece is what follows the last entry.
        entries.removeLast();
        for (const QString& entry : std::as_const(entries))
            parsed.names << entry.section(u'^', 0, 0);
    } else if (command == kTalk) {
        parsed.kind = ServerMessage::Kind::Talk;
        std::tie(parsed.sender, parsed.text) = split(data);
    } else if (command == kLeave) {
        parsed.kind = ServerMessage::Kind::Leave;
        parsed.name = data;
    }
    return parsed;
}

ClientMessage parseClientMessage(const QString& message)
{
    const auto [command, data] = split(message);
    ClientMessage parsed;
    if (command == kNickname) {
        parsed.kind = ClientMessage::Kind::Nickname;
        parsed.nickname = data;
    } else if (command == kTalk && data.startsWith(kTargetPrefix) && data.contains(kSeparator)) {
        parsed.kind = ClientMessage::Kind::Talk;
        std::tie(parsed.target, parsed.text) = split(data.mid(kTargetPrefix.size()));
    }
    return parsed;
}

MessageReader::MessageReader() : m_decoder(kCodec) {}

std::optional<QString> MessageReader::feed(const QByteArray& block)
{
    if (m_overflowed || m_pendingBytes + block.size() > kMessageLimit) {
        m_overflowed = true;
        m_pending.clear();
        m_pendingBytes = 0;
        return std::nullopt;
    }
    // Follow the byte structure of GB18030 (one byte below 0x80; lead 0x81-0xFE, then one
    // trail byte, or a digit, a second lead and a digit) only to know where characters end; the
    // decoder does the decoding and keeps a split character for the next block.
    for (const char c : block) {
        const auto b = static_cast<unsigned char>(c);
        switch (m_state) {
        case 0:
            m_state = (b >= 0x81 && b <= 0xFE) ? 1 : 0;
            break;
        case 1:
            m_state = (b >= 0x30 && b <= 0x39) ? 2 : 0;
            break;
        case 2:
            m_state = (b >= 0x81 && b <= 0xFE) ? 3 : 0;
            break;
        default:
            m_state = 0;
            break;
        }
    }
    m_pending += m_decoder.decode(block);
    m_pendingBytes += block.size();
    if (m_state != 0)
        return std::nullopt;
    QString message = std::exchange(m_pending, {});
    m_pendingBytes = 0;
    return message;
}

} // namespace cropdesk::office::chat
