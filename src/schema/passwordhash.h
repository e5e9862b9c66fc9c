#pragma once

#include <QString>

namespace cropdesk::schema {

// Login passwords are kept as libsodium Argon2id strings (crypto_pwhash_str).
namespace PasswordHash {

QString hash(const QString& password);

// Whether `typed` is the password kept in `stored`. An empty or NULL stored value accepts only
// an empty password; a value that is not a hash (an account set kept from before hashing) is
// compared as it stands.
bool verify(const QString& stored, const QString& typed);

bool isHash(const QString& stored);

} // namespace PasswordHash

} // namespace cropdesk::schema
