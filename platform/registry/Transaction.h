#pragma once

// One write transaction (Tx), joined to a WriteBatch when one is open.

#include "platform/registry/Connection.h"

namespace registry::internal {

// One write transaction, unless a WriteBatch already holds one. Rolls back
// when not committed. Writers of this store queue at its gate first.
class Tx {
public:
    explicit Tx(Connection& c) : m_c(c)
    {
        m_c.dropCache();
        if (m_c.batchDepth > 0) {
            m_ok = true;
            return;
        }
        m_ok = beginWriting(m_c, &m_error);
        m_own = m_ok;
    }
    ~Tx()
    {
        if (m_own) {
            rollback(m_c);
            m_c.gate.release();
        }
        m_c.dropCache();
    }
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error.isEmpty() ? m_c.error() : m_error; }
    bool commit()
    {
        if (!m_own)
            return m_ok;
        m_own = false;
        const bool committed = commitWriting(m_c);
        if (committed)
            m_c.markWritten();
        else
            rollback(m_c);
        m_c.gate.release();
        return committed;
    }

private:
    Connection& m_c;
    bool m_ok = false;
    bool m_own = false;
    QString m_error;
};

} // namespace registry::internal
