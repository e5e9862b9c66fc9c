/*
 * Generates random, mutated and well-formed inputs for three readers (the ini parser with
 * HjpzConfig, the chat protocol, and phone datagrams) and checks properties that must hold for any
 * input. Each public function builds one Fuzzer, which owns the seeded generator, the per-input
 * timer and the result. Every round calls start() before the parser runs and then expect() once
 * per property, so a slow parse is caught by the next expect. Inputs come three ways: raw random
 * bytes, byte-level edits of a valid sample, or text assembled from pieces(). A given seed and
 * round count always produces the same inputs, so a reported fault can be replayed.
 */
#include "parserfuzz.h"

#include "core/hjpzconfig.h"
#include "core/inifile.h"
#include "office/chat/chatprotocol.h"
#include "phone/datagrams.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>

namespace cropdesk::stress {

namespace {

// Only this many fault texts are kept per parser. Later faults are dropped, so the caller's
// violation count for a parser is capped here as well.
constexpr int kFaults = 10;
// A property that holds still counts as a fault once this many milliseconds have passed since
// start(). The time covers every check made before that expect, not just the parse.
constexpr qint64 kSlowMs = 1000;

// Texts that break naive parsers: separators of each format, quotes, SQL, backslashes,
// characters outside the BMP, a lone surrogate's bytes, control characters.
const QStringList& pieces()
{
    // Built once on first use and shared by text() and mutate(); any entry may be picked, so the
    // list must stay non-empty.
    static const QStringList list{QStringLiteral("["),
                                  QStringLiteral("]"),
                                  QStringLiteral("="),
                                  QStringLiteral(";"),
                                  QStringLiteral("#"),
                                  QStringLiteral("@"),
                                  QStringLiteral("^"),
                                  QStringLiteral("|"),
                                  QStringLiteral("to"),
                                  QStringLiteral("\r\n"),
                                  QStringLiteral("\n"),
                                  QStringLiteral("\r"),
                                  QStringLiteral("'"),
                                  QStringLiteral("\""),
                                  QStringLiteral("'; drop table zj; --"),
                                  QStringLiteral("\\"),
                                  QStringLiteral("\\\\HOME"),
                                  QStringLiteral("🌾"),
                                  QStringLiteral("𠀀"),
                                  QStringLiteral("服务器ip"),
                                  QStringLiteral("数据库"),
                                  QStringLiteral("类型"),
                                  QStringLiteral("端口"),
                                  QStringLiteral("昵称"),
                                  QStringLiteral("交谈"),
                                  QStringLiteral("添加用户"),
                                  QStringLiteral("离开"),
                                  QStringLiteral("99999999999999999999"),
                                  QStringLiteral("-1"),
                                  QStringLiteral("0"),
                                  QStringLiteral(" "),
                                  QString(QChar(0)),
                                  QStringLiteral("\t")};
    return list;
}

class Fuzzer
{
public:
    Fuzzer(quint32 seed, QString parser) : m_random(seed), m_parser(std::move(parser)) {}

    // Appends 0 to maxPieces parts, so the result may be empty. Each part is, one time in three, a
    // single UTF-16 unit drawn from 0x20 up to just below 0x9fa5; otherwise it is a whole entry of
    // pieces(). For example, text(3) yields between zero and three parts.
    QString text(int maxPieces)
    {
        QString out;
        const int count = m_random.bounded(maxPieces + 1);
        for (int i = 0; i < count; ++i) {
            if (m_random.bounded(3) == 0)
                out += QChar(char16_t(0x20 + m_random.bounded(0x9fa5 - 0x20)));
            else
                out += pieces().at(m_random.bounded(int(pieces().size())));
        }
        return out;
    }

    // Returns 0 to max bytes. The buffer starts uninitialised, but the loop below overwrites every
    // byte.
    QByteArray bytes(int max)
    {
        QByteArray out(m_random.bounded(max + 1), Qt::Uninitialized);
        for (char& c : out)
            c = char(m_random.bounded(256));
        return out;
    }

