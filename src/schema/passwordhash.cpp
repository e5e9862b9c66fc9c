/*
 * Hashes and checks login passwords in libsodium's Argon2 string format, initialising the library
 * once on first use. A stored value without the Argon2 prefix is treated as plain text and
 * compared directly.
 */
#include "schema/passwordhash.h"

#include "db/dberror.h"

#include <sodium.h>

namespace cropdesk::schema::PasswordHash {

namespace {
void ensureSodium()
{
    // As a function-local static, sodium_init runs only once. A result of 1 (already initialised)
    // also counts as ready.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw db::Error(QStringLiteral("无法初始化密码库"));
}
} // namespace

QString hash(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw db::Error(QStringLiteral("内存不足，无法保存密码"));
    // The libsodium result is NUL-terminated ASCII that fits in crypto_pwhash_STRBYTES (128)
    // bytes, which is the width of zgxx.密码.
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verify(const QString& stored, const QString& typed)
{
    if (!isHash(stored))
        return stored == typed;
    ensureSodium();
    const QByteArray hashText = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace cropdesk::schema::PasswordHash
