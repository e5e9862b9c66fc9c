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

// Characters that show nothing or steer how others show: controls, format characters (zero-width
// space and joiners, direction marks, embeddings, overrides and isolates, the byte-order mark),
// private and unassigned code points, and the letters that render blank.
bool invisible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return true;
    default:
        break;
    }
    switch (c) {
    case 0x115F: // Hangul fillers
    case 0x1160:
    case 0x3164:
    case 0xFFA0:
    case 0x2800: // Braille blank
    case 0x180E: // Mongolian vowel separator
    case 0x034F: // combining grapheme joiner
        return true;
    default:
        return false;
    }
}

QString withoutInvisible(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (!invisible(c))
            kept += QChar::fromUcs4(c);
    }
    return kept;
}

} // namespace

QString cleanNickname(const QString& wanted)
{
    QString name = wanted.normalized(QString::NormalizationForm_KC);
    // Line and paragraph separators are blanks here; simplified() folds them with the others.
    name = withoutInvisible(name.simplified()).simplified();
    name.replace(u'@', u'_').replace(u'^', u'_');
    QStringView kept(name);
    // Never cut a character in two.
    if (kept.size() > kNicknameLimit)
        kept = kept.left(kNicknameLimit - (kept.at(kNicknameLimit - 1).isHighSurrogate() ? 1 : 0));
    return kept.trimmed().toString();
}

QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QStringLiteral("\u23CE"));
    for (const QChar breaking : {QChar(u'\n'), QChar(u'\r'), QChar(u'\v'), QChar(u'\f'), QChar(0x85), QChar(0x2028), QChar(0x2029)})
        line.replace(breaking, QChar(0x23CE));
    line.replace(u'\t', u' ');
    return withoutInvisible(line);
}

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
