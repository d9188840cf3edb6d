// The DynamoDB client against dynalite on loopback, and what it sends on the wire.
#include <gtest/gtest.h>

#include <thread>

#include "DynaliteServer.h"
#include "engine/net/HttpClient.h"
#include "platform/aws/DynamoDbClient.h"

namespace zv {
namespace {

using json = nlohmann::json;
using namespace testing_online;

constexpr const char* kTable = "Scores";

// The client is never handed http_, yet its requests only move when http_ is stepped, so each
// helper that waits for an answer is given step_. SetUp makes a new client and resets the table
// before each test, so no test sees another's items.
class DynamoDb : public DynaliteSuite {
  protected:
    void SetUp() override {
        ZV_REQUIRE_DYNALITE();
        ASSERT_NE(server_, nullptr) << "dynalite did not start";
        db_ = std::make_unique<DynamoDbClient>(TestCredentials(), server_->Url(), "us-east-1");
        ResetTable(*db_, kTable, step_);
    }
    // Turns a callback call into a plain result: send starts the request with the callback it is
    // given, and Await steps http_ until that callback has its answer.
    DynamoDbResult Run(const std::function<void(DynamoDbClient::Callback)>& send) {
        return Await(send, step_);
    }
    // Builds an item in DynamoDB's typed form, where numbers travel as strings: Item("3", 500,
    // {"u3"}) becomes {"Level":{"S":"3"},"Time":{"N":"500"},"UserIds":{"SS":["u3"]}}. DynamoDB has
    // no empty sets, so ids needs at least one entry.
    static json Item(const std::string& level, int time, std::vector<std::string> ids) {
        return {{"Level", {{"S", level}}},
                {"Time", {{"N", std::to_string(time)}}},
                {"UserIds", {{"SS", ids}}}};
    }
    // Level and Time together are the primary key. Updates and deletes must name both, and UserIds
    // has no place here.
    static json Key(const std::string& level, int time) {
        return {{"Level", {{"S", level}}}, {"Time", {{"N", std::to_string(time)}}}};
    }

