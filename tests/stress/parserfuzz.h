#pragma once

#include <QStringList>

// Random and mutated input for the parsers that read what other programs or people wrote:
// hjpz.ini, chat-room messages and phone datagrams. Beside "no crash", each round checks what
// must hold for any input (round trips, bounds), and no input may take a parser longer than a
// second.
namespace cropdesk::stress {

struct FuzzResult
{
    qint64 inputs = 0;
    QStringList faults; // the first few, each naming the parser and the input (hex)
};

FuzzResult fuzzIniFiles(quint32 seed, int rounds);
FuzzResult fuzzChat(quint32 seed, int rounds);
FuzzResult fuzzDatagrams(quint32 seed, int rounds);

} // namespace cropdesk::stress
