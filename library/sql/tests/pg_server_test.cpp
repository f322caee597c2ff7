// What a test that needs the tests' PostgreSQL server does where none can run: where the run must
// have one (as CI's run does) it fails, saying why; elsewhere it skips, saying why.
#include "library/sql/tests/pg_server.h"

#include <gtest/gtest.h>

namespace {

// The start of a test that needs the server, where none could start.
void testWithoutServer()
{
    sqltest::PgServer* server = nullptr;
    YARVEN_END_WITHOUT_PG_SERVER(server);
    ADD_FAILURE() << "the test went on without a server";
}

TEST(PgServerNeeded, FailsWhereTheRunMustHaveOneAndSkipsElsewhere)
{
    testrun::expectEndsAsTheRunRequires(sqltest::PgServer::RequiredVariable, testWithoutServer,
                                        "this run must have a PostgreSQL server",
                                        "this test needs a PostgreSQL server, and here none could start");
}

} // namespace
