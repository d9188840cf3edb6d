// Request signing against the published examples: same keys, region and clock for all of them.
#include <gtest/gtest.h>

#include <string>

#include "platform/aws/SigV4Signer.h"

namespace zv {
namespace {

// Checks request signing stage by stage: the canonical request, the string to sign built on its
// hash, the signing key and the final Authorization header. A table of vectors holds the inputs
// with the result expected at each stage, and one parameterized test runs them all. The remaining
// tests cover what Sign adds to a request, how host, path and query are normalized, and how the
// date is written. The constants here feed both inputs and expected texts, so changing one
// invalidates the stored signatures.
constexpr const char* kSecret = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";
// The same instant has to appear in the date header and in the string to sign. Its first eight
// digits form the day in the credential scope.
constexpr const char* kDate = "20150830T123600Z";
// Closes the canonical request of the vectors whose body is empty, A and C.
constexpr const char* kEmptyHash =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// The adjacent pieces join into one string with nothing between them. A space or line break
// slipped in at a seam would change the signature.
constexpr const char* kToken =
    "AQoDYXdzEPT//////////wEXAMPLEtc764bNrC9SAPBSM22wDOk4x4HIZ8j4FZTwdQWLWsKWHGBuFqwAeMicRXmxfpSP"
    "fIeoIYRqTflfKD8YUuwthAx7mSEI/qkPpKPi/kMcGdQrmGdeehM4IC1NtBmUpp2wUE8phUZampKsburEDy0KPkyQDYwT7W"
    "Z0wq5VSXDvp75YU9HFvlRd8Tx6q6fE8YQcHNVXAkiY9q6d+xo0rKwT38xVqr7ZD0u0iPPkUL64lIZbqBAz+scqKmlzm8FD"
    "rypNC9Yjc8fPOLn9FX9KSYvKTr4rvx3iSIlTJabIQwj2ICCR/oLxBA==";

// Holds one expected value per stage, so a failing run shows the first stage that went wrong and
// not just a different signature.
struct Vector {
    const char* name;
    const char* service;
    const char* method;
    HttpHeaders headers;
    const char* body;
    std::string canonical;
    // Only the hash is stored, because the lines before it in the string to sign differ between
    // vectors by service name alone and are put together in the test.
    const char* stringToSignHash;
    std::string authorization;
};

// The order matters: the test of Sign takes vector C by its index, 2.
std::vector<Vector> Vectors() {
    // A std::string is needed here, since the expected text is joined with + and two character
    // pointers cannot be added.
    const std::string token = kToken;
    return {
        {"A_get_vanilla",
         "service",
         "GET",
         {{"Host", "example.amazonaws.com"}, {"X-Amz-Date", kDate}},
         "",
         std::string("GET\n/\n\nhost:example.amazonaws.com\nx-amz-date:20150830T123600Z\n\n"
                     "host;x-amz-date\n") +
             kEmptyHash,
         "bb579772317eb040ac9ed261061d46c1f17a8133879d6129b6e1c25292927e63",
         "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
         "SignedHeaders=host;x-amz-date, "
         "Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31"},
        {"B_post_form_body",
         "service",
         "POST",
         {{"Content-Type", "application/x-www-form-urlencoded"},
          {"Host", "example.amazonaws.com"},
          {"X-Amz-Date", kDate}},
         "Param1=value1",
         "POST\n/\n\ncontent-type:application/x-www-form-urlencoded\nhost:example.amazonaws.com\n"
         "x-amz-date:20150830T123600Z\n\ncontent-type;host;x-amz-date\n"
         "9095672bbd1f56dfc5b65f3e153adc8731a4a654192329106275f4c7b24d0b6e",
         "42a5e5bb34198acb3e84da4f085bb7927f2bc277ca766e6d19c73c2154021281",
         "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
         "SignedHeaders=content-type;host;x-amz-date, "
         "Signature=ff11897932ad3f4e8b18135d722051e5ac45fc38421b1da7b9d196a0fe09473a"},
        {"C_session_token",
         "service",
         "POST",
         {{"Host", "example.amazonaws.com"},
          {"X-Amz-Date", kDate},
          {"X-Amz-Security-Token", token}},
         "",
         "POST\n/\n\nhost:example.amazonaws.com\nx-amz-date:20150830T123600Z\n"
         "x-amz-security-token:" +
             token + "\n\nhost;x-amz-date;x-amz-security-token\n" + kEmptyHash,
         "c237e1b440d4c63c32ca95b5b99481081cb7b13c7e40434868e71567c1a882f6",
         "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
         "SignedHeaders=host;x-amz-date;x-amz-security-token, "
         "Signature=85d96828115b5dc0cfc3bd16ad9e210dd772bbebba041836c64533a82be05ead"},
        {"D_dynamodb",
         "dynamodb",
         "POST",
         {{"Content-Type", "application/x-amz-json-1.0"},
          {"Host", "dynamodb.us-east-1.amazonaws.com"},
          {"X-Amz-Date", kDate},
          {"X-Amz-Target", "DynamoDB_20120810.DescribeTable"}},
         R"({"TableName":"Scores"})",
         "POST\n/\n\ncontent-type:application/"
         "x-amz-json-1.0\nhost:dynamodb.us-east-1.amazonaws.com\n"
         "x-amz-date:20150830T123600Z\nx-amz-target:DynamoDB_20120810.DescribeTable\n\n"
         "content-type;host;x-amz-date;x-amz-target\n"
         "6821e9100bc8c351f3286e5702c3ba8596f57c849c603cb40e2b17214601f10b",
         // The SHA-256 of the canonical request above; the signature below is the published one.
         "75d3a94b4ad52dc7a4903427f1e55aa3e6f4b48ce86b432510adbf7981ac425d",
         "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/dynamodb/aws4_request, "
         "SignedHeaders=content-type;host;x-amz-date;x-amz-target, "
         "Signature=48784a5bef0e46fc4816ecace3c352a77a212ac7fd4d569a28f7af825c14bc62"},
    };
}

// Adds nothing to its base; it only gives the parameterized test a suite name.
class PublishedVector : public testing::TestWithParam<Vector> {};

TEST_P(PublishedVector, EveryStepMatches) {
    const Vector& v = GetParam();
    // The signer gets no session token, not even for vector C, which already lists the token among
    // its headers.
    SigV4Signer signer({"AKIDEXAMPLE", kSecret, ""}, "us-east-1", v.service);
    // The query is empty in every vector, which is why the third line of each expected canonical
    // request is blank.
    std::string canonical = SigV4Signer::CanonicalRequest(v.method, "/", "", v.headers, v.body);
    EXPECT_EQ(canonical, v.canonical);
    std::string sts = signer.StringToSign(kDate, canonical);
    EXPECT_EQ(sts, std::string("AWS4-HMAC-SHA256\n20150830T123600Z\n20150830/us-east-1/") +
                       v.service + "/aws4_request\n" + v.stringToSignHash);
    // Works from the raw request again and not from the two strings above, so it also covers the
    // key and the final signature.
    EXPECT_EQ(signer.Authorization(kDate, v.method, "/", "", v.headers, v.body), v.authorization);
}

// The vectors' names become test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SigV4, PublishedVector, testing::ValuesIn(Vectors()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SigV4, SigningKeysMatchTheCheckedValues) {
    struct Case {
        const char* date;
        const char* service;
        const char* hex;
    };
    // The key depends on the day, without the time, and on the service. The first two cases differ
    // only in the day, the last two only in the service.
    for (const Case& c : {
             Case{"20120215", "iam",
                  "f4780e2d9f65fa895f9c67b32ce1baf0b0d8a43505a000a1a9e090d414db404d"},
             Case{"20150830", "iam",
                  "c4afb1cc5771d871763a393e44b703571b55cc28424d1a5e86da6ed3c154a4b9"},
             Case{"20150830", "service",
                  "938127b5336810ddb6a5d6af445fcac9e371f9ed418ed386b022aed82901be75"},
         }) {
        EXPECT_EQ(
            SigV4Signer::Hex(SigV4Signer::SigningKey(kSecret, c.date, "us-east-1", c.service)),
            c.hex)
            << c.date << " " << c.service;
    }
}

// Sign() must add the token and derive Host itself, giving vector C's header from a bare request.
TEST(SigV4, SignAddsHostDateAndTokenBeforeSigning) {
    SigV4Signer signer({"AKIDEXAMPLE", kSecret, kToken}, "us-east-1", "service");
    HttpRequestOptions r;
    r.method = HttpMethod::Post;
    r.url = "https://example.amazonaws.com/";
    // This header must stay unsigned: vector C's list of signed headers names only host, date and
    // token, so including it would change the result.
    r.headers = {{"User-Agent", "zorvane"}};
    signer.Sign(r, kDate);
    // Names are compared exactly, case included. An absent header comes back as a marker text, so
    // the failure message says what happened.
    auto header = [&](const std::string& name) {
        for (auto& [n, v] : r.headers)
            if (n == name) return v;
        return std::string("<missing>");
    };
    EXPECT_EQ(header("Host"), "example.amazonaws.com");
    EXPECT_EQ(header("X-Amz-Security-Token"), kToken);
    // Equality with vector C proves host, date and token at once, since all three are part of what
    // is signed.
    EXPECT_EQ(header("Authorization"), Vectors()[2].authorization);
}

TEST(SigV4, HostKeepsThePortAndThePathIsEncodedAgain) {
    SigV4Signer signer({"AKIDEXAMPLE", kSecret, ""}, "us-east-1", "service");
    HttpRequestOptions r;
    // The path already contains an escaped colon, and the query parameters are deliberately out of
    // order.
    r.url = "http://127.0.0.1:4567/identities/us-east-1%3Aabc?b=2&a=1";
    signer.Sign(r, kDate);
    // The request began without headers, so Host is the first one added. The port has to stay in
    // it.
    EXPECT_EQ(r.headers[0], (std::pair<std::string, std::string>{"Host", "127.0.0.1:4567"}));
    std::string canonical = SigV4Signer::CanonicalRequest("GET", "/identities/us-east-1%3Aabc",
                                                          "b=2&a=1", r.headers, "");
    // Cuts the text where the header lines begin, leaving method, path and query. The percent sign
    // is escaped once more, so %3A becomes %253A, and the parameters are sorted by name.
    EXPECT_EQ(canonical.substr(0, canonical.find("\nhost")),
              "GET\n/identities/us-east-1%253Aabc\na=1&b=2");
}

TEST(SigV4, AmzDateIsUtc) {
    using namespace std::chrono;
    // Builds 12:36 on 30 August 2015 from calendar parts in UTC, so the result does not depend on
    // the machine's time zone.
    auto t = sys_days{year{2015} / 8 / 30} + hours{12} + minutes{36};
    EXPECT_EQ(SigV4Signer::AmzDate(time_point_cast<system_clock::duration>(t)), kDate);
}

}  // namespace
}  // namespace zv
