#pragma once
// When the suite runs against a database server (HALLORANT_TEST_SERVER holds the connection
// string of the throwaway server the test script started), each temporary program folder gets
// a schema of its own on it, so that tests never see each other's tables, and the store is
// pointed at that schema for the folder's lifetime. Child processes find the same schema in
// HALLORANT_STORE_SERVER.
#include "ScopedEnv.h"

#include <QByteArray>
#include <optional>

namespace hal::test {

// True when this run's stored tables live on a database server.
bool storeOnServer();

class ServerSchema {
public:
    ServerSchema();
    ~ServerSchema();
    ServerSchema(const ServerSchema&) = delete;
    ServerSchema& operator=(const ServerSchema&) = delete;

private:
    QByteArray m_base;
    QByteArray m_schema;
    std::optional<ScopedEnv> m_env;
};

// In a child process: use the server schema the parent handed down, if any.
void useInheritedServer();

}  // namespace hal::test