    HttpClient http_;
    std::function<void()> step_ = [this] { http_.Step(); };
    // Declared last so that it is destroyed first, while http_ still exists.
    std::unique_ptr<DynamoDbClient> db_;
};

TEST_F(DynamoDb, WritesAndReadsWithLegacyFilters) {
    // Two items share level 3 and two share time 500, so neither condition alone can single out an
    // item in the scan below.
    for (auto& item :
         {Item("3", 41250, {"u1", "u2"}), Item("3", 500, {"u3"}), Item("4", 500, {"u1"})})
        ASSERT_TRUE(Run([&](auto cb) { db_->PutItem(kTable, item, {}, cb); }).ok);

    // Conditions are joined with AND: level 3 matches u3's item and the 41250 one, time 500
    // matches u3's and the level 4 one, and only u3's item meets both.
    DynamoDbResult both = Run([&](auto cb) {
        db_->Scan(kTable, {{"Level", "EQ", {{"S", "3"}}}, {"Time", "EQ", {{"N", "500"}}}}, cb);
    });
    ASSERT_TRUE(both.ok) << both.message;
    ASSERT_EQ(both.Items().size(), 1u);
    EXPECT_EQ(both.Items()[0]["UserIds"]["SS"], json({"u3"}));

    // CONTAINS takes one member as "S", though the attribute itself is an "SS" set. Only the 41250
    // item of level 3 holds u2.
    DynamoDbResult contains = Run([&](auto cb) {
        db_->Scan(kTable, {{"Level", "EQ", {{"S", "3"}}}, {"UserIds", "CONTAINS", {{"S", "u2"}}}},
                  cb);
    });
    ASSERT_EQ(contains.Items().size(), 1u);
    EXPECT_EQ(contains.Items()[0]["Time"]["N"], "41250");

    // Ascending sort key, cut at the limit.
    DynamoDbResult first = Run([&](auto cb) {
        db_->Query(kTable, {{"Level", "EQ", {{"S", "3"}}}}, 1, cb);
    });
    // The sort key compares as a number. As text "41250" would come before "500", and it was also
    // written first, so getting 500 rules out both text order and insertion order.
    ASSERT_EQ(first.Items().size(), 1u);
    EXPECT_EQ(first.Items()[0]["Time"]["N"], "500");
}

TEST_F(DynamoDb, UpdatesAddToSetsReplaceThemAndDelete) {
    ASSERT_TRUE(Run([&](auto cb) {
                    db_->UpdateItem(kTable, Key("7", 900), "ADD UserIds :u",
                                    {{":u", {{"SS", {"a"}}}}}, {}, cb);
                }).ok);  // makes the missing item
    ASSERT_TRUE(Run([&](auto cb) {
                    db_->UpdateItem(kTable, Key("7", 900), "ADD UserIds :u",
                                    {{":u", {{"SS", {"b"}}}}}, {}, cb);
                }).ok);
    // Scans without a filter and takes the first item, which is enough because this test only ever
    // writes the key ("7", 900). An empty table gives a null json, which the last check relies on.
    auto ids = [&] {
        DynamoDbResult r = Run([&](auto cb) { db_->Scan(kTable, {}, cb); });
        return r.Items().empty() ? json() : r.Items()[0]["UserIds"]["SS"];
    };
    EXPECT_EQ(ids(), json({"a", "b"}));

    // A condition on the whole set guards a replacement.
    DynamoDbExpression wasAB{"UserIds = :old", json::object(), {{":old", {{"SS", {"b", "a"}}}}}};
    // This never matches: the set is {a, b} at the update below and {b} at the delete, so both are
    // refused.
    DynamoDbExpression wasA{"UserIds = :old", json::object(), {{":old", {{"SS", {"a"}}}}}};
    DynamoDbResult stale = Run([&](auto cb) {
        db_->UpdateItem(kTable, Key("7", 900), "SET UserIds = :u", {{":u", {{"SS", {"b"}}}}}, wasA,
                        cb);
    });
    EXPECT_FALSE(stale.ok);
    EXPECT_TRUE(stale.ConditionFailed());
    EXPECT_EQ(stale.message, "The conditional request failed");
    // Succeeding here also proves that the refused update changed nothing, since otherwise the set
    // would already be {b}. wasAB lists b before a, because set equality ignores order.
    ASSERT_TRUE(Run([&](auto cb) {
                    db_->UpdateItem(kTable, Key("7", 900), "SET UserIds = :u",
                                    {{":u", {{"SS", {"b"}}}}}, wasAB, cb);
                }).ok);
    EXPECT_EQ(ids(), json({"b"}));

    EXPECT_TRUE(
        Run([&](auto cb) { db_->DeleteItem(kTable, Key("7", 900), wasA, cb); }).ConditionFailed());
    // An empty expression means no condition, so the delete goes through whatever the set holds.
    ASSERT_TRUE(Run([&](auto cb) { db_->DeleteItem(kTable, Key("7", 900), {}, cb); }).ok);
    EXPECT_TRUE(ids().is_null());
}

TEST_F(DynamoDb, PutOnlyIfNewRefusesAnExistingItem) {
    // "Level" is a reserved word in DynamoDB expressions, so it is reached through the placeholder
    // #l. The condition is tested against the item with the same key, and passes only when there
    // is none.
    DynamoDbExpression onlyNew{"attribute_not_exists(#l)", {{"#l", "Level"}}};
    ASSERT_TRUE(Run([&](auto cb) { db_->PutItem(kTable, Item("2", 1, {"a"}), onlyNew, cb); }).ok);
    // The ids differ but the key ("2", 1) is the same, which is what decides the refusal.
    EXPECT_TRUE(Run([&](auto cb) {
                    db_->PutItem(kTable, Item("2", 1, {"b"}), onlyNew, cb);
                }).ConditionFailed());
}

TEST_F(DynamoDb, ServiceErrorsCarryTheirNameAndMessage) {
    DynamoDbResult r = Run([&](auto cb) { db_->Scan("NoSuchTable", {}, cb); });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "ResourceNotFoundException");
    EXPECT_EQ(r.message, "Requested resource not found");
    EXPECT_TRUE(r.Items().empty());
}

TEST(DynamoDbAnswer, OddAnswersAreFailuresWithAMessage) {
    struct Case {
        long status;
        const char* body;
        const char* transport;
        const char* error;
        const char* message;
    };
    // Transport text is used as it is when there was no HTTP answer. An unreadable body falls back
    // to the status, even for 200. The error name is what follows '#' in "__type", "Message" with
    // a capital is accepted, and without a message the status and the error name stand in.
    for (const Case& c : {
             Case{0, "", "Couldn't connect to server", "", "Couldn't connect to server"},
             Case{404, "<UnknownOperationException/>", "", "", "DynamoDB answered HTTP 404"},
             Case{200, "not json", "", "", "DynamoDB answered HTTP 200"},
             Case{400,
                  R"({"__type":"com.amazon.coral.validate#ValidationException","Message":"bad"})",
                  "", "ValidationException", "bad"},
             Case{500, R"({"__type":"InternalServerError"})", "", "InternalServerError",
                  "DynamoDB answered HTTP 500 InternalServerError"},
         }) {
        DynamoDbResult r = DynamoDbClient::ParseAnswer(c.status, c.body, c.transport);
        EXPECT_FALSE(r.ok) << c.body;
        EXPECT_EQ(r.error, c.error) << c.body;
        EXPECT_EQ(r.message, c.message) << c.body;
        EXPECT_TRUE(r.Items().empty());
    }
}

// What goes on the wire: the protocol headers and a signature a verifier can recompute.
TEST(DynamoDbWire, RequestsAreSignedWithTheSessionToken) {
    httplib::Server server;
    // Written on the server's thread and read by the test only after join(), so no lock is needed.
    httplib::Headers seen;
    std::string seenBody;
    server.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req.headers;
        seenBody = req.body;
        res.set_header("Connection", "close");
        res.set_content("{}", "application/x-amz-json-1.0");
    });
    // Binding before the thread starts makes the port known in time to build the client's URL.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    HttpClient http;
    DynamoDbClient db(TestCredentials(), "http://127.0.0.1:" + std::to_string(port), "eu-west-1");
    DynamoDbResult r =
        Await([&](auto cb) { db.DescribeTable("Scores", cb); }, [&] { http.Step(); });
    // The thread is joined before the first ASSERT, because a failed ASSERT returns from the test
    // and destroying a joinable std::thread ends the process.
    server.stop();
    thread.join();
    ASSERT_TRUE(r.ok) << r.message;

    auto header = [&](const char* name) {
        auto it = seen.find(name);
        return it == seen.end() ? std::string() : it->second;
    };
    EXPECT_EQ(header("Content-Type"), "application/x-amz-json-1.0");
    EXPECT_EQ(header("X-Amz-Target"), "DynamoDB_20120810.DescribeTable");
    EXPECT_EQ(header("X-Amz-Security-Token"), "test-session-token");
    EXPECT_EQ(json::parse(seenBody), json({{"TableName", "Scores"}}));
    std::string date = header("X-Amz-Date");
    // The form is YYYYMMDDTHHMMSSZ: 8 + 1 + 6 + 1 = 16 characters.
    ASSERT_EQ(date.size(), 16u);

    // The signature is recomputed from the headers, date and body as they arrived, so anything
    // changed after signing, the Host with its port included, would show up as a mismatch.
    HttpHeaders signedHeaders;
    for (const char* name :
         {"Content-Type", "Host", "X-Amz-Date", "X-Amz-Security-Token", "X-Amz-Target"})
        signedHeaders.emplace_back(name, header(name));
    SigV4Signer verifier(TestCredentials(), "eu-west-1", "dynamodb");
    EXPECT_EQ(header("Authorization"),
              verifier.Authorization(date, "POST", "/", "", signedHeaders, seenBody));
    // SigV4 wants the signed names in lower case and sorted. The session token must be among them,
    // or it would not be covered by the signature.
    EXPECT_NE(
        header("Authorization")
            .find("/eu-west-1/dynamodb/aws4_request, "
                  "SignedHeaders=content-type;host;x-amz-date;x-amz-security-token;x-amz-target,"),
        std::string::npos);
}