    // A few byte-level edits of a valid input: flips, inserts, deletes, copies, truncation.
    QByteArray mutate(QByteArray input)
    {
        // Applies between 1 and 8 edits, each to the result of the one before.
        const int edits = 1 + m_random.bounded(8);
        for (int i = 0; i < edits; ++i) {
            // The position is drawn from the current size. On an empty input it stays 0, so
            // inserts still have somewhere to go.
            const qsizetype at = input.isEmpty() ? 0 : m_random.bounded(int(input.size()));
            switch (m_random.bounded(6)) {
            case 0:
                if (!input.isEmpty())
                    input[at] = char(input.at(at) ^ (1 << m_random.bounded(8)));
                break;
            case 1:
                input.insert(at, char(m_random.bounded(256)));
                break;
            case 2:
                // Removes 0 to 7 bytes; QByteArray clips a removal that runs past the end.
                input.remove(at, m_random.bounded(8));
                break;
            case 3:
                // Copies up to 63 bytes from a random start inside the input, or an empty slice
                // when the start equals the size, and inserts them at the position.
                input.insert(at, input.mid(m_random.bounded(int(input.size()) + 1), m_random.bounded(64)));
                break;
            case 4:
                // Cuts the input to the position, so an edit at 0 empties it for the edits that
                // follow.
                input.truncate(at);
                break;
            default:
                // Inserts a whole piece as UTF-8 bytes, so multi-byte characters and separators
                // land inside valid structure.
                input.insert(at, pieces().at(m_random.bounded(int(pieces().size()))).toUtf8());
                break;
            }
        }
        return input;
    }

    // Draws from the same generator as the inputs, so the callers' choices stay in the one seeded
    // sequence and remain reproducible.
    int bounded(int n) { return m_random.bounded(n); }

    // Must be called once per input, before its checks: it restarts the slowness clock and counts
    // the input.
    void start()
    {
        m_timer.start();
        ++m_result.inputs;
    }

    // Records a fault once the input broke a property or took too long.
    void expect(bool holds, const QString& what, const QByteArray& input)
    {
        // Returns without a record only when the property held within the time limit. A property
        // that failed is recorded plainly; one that held but was slow gets " (slow)". The input
        // appears as hex of its first 200 bytes, i.e. at most 400 hex digits.
        if (holds && m_timer.elapsed() < kSlowMs)
            return;
        if (m_result.faults.size() < kFaults)
            m_result.faults << QStringLiteral("%1: %2%3 on %4")
                                   .arg(m_parser, what, holds ? QStringLiteral(" (slow)") : QString(),
                                        QString::fromLatin1(input.left(200).toHex()));
    }

