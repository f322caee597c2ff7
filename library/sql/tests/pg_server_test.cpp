// What a test that needs the tests' PostgreSQL server does where none can run and the run must have
// one (as CI's run does): it fails, saying why, where elsewhere it skips.
#include "library/sql/tests/pg_server.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The variable that says the run must have the server, set or unset for one test and restored.
struct RequiredSetting {
    explicit RequiredSetting(const char* value)
    {
        if (const char* was = std::getenv(sqltest::PgServer::RequiredVariable))
            saved = was;
        if (value)
            setenv(sqltest::PgServer::RequiredVariable, value, 1);
        else
            unsetenv(sqltest::PgServer::RequiredVariable);
    }
    ~RequiredSetting()
    {
        if (saved)
            setenv(sqltest::PgServer::RequiredVariable, saved->c_str(), 1);
        else
            unsetenv(sqltest::PgServer::RequiredVariable);
    }
    std::optional<std::string> saved;
};

// The start of a test that needs the server, where none could start.
void testWithoutServer()
{
    sqltest::PgServer* server = nullptr;
    YARVEN_END_WITHOUT_PG_SERVER(server);
    ADD_FAILURE() << "the test went on without a server";
}

TEST(PgServerNeeded, FailsWhereTheRunMustHaveOne)
{
    const RequiredSetting required("1");
    EXPECT_FATAL_FAILURE(testWithoutServer(), "this run must have a PostgreSQL server");
}

} // namespace
