// SPDX-License-Identifier: MIT
// The store commands and `log` from the store, run as morlith-cli against a real PostgreSQL: the
// tables made and refused when newer, sequences made, moved and listed, logs pushed twice with
// nothing arriving twice, the store's records filtered and summed up like a file's, and a store
// that cannot be reached or is named wrongly, each failure with its kind and reason.

#include "CliFixture.h"
#include "PostgresServer.h"

#include <gtest/gtest.h>

namespace morlith::test {
namespace {

class StoreCommandsTest : public CliTest {
protected:
    // morlith-cli with --store naming this test's database.
    TCliRun Store(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"--store", FAddress});
        return Cli(arguments);
    }
    // The "error" of a --json run's result.
    static nlohmann::json ErrorOf(const TCliRun &run) { return ResultOf(run).value("error", nlohmann::json()); }

    const std::string FDatabase = SharedServer().NewDatabase();
    const std::string FAddress = SharedServer().SocketUri(FDatabase);
};

std::string UnitLine(const std::string &unit, const std::string &serial, const std::string &result,
                     const std::string &time, const std::string &station, const std::string &port)
{
    return R"({"schema":"unit/1","time":")" + time + R"(","unit":")" + unit + R"(","serial":)" + serial +
           R"(,"station":")" + station + R"(","lot":"L-17","port":")" + port +
           R"(","recipe":{"path":"r.toml","sha256":"ab"},"result":")" + result + "\"}\n";
}

TEST_F(StoreCommandsTest, InitMakesTheTablesOnceAndRefusesNewerOnes)
{
    const TCliRun made = Store({"store", "init"});
    EXPECT_EQ(made.Status, 0) << made.Err;
    EXPECT_NE(made.Out.find("tables made, version 1"), std::string::npos) << made.Out;
    const TCliRun again = Store({"store", "init", "--json"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(ResultOf(again)["before"], 1);
    EXPECT_EQ(ResultOf(again)["after"], 1);
    EXPECT_EQ(ResultOf(again)["ok"], true);

    SharedServer().Sql(FDatabase, "UPDATE morlith.schema_version SET version = 99");
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{"store", "init"}, {"store", "sequence"}, {"log"}}) {
        std::vector<std::string> arguments = command;
        arguments.push_back("--json");
        const TCliRun newer = Store(arguments);
        EXPECT_EQ(newer.Status, 1) << command.back();
        EXPECT_EQ(ErrorOf(newer)["kind"], "store") << newer.Out;
        EXPECT_EQ(ErrorOf(newer)["reason"], "schema") << newer.Out;
        EXPECT_NE(newer.Err.find("newer than this tool"), std::string::npos) << newer.Err;
    }
}

TEST_F(StoreCommandsTest, SequencesAreMadeMovedUpwardAndListed)
{
    ASSERT_EQ(Store({"store", "init"}).Status, 0);
    EXPECT_EQ(Store({"store", "sequence"}).Out, "no sequences\n");
    const TCliRun made = Store({"store", "sequence", "board", "--next", "1000"});
    EXPECT_EQ(made.Status, 0) << made.Err;
    EXPECT_NE(made.Out.find("made, next 1000"), std::string::npos) << made.Out;
    EXPECT_NE(Store({"store", "sequence", "board", "--next", "1500"}).Out.find("moved from 1000 to 1500"),
              std::string::npos);
    const TCliRun down = Store({"store", "sequence", "board", "--next", "1499", "--json"});
    EXPECT_EQ(down.Status, 2);
    EXPECT_EQ(ErrorOf(down)["kind"], "refused_input") << down.Out;
    EXPECT_EQ(Store({"store", "sequence", "board", "--next", "1499", "--force"}).Status, 0);
    ASSERT_EQ(Store({"store", "sequence", "top", "--next", "18446744073709551615"}).Status, 0);

    const TCliRun list = Store({"store", "sequence"});
    EXPECT_EQ(list.Out, "NAME   NEXT\nboard  1499\ntop    18446744073709551615\n");
    const TCliRun json = Store({"store", "sequence", "--json"});
    EXPECT_NE(json.Out.find(R"("name":"top","next":18446744073709551615})"), std::string::npos) << json.Out;
    EXPECT_EQ(ResultOf(json)["sequences"], 2);

    // A name without --next, --next or --force without a name, a bad name: usage errors.
    for (const std::vector<std::string> &bad :
         {std::vector<std::string>{"store", "sequence", "board"}, {"store", "sequence", "--next", "5"},
          {"store", "sequence", "--force"}, {"store", "sequence", "bad\tname", "--next", "5"}})
        EXPECT_EQ(Store(bad).Status, 2) << bad.back();
}