TEST(DynamoDbOffline, WithoutANetworkTheCallbackReportsAFailure) {
    ASSERT_EQ(HttpClient::Current(), nullptr);
    DynamoDbClient db(TestCredentials(), "http://127.0.0.1:9", "us-east-1");
    bool called = false;
    // With no HttpClient alive nothing could deliver an answer later, so the callback has to run
    // before Scan returns.
    db.Scan("Scores", {}, [&](const DynamoDbResult& r) {
        called = true;
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.empty());
    });
    EXPECT_TRUE(called);
}

TEST(DynamoDbClosed, AnUnreachableEndpointFailsAndDestroyingCancels) {
    HttpClient http;
    auto db =
        std::make_unique<DynamoDbClient>(TestCredentials(), "http://127.0.0.1:9", "us-east-1");
    DynamoDbResult r = Await([&](auto cb) { db->Scan("Scores", {}, cb); }, [&] { http.Step(); });
    EXPECT_FALSE(r.ok);
    // The failure must come from the connection itself, not from the wait running out.
    EXPECT_NE(r.message, "no answer in time");
    EXPECT_FALSE(r.message.empty());

    bool called = false;
    db->Scan("Scores", {}, [&](const DynamoDbResult&) { called = true; });
    // The request stays pending until http is stepped, so the client is destroyed with it still in
    // flight.
    EXPECT_EQ(db->Pending(), 1u);
    db.reset();
    // Gives a late answer the chance to reach the callback, which must stay silent, and lets the
    // cancelled request leave the queue.
    for (int i = 0; i < 20; ++i)
        http.Step();
    EXPECT_FALSE(called);
    EXPECT_EQ(http.Pending(), 0u);
}

}  // namespace
}  // namespace zv
