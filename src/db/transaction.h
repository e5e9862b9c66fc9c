#pragma once

namespace cropdesk::db {

class Connection;

// One user action's writes: begun on construction, committed by commit(), rolled back by the
// destructor otherwise. A scope opened while another is active on the same connection joins it;
// if the inner one ends without commit, the whole transaction is rolled back.
class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_outermost = false;
    bool m_done = false;
};

} // namespace cropdesk::db