TEST_F(StoreCommandsTest, PushSendsWhatIsNewAndTheStoreIsReadLikeAFile)
{
    ASSERT_EQ(Store({"store", "init"}).Status, 0);
    WriteText(File("a.jsonl"), UnitLine("a1", "18446744073709551615", "failed", "2026-12-07T10:00:00.000Z", "S1", "COM1") +
                                   UnitLine("a2", "9007199254740993", "started", "2026-12-07T10:01:00.000Z", "S1", "COM2") +
                                   "not a record\n");
    WriteText(File("b.jsonl"), UnitLine("b1", "18446744073709551615", "ok", "2026-12-07T10:05:00.000Z", "S2", "COM1"));
    const TCliRun pushed = Store({"store", "push", "a.jsonl", "b.jsonl", "--json"});
    EXPECT_EQ(pushed.Status, 0) << pushed.Err;
    EXPECT_EQ(ResultOf(pushed)["records"], 3);
    EXPECT_EQ(ResultOf(pushed)["new"], 3);
    const TCliRun again = Store({"store", "push", "a.jsonl", "b.jsonl"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_NE(again.Out.find("a.jsonl: 2 unit records, 0 new"), std::string::npos) << again.Out;
    EXPECT_NE(again.Out.find("b.jsonl: 1 unit record, 0 new"), std::string::npos) << again.Out;
    // A missing file stops the push before anything is sent.
    WriteText(File("c.jsonl"), UnitLine("c1", "5", "ok", "2026-12-07T10:06:00.000Z", "S2", "COM2"));
    EXPECT_EQ(Store({"store", "push", "c.jsonl", "missing.jsonl"}).Status, 2);

    // The serial 2^64-1 was tried twice: failed on S1, then passed on S2, reworked.
    const TCliRun serial = Store({"log", "--serial", "18446744073709551615", "--json"});
    EXPECT_EQ(serial.Status, 0) << serial.Err;
    EXPECT_EQ(CountOf(serial.Out, "\n"), 2u) << serial.Out;
    EXPECT_EQ(CountOf(serial.Out, R"("serial":18446744073709551615,)"), 2u) << serial.Out;
    const TCliRun table = Store({"log", "--station", "S1"});
    EXPECT_NE(table.Out.find("serial 9007199254740993      interrupted"), std::string::npos) << table.Out;
    EXPECT_NE(table.Out.find("serial 18446744073709551615  failed"), std::string::npos) << table.Out;
    EXPECT_EQ(CountOf(Store({"log", "--unit", "b1"}).Out, "\n"), 2u);

    const TCliRun summary = Store({"log", "--summary", "--json"});
    ASSERT_EQ(summary.Status, 0) << summary.Err;
    const nlohmann::json lot = nlohmann::json::parse(summary.Out.substr(0, summary.Out.find('\n')));
    EXPECT_EQ(lot["scope"], "lot");
    EXPECT_EQ(lot["units"], 1) << "one unit tried twice; the interrupted one is no try";
    EXPECT_EQ(lot["passed"], 1);
    EXPECT_EQ(lot["interrupted"], 1);
    EXPECT_EQ(lot["first_pass_yield"], 0.0);
    EXPECT_EQ(lot["final_yield"], 1.0);
    // The file says the same of itself as the store does of it.
    WriteText(File("all.jsonl"), ReadText(File("a.jsonl")) + ReadText(File("b.jsonl")));
    EXPECT_EQ(Cli({"log", "all.jsonl", "--summary"}).Out, Store({"log", "--summary"}).Out);
}

TEST_F(StoreCommandsTest, AStoreThatCannotBeReachedOrIsNamedWronglyFailsWithItsKind)
{
    const TCliRun unreachable = Cli({"store", "init", "--store", "postgresql://morlith@127.0.0.1:1/none", "--json"});
    EXPECT_EQ(unreachable.Status, 1);
    EXPECT_EQ(ErrorOf(unreachable)["kind"], "store") << unreachable.Out;
    EXPECT_EQ(ErrorOf(unreachable)["reason"], "unreachable") << unreachable.Out;
    EXPECT_FALSE(unreachable.Err.empty());

    const TCliRun password = Cli({"log", "--store", "postgresql://morlith:secret@127.0.0.1/db", "--json"});
    EXPECT_EQ(password.Status, 2);
    EXPECT_EQ(ErrorOf(password)["kind"], "refused_input") << password.Out;
    EXPECT_EQ(password.Out.find("secret"), std::string::npos) << password.Out;
    EXPECT_EQ(password.Err.find("secret"), std::string::npos) << password.Err;

    // No store named: log wants a file, the store commands a store.
    unsetenv("MORLITH_STORE");
    EXPECT_EQ(Cli({"log"}).Status, 2);
    EXPECT_EQ(Cli({"store", "init"}).Status, 2);
    // MORLITH_STORE names it when --store does not.
    setenv("MORLITH_STORE", FAddress.c_str(), 1);
    const TCliRun fromEnvironment = Cli({"store", "init"});
    unsetenv("MORLITH_STORE");
    EXPECT_EQ(fromEnvironment.Status, 0) << fromEnvironment.Err;
}

} // namespace
} // namespace morlith::test