    // Returns a copy, so the Fuzzer can keep running after it is read.
    FuzzResult result() const { return m_result; }

private:
    QRandomGenerator m_random;
    QString m_parser;
    QElapsedTimer m_timer;
    FuzzResult m_result;
};

// A well-formed file with CRLF line ends, a comment line, sections and keys. Mode 1 of
// fuzzIniFiles mutates it.
const QByteArray kIniSeed =
    "; 本文件由安装程序生成\r\n[服务器ip]\r\nip=192.168.1.10\r\n[SQL服务器名称]\r\n"
    "服务器名称=农场服务器\\HOME\r\n[数据库]\r\n类型=PostgreSQL\r\n主机=db.farm\r\n端口=6543\r\n"
    "用户=farm\r\n初始密码=1\r\n[自动备份]\r\n目录=备份\r\n时间=23:30\r\n保留份数=7\r\n";

// A key or value text without line breaks; keys also without the characters that end them.
QString oneLine(QString text, bool key)
{
    // Drops CR and LF in every case. For keys it also drops =, [, ], ; and #, then trims. Example:
    // the key text " a=b\n" becomes " a=b", then " ab", then "ab".
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (key)
        text.remove(QLatin1Char('='))
            .remove(QLatin1Char('['))
            .remove(QLatin1Char(']'))
            .remove(QLatin1Char(';'))
            .remove(QLatin1Char('#'));
    return text.trimmed();
}

} // namespace

// Each round feeds one input to IniFile and HjpzConfig and checks the round trip, a set-and-read
// value, the port range, and that a file accepted by the setup path stays accepted after it is
// rewritten.
FuzzResult fuzzIniFiles(quint32 seed, int rounds)
{
    Fuzzer fuzz(seed, QStringLiteral("ini"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("hjpz.ini"));
    for (int round = 0; round < rounds; ++round) {
        // Mode 0 gives up to 512 random bytes, mode 1 an edited kIniSeed, mode 2 up to 40 pieces
        // as UTF-8.
        const int mode = fuzz.bounded(3);
        const QByteArray input = mode == 0   ? fuzz.bytes(512)
                                 : mode == 1 ? fuzz.mutate(kIniSeed)
                                             : fuzz.text(40).toUtf8();
        fuzz.start();
        // What is written back reads back the same: a second round trip changes nothing.
        core::IniFile ini;
        ini.parse(input);
        // The first output normalises whatever the input held. The check compares the second
        // output with the first rather than with the input, since odd input need not survive
        // unchanged.
        const QByteArray once = ini.toBytes();
        ini.parse(once);
        fuzz.expect(ini.toBytes() == once, QStringLiteral("second round trip differs"), input);

        // A value set under any key reads back as set (trimmed, as the reader trims).
        const QString section = oneLine(fuzz.text(3), true);
        const QString key = oneLine(fuzz.text(3), true);
        const QString value = oneLine(fuzz.text(6), false);
        // An empty key is skipped; the section may be empty. The value is compared after trimming,
        // as oneLine already trimmed it.
        if (!key.isEmpty()) {
            ini.setValue(section, key, value);
            core::IniFile again;
            again.parse(ini.toBytes());
            fuzz.expect(again.value(section, key) == value,
                        QStringLiteral("value of [%1] %2 changed").arg(section, key), ini.toBytes());
        }

        // Each round overwrites the same file in the temporary folder. If the file cannot be
        // opened, the config checks for that round are skipped.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(input);
            file.close();
            core::HjpzConfig config = core::HjpzConfig::read(path);
            // Whatever port text the file holds, read() must leave the port within 0 to 65535.
            fuzz.expect(config.port >= 0 && config.port <= 65535, QStringLiteral("port out of range"), input);

            // A file the setup tool would take (as envsetup --init checks it) reads without a
            // problem once the tool has written its keys into it.
            config.backend = db::Backend::Sqlite;
            config.dataFolder = QStringLiteral("data");
            if (config.problem.isEmpty() && config.problemOnceWritten(path).isEmpty() && config.write(path))
                fuzz.expect(core::HjpzConfig::read(path).problem.isEmpty(),
                            QStringLiteral("a file the setup tool took is refused after it wrote it"), input);
        }
    }
    return fuzz.result();
}

// Each round checks that the protocol's own builders parse back, that nickname and one-line
// cleaning hold for random text, and that MessageReader copes with random, mutated or whole
// encoded messages cut at random points.
FuzzResult fuzzChat(quint32 seed, int rounds)
{
    using namespace office::chat;
    Fuzzer fuzz(seed, QStringLiteral("chat"));
    for (int round = 0; round < rounds; ++round) {
        const QString a = fuzz.text(6);
        const QString b = fuzz.text(12);
        // plainA is a without '@', and it is used for the target and sender fields so they can be
        // compared back exactly.
        const QString plainA = QString(a).remove(QLatin1Char('@'));
        const QList<QString> valid{nicknameMessage(a), talkMessage(plainA, b), userListMessage({{plainA, b}}),
                                   forwardedTalkMessage(plainA, b), leaveMessage(a)};
        // One of the five built messages, encoded, becomes the sample for modes 1 and 2.
        const QString message = valid.at(fuzz.bounded(int(valid.size())));
        const QByteArray sample = encode(message);
        const int mode = fuzz.bounded(3);
        // Mode 0 gives up to 256 random bytes, mode 1 the mutated sample, mode 2 the sample
        // unchanged. Only mode 2 expects the joined output to equal the message.
        const QByteArray input = mode == 0 ? fuzz.bytes(256) : mode == 1 ? fuzz.mutate(sample) : sample;
        fuzz.start();

        // The messages made here read back as made.
        fuzz.expect(parseClientMessage(nicknameMessage(a)).nickname == a, QStringLiteral("nickname"),
                    a.toUtf8());
        const ClientMessage talk = parseClientMessage(talkMessage(plainA, b));
        fuzz.expect(talk.kind == ClientMessage::Kind::Talk && talk.target == plainA &&
                        talk.text == QStringLiteral("  ") + b,
                    QStringLiteral("talk"), (plainA + QLatin1Char('|') + b).toUtf8());
        const ServerMessage forwarded = parseServerMessage(forwardedTalkMessage(plainA, b));
        fuzz.expect(forwarded.sender == plainA && forwarded.text == b, QStringLiteral("forwarded talk"),
                    (plainA + QLatin1Char('|') + b).toUtf8());

        // Whatever name is asked for, the room shows a short one without field separators,
        // controls or invisible characters; a talk stays on one line.
        const QString name = cleanNickname(a + b);
        // Format characters count as hidden along with control characters, because they are
        // invisible in the room list.
        const bool hidden = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        });
        fuzz.expect(name.size() <= kNicknameLimit && !name.contains(QLatin1Char('@')) &&
                        !name.contains(QLatin1Char('^')) && !hidden && name == name.trimmed(),
                    QStringLiteral("nickname not clean: %1").arg(name), (a + b).toUtf8());
        const QString line = office::chat::oneLine(b);
        fuzz.expect(!std::any_of(line.cbegin(), line.cend(),
                                 [](QChar c) { return c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029); }),
                    QStringLiteral("talk not on one line"), b.toUtf8());

        // Whatever arrives, cut anywhere, the reader neither crashes nor grows past its limit,
        // and a well-formed message comes out whole however the network split it.
        MessageReader reader;
        QString joined;
        // Each piece is 1 to the remaining byte count, so every byte is fed exactly once and the
        // loop always ends. For example, with 10 bytes left a piece is 1 to 10 bytes.
        for (qsizetype at = 0; at < input.size();) {
            const qsizetype piece = 1 + fuzz.bounded(int(input.size() - at));
            if (const std::optional<QString> read = reader.feed(input.mid(at, piece))) {
                fuzz.expect(read->size() <= kMessageLimit, QStringLiteral("message past the limit"), input);
                joined += *read;
                // The parse results are discarded; only the absence of a crash is tested on
                // whatever the reader emits.
                parseServerMessage(*read);
                parseClientMessage(*read);
            }
            at += piece;
        }
        if (mode == 2)
            fuzz.expect(joined == message, QStringLiteral("split message"), input);
    }
    return fuzz.result();
}

