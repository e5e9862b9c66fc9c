#pragma once

#include <QString>

namespace cropdesk::db {

// What became of an action the user asked for. A refusal is the message to show; nothing was
// stored then. `done` is the message of a finished action, where it has one.
struct Outcome
{
    QString refusal;
    QString done;
    bool accepted() const { return refusal.isEmpty(); }

    static Outcome refused(const QString& message) { return {message, {}}; }
    static Outcome finished(const QString& message = {}) { return {{}, message}; }
};

} // namespace cropdesk::db
