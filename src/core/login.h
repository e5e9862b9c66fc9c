#pragma once

#include "core/session.h"

#include <QString>
#include <QStringList>

namespace cropdesk::core {

// What the login window reads and decides. Departments and people come from the staff records
// (zgxx) in the order they were first entered; the department's permission flags from bm.
namespace Login {

QStringList departments(const db::Connection& connection);
QStringList people(const db::Connection& connection, const QString& department);

enum class Outcome { LoggedIn, MissingChoice, WrongPassword };

// Checks the typed password against the first staff record of that department and name and, on
// success, fills the session: user, department, permissions and the server location. Throws
// DbError on a database failure.
Outcome logIn(Session& session, const QString& department, const QString& person, const QString& typedPassword);

// Changes the logged-in user's password. Empty when changed, else the message to show.
QString changePassword(Session& session, const QString& oldPassword, const QString& newPassword,
                       const QString& repeated);
QString passwordChangedText();

// The department's six flags from its first bm row; no row means no permissions.
Permissions permissionsOf(const db::Connection& connection, const QString& department);

} // namespace Login

} // namespace cropdesk::core
