#pragma once

#include <QString>
#include <optional>

namespace cropdesk::schema {

// Naming rules of account sets: "种植业_" followed by the name a user types.
namespace AccountSetNames {

QString prefix();
QString fullName(const QString& typedName);

// Why a typed name cannot be used, or nothing when it can: it must be non-empty, letters and
// digits only (no blanks, quotes, semicolons, dots or slashes), and short enough to be a
// database name on every backend.
std::optional<QString> problemWithTypedName(const QString& typedName);
// The same check for a whole name, which must start with the prefix.
std::optional<QString> problemWithFullName(const QString& fullName);

// Whether a database or file named so is offered as an account set: its name contains "种植业"
// followed by at least one more character, or contains "tillora" in any case.
bool isListed(const QString& name);

} // namespace AccountSetNames

} // namespace cropdesk::schema
