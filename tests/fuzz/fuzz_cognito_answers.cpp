// Cognito Identity and Sync on made-up answers: the identity, its credentials, a listing and a
// push of a dataset with a change of this device's. Whatever comes, nothing throws, no date or
// count overflows, and the device's copy stays readable.
#include <cstdlib>

#include "FuzzAnswer.h"
#include "platform/aws/CognitoCredentials.h"
#include "platform/aws/CognitoDataset.h"
#include "platform/aws/CognitoSyncClient.h"

using namespace zv;
using namespace zv::fuzz;

namespace {

// Plays the service for requests that don't get the fuzzed answer. The two identity calls are told
// apart by the end of their target header; of the rest, a GET is the listing and anything else the
// push. The push confirms the same "stars" value the test puts, at count 4, one above the
// listing's 3.
HttpClient::StandInAnswer Good(const HttpRequestOptions& o) {
    std::string target;
    for (const auto& [name, value] : o.headers)
        if (name == "X-Amz-Target") target = value;
    if (target.ends_with("GetId")) return Json(R"({"IdentityId":"us-east-1:identity-1"})");
    if (target.ends_with("GetCredentialsForIdentity"))
        return Json(R"({"IdentityId":"us-east-1:identity-1","Credentials":{"AccessKeyId":"AKID1",)"
                    R"("SecretKey":"SECRET1","SessionToken":"SESSION1","Expiration":4102444800}})");
    if (o.method == HttpMethod::Get)
        return Json(R"({"Count":1,"DatasetExists":true,"DatasetSyncCount":3,"NextToken":null,)"
                    R"("Records":[{"Key":"coins","Value":"120","SyncCount":3,)"
                    R"("LastModifiedDate":1700000000.5,"LastModifiedBy":"someone"}],)"
                    R"("SyncSessionToken":"SST1"})");
    return Json(R"({"Records":[{"Key":"stars","Value":"3.2.","SyncCount":4,)"
                R"("LastModifiedDate":1700000001}]})");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StandInNetwork& net = StandInNetwork::Get();
    // The first input byte modulo 6 picks the request to spoil: 13 hits number 1, the second one
    // sent.
    net.Answer(ReadFuzzAnswer(data, size, "x-amzn-ErrorType"), 6, Good);

    CognitoCredentials credentials("us-east-1:pool", "us-east-1", "http://identity.invalid");
    credentials.AddLogin(CognitoCredentials::kFacebookProvider, "EAAfbUserToken123");
    CognitoSyncClient sync(credentials, "us-east-1", "http://sync.invalid", ":memory:");
    CognitoDataset& dataset = sync.OpenOrCreateDataset("playerInfo");
    int ended = 0;
    dataset.AddSyncSuccessHandler([&](CognitoDataset&) { ++ended; });
    dataset.AddSyncFailureHandler([&](CognitoDataset&, const std::string&) { ++ended; });
    // Put before synchronizing, so that there is a local change to push.
    dataset.Put("stars", "3.2.");
    dataset.Synchronize();
    net.Settle(24);
    // Still synchronizing is fine while a request is pending; with none left, nothing could ever
    // end it.
    if (dataset.Synchronizing() && net.http().Pending() == 0) std::abort();  // left hanging
    // Credentials that count as fresh must expire after the clock's epoch; a date that wrapped
    // round would land before it.
    if (credentials.HasFreshCredentials() &&
        credentials.Expiration() <= std::chrono::system_clock::time_point{})
        std::abort();
    for (const CognitoRecord& r : sync.storage().Records("playerInfo"))
        if (r.key.empty() || r.syncCount < 0) std::abort();
    return 0;
}
