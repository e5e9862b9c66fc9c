#pragma once

#include <QString>

namespace cropdesk::db {

// The message for a text that does not fit its column, naming the field and its limit.
QString textTooLongMessage(const QString& field, int limit, int length);
// The message for a text holding a character no column can keep (NUL, half a surrogate pair).
QString unstorableTextMessage(const QString& field);

// Whether every character of the text can be stored as it is on both backends: PostgreSQL
// refuses NUL in a text, and half of a UTF-16 surrogate pair has no UTF-8 form at all, so
// SQLite would keep a replacement character instead.
bool isStorableText(const QString& value);

// The check every text passes before it is written: refuses (InputError with the matching
// message) a text holding an unstorable character or longer than `limit` characters. Nothing is
// ever cut or altered to fit. A `limit` of 0 checks the characters only.
void checkTextWidth(const QString& field, const QString& value, int limit);

} // namespace cropdesk::db
