#pragma once

#include <QString>

namespace cropdesk::db {

// The message for a text that does not fit its column, naming the field and its limit.
QString textTooLongMessage(const QString& field, int limit, int length);

// Refuses a text longer than `limit` characters with an InputError carrying that message.
// Nothing is ever cut to fit.
void checkTextWidth(const QString& field, const QString& value, int limit);

} // namespace cropdesk::db
