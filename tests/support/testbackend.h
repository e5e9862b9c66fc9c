#pragma once

#include "core/hjpzconfig.h"
#include "db/connection.h"
#include "db/serverlocation.h"

#include <QString>

namespace cropdesk::testing {

// Pins what tests must not take from the machine: the locale (zh_CN) and the clock.
void pinEnvironment();

// The backend a data test runs on: CROPDESK_TEST_BACKEND=sqlite|postgresql (sqlite when unset).
db::Backend backendUnderTest();
QString backendLabel();

// Where the test's account sets live: a temporary folder for SQLite, or the server named by
// CROPDESK_PG_HOST, CROPDESK_PG_PORT, CROPDESK_PG_USER and CROPDESK_PG_PASSWORD.
db::ServerLocation locationUnderTest();

// hjpz.ini settings that point at locationUnderTest(). For PostgreSQL the password goes to
// PGPASSWORD, where the programs' connections look for it.
core::HjpzConfig configUnderTest();

// A name no other test (or parallel run) uses, e.g. "种植业_t4711x3".
QString uniqueAccountSetName();

// A fresh account set with its seed rows, dropped again when the object goes.
class ScratchAccountSet
{
public:
    ScratchAccountSet();
    ~ScratchAccountSet();
    ScratchAccountSet(const ScratchAccountSet&) = delete;
    ScratchAccountSet& operator=(const ScratchAccountSet&) = delete;

    const QString& name() const { return m_name; }
    const db::ServerLocation& location() const { return m_location; }
    // A connection of the test's own on the account set, opened on first use.
    db::Connection& connection();
    // Another connection on the same account set.
    db::Connection openAnother() const;

private:
    QString m_name;
    db::ServerLocation m_location;
    db::Connection m_connection;
};

} // namespace cropdesk::testing