FuzzResult fuzzDatagrams(quint32 seed, int rounds)
{
    Fuzzer fuzz(seed, QStringLiteral("datagrams"));
    for (int round = 0; round < rounds; ++round) {
        const QByteArray text = fuzz.text(10).toUtf8();
        // The sample is the text's byte count plus one, a '|', then the text. For example, text
        // "ab" gives "3|ab".
        const QByteArray sample = QByteArray::number(text.size() + 1) + '|' + text;
        const QByteArray input = fuzz.bounded(2) == 0 ? fuzz.bytes(64) : fuzz.mutate(sample);
        fuzz.start();
        fuzz.expect(phone::messageText(sample) == text, QStringLiteral("message text"), sample);
        const QByteArray got = phone::messageText(input);
        const qsizetype bar = input.indexOf('|');
        // Whatever the input, the returned text must be a prefix of what follows the first '|',
        // and empty when there is no '|'.
        fuzz.expect(bar < 0 ? got.isEmpty() : input.mid(bar + 1).startsWith(got),
                    QStringLiteral("text beyond the datagram"), input);

        // Audio cut into datagrams: nothing lost, none too long, each of whole blocks.
        const int blockAlign = fuzz.bounded(3) == 0 ? fuzz.bounded(20000) - 100 : 1 + fuzz.bounded(700);
        const QByteArray audio(fuzz.bounded(40000), 'a');
        const QList<QByteArray> datagrams = phone::splitAudio(audio, blockAlign);
        // The checks treat any block size below 1 as 1.
        const qsizetype block = std::max(1, blockAlign);
        // The datagrams must join back to the audio. Each may be at most the larger of the block
        // and MaxAudioDatagram, and all but the last must be a multiple of the block.
        bool whole = datagrams.join() == audio;
        for (qsizetype i = 0; i < datagrams.size(); ++i)
            whole = whole && (datagrams.at(i).size() <= std::max(block, phone::MaxAudioDatagram)) &&
                    (i + 1 == datagrams.size() || datagrams.at(i).size() % block == 0);
        // No input bytes are passed, because the message already gives the audio size and block
        // size that reproduce the case.
        fuzz.expect(
            whole, QStringLiteral("audio of %1 bytes in blocks of %2").arg(audio.size()).arg(blockAlign), {});
    }
    return fuzz.result();
}

} // namespace cropdesk::stress
