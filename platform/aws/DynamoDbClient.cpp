/*
 * Turns table operations into signed DynamoDB JSON requests and hands each outcome to a callback.
 * The operation methods build a request object and pass it to Send, which either uses the fixed
 * signer or first asks the identity source for temporary credentials. SendSigned then builds the
 * HTTP request, signs it as the last change and keeps its handle in the in-flight list, and
 * ParseAnswer turns the reply into a result. Failures reach the callback as a result with ok
 * false. A shared alive flag stops a late credentials answer from touching a destroyed client.
 */
#include "platform/aws/DynamoDbClient.h"

#include <algorithm>
#include <utility>

#include "engine/app/Settings.h"
#include "engine/net/HttpClient.h"
#include "platform/aws/AwsServiceError.h"
#include "platform/aws/CognitoCredentials.h"
#include "platform/json/JsonFields.h"

namespace zv {

namespace {

// Builds the legacy condition map: {"Level", "EQ", {{"S", "7"}}} becomes {"Level":
// {"AttributeValueList": [{"S": "7"}], "ComparisonOperator": "EQ"}}. The attribute is the key, so
// a second condition on the same attribute replaces the first.
nlohmann::json Conditions(const std::vector<DynamoDbCondition>& conditions) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& c : conditions)
        out[c.attribute] = {{"AttributeValueList", nlohmann::json::array({c.value})},
                            {"ComparisonOperator", c.op}};
    return out;
}

void AddCondition(nlohmann::json& request, const DynamoDbExpression& condition) {
    // Names and values travel only with a condition, so an empty one leaves the request as the
    // caller built it.
    if (condition.condition.empty()) return;
    request["ConditionExpression"] = condition.condition;
    if (!condition.names.empty()) request["ExpressionAttributeNames"] = condition.names;
    if (!condition.values.empty()) {
        // UpdateItem may already have put its own placeholders here, so the condition's are merged
        // in: ":new" and ":old" are sent together, and a placeholder present in both takes the
        // condition's value. When the key does not exist yet, operator[] creates it as null, hence
        // the object made next.
        nlohmann::json& values = request["ExpressionAttributeValues"];
        if (!values.is_object()) values = nlohmann::json::object();
        values.update(condition.values);
    }
}

}  // namespace

const nlohmann::json& DynamoDbResult::Items() const {
    // Static, so the reference returned for an answer without items stays valid. Otherwise the
    // reference points into body and lasts only as long as this result.
    static const nlohmann::json none = nlohmann::json::array();
    auto it = body.find("Items");
    return it != body.end() && it->is_array() ? *it : none;
}

DynamoDbClient::DynamoDbClient(AwsCredentials credentials, std::string endpoint, std::string region)
    : signer_(std::move(credentials), region, "dynamodb"),
      endpoint_(std::move(endpoint)),
      region_(std::move(region)) {
    if (endpoint_.empty() || endpoint_.back() != '/') endpoint_ += '/';
}

DynamoDbClient::DynamoDbClient(CognitoCredentials& source, std::string endpoint, std::string region)
    : DynamoDbClient(AwsCredentials{}, std::move(endpoint), std::move(region)) {
    // The delegated constructor was given empty credentials, so signer_ must not be used here; a
    // non-null source_ is what makes Send go around it.
    source_ = &source;
}

std::unique_ptr<DynamoDbClient> DynamoDbClient::FromSettings(CognitoCredentials& source) {
    const Settings& s = Settings::Get();
    return std::make_unique<DynamoDbClient>(source, s.String("aws.dynamodb_url"),
                                            s.String("aws.region"));
}

std::unique_ptr<DynamoDbClient> DynamoDbClient::FromSettings(AwsCredentials credentials) {
    const Settings& s = Settings::Get();
    return std::make_unique<DynamoDbClient>(std::move(credentials), s.String("aws.dynamodb_url"),
                                            s.String("aws.region"));
}

// The flag is lowered before the requests are cancelled, so a credentials answer that arrives
// during the teardown already finds the client closed.
DynamoDbClient::~DynamoDbClient() {
    *alive_ = false;
    for (auto& r : inFlight_)
        r->Cancel();
}

// Finished requests stay in inFlight_ until the next SendSigned drops them, so they are filtered
// out by done() instead of trusting the size of the list.
size_t DynamoDbClient::Pending() const {
    return waitingForCredentials_ +
           static_cast<size_t>(std::count_if(inFlight_.begin(), inFlight_.end(),
                                             [](auto& r) { return !r->done(); }));
}

DynamoDbResult DynamoDbClient::ParseAnswer(long status, const std::string& body,
                                           const std::string& transportError) {
    DynamoDbResult result;
    // A transport failure outranks any status or body that came with it. The error name stays
    // empty, which keeps ConditionFailed false.
    if (!transportError.empty()) {
        result.message = transportError;
        return result;
    }
    nlohmann::json json = JsonFields::Parse(body);
    // A 200 whose body is not a JSON object is no success: it falls through to the error reading
    // below with ok still false.
    if (status == 200 && json.is_object()) {
        result.ok = true;
        result.body = std::move(json);
        return result;
    }
    // Errors are read as every AWS service's are.
    AwsServiceError error = AwsServiceError::Parse(status, "", body, "DynamoDB");
    result.error = std::move(error.name);
    result.message = std::move(error.message);
    return result;
}

void DynamoDbClient::Send(const std::string& operation, const nlohmann::json& request,
                          Callback cb) {
    // Counted before any check, so requests that fail offline or for want of credentials are part
    // of Sent too.
    ++sent_;
    if (!HttpClient::Current()) {
        DynamoDbResult offline;
        offline.message = "no network";
        if (cb) cb(offline);
        return;
    }
    if (!source_) {
        SendSigned(signer_, operation, request.dump(), std::move(cb));
        return;
    }
    ++waitingForCredentials_;
    std::weak_ptr<bool> alive = alive_;
    // The body is serialised now because request is only borrowed for this call, while the
    // credentials may come later. The lambda is mutable so that body and cb can be moved onwards.
    source_->GetCredentials([this, alive, operation, body = request.dump(),
                             cb = std::move(cb)](const CognitoCredentialsResult& c) mutable {
        // Must stay ahead of every use of a member: expired() covers a client that is gone, the
        // flag one that is being destroyed.
        if (alive.expired() || !*alive.lock()) return;
        --waitingForCredentials_;
        if (!c.ok) {
            DynamoDbResult failed;
            failed.error = c.error;
            failed.message = "no credentials: " + c.message;
            if (cb) cb(failed);
            return;
        }
        // Signs with the credentials just received, since temporary ones can change from one
        // request to the next.
        SendSigned(SigV4Signer(c.credentials, region_, "dynamodb"), operation, std::move(body),
                   std::move(cb));
    });
}

void DynamoDbClient::SendSigned(const SigV4Signer& signer, const std::string& operation,
                                std::string body, Callback cb) {
    // Looked up again, because the HTTP client may have gone away since Send checked, while the
    // credentials were being fetched.
    HttpClient* http = HttpClient::Current();
    if (!http) {
        DynamoDbResult offline;
        offline.message = "no network";
        if (cb) cb(offline);
        return;
    }
    HttpRequestOptions options;
    options.method = HttpMethod::Post;
    options.url = endpoint_;
    options.body = std::move(body);
    options.headers = {{"Content-Type", "application/x-amz-json-1.0"},
                       {"X-Amz-Target", "DynamoDB_20120810." + operation}};
    // The signature covers host, path, query, headers and body, so all of them must be final by
    // now; a later change would make the service refuse the request.
    signer.Sign(options, SigV4Signer::AmzDate(std::chrono::system_clock::now()));

    // Old handles are dropped here and not on completion. The completion callback below therefore
    // captures only cb and never needs the client itself.
    std::erase_if(inFlight_, [](auto& r) { return r->done(); });
    inFlight_.push_back(http->Send(std::move(options), [cb](const HttpRequest& r) {
        DynamoDbResult result = ParseAnswer(r.status(), r.body(), r.ok() ? "" : r.error());
        if (cb) cb(result);
    }));
}

void DynamoDbClient::Scan(const std::string& table, const std::vector<DynamoDbCondition>& filter,
                          Callback cb) {
    nlohmann::json request = {{"TableName", table}};
    if (!filter.empty()) request["ScanFilter"] = Conditions(filter);
    Send("Scan", request, std::move(cb));
}

void DynamoDbClient::Query(const std::string& table,
                           const std::vector<DynamoDbCondition>& keyConditions, int limit,
                           Callback cb) {
    nlohmann::json request = {{"TableName", table}, {"KeyConditions", Conditions(keyConditions)}};
    if (limit > 0) request["Limit"] = limit;
    Send("Query", request, std::move(cb));
}

void DynamoDbClient::PutItem(const std::string& table, const nlohmann::json& item,
                             const DynamoDbExpression& condition, Callback cb) {
    nlohmann::json request = {{"TableName", table}, {"Item", item}};
    AddCondition(request, condition);
    Send("PutItem", request, std::move(cb));
}

void DynamoDbClient::UpdateItem(const std::string& table, const nlohmann::json& key,
                                const std::string& updateExpression, const nlohmann::json& values,
                                const DynamoDbExpression& condition, Callback cb) {
    nlohmann::json request = {
        {"TableName", table}, {"Key", key}, {"UpdateExpression", updateExpression}};
    // Set before AddCondition, which merges into this object; in the opposite order this
    // assignment would wipe out the condition's placeholders.
    if (!values.empty()) request["ExpressionAttributeValues"] = values;
    AddCondition(request, condition);
    Send("UpdateItem", request, std::move(cb));
}

void DynamoDbClient::DeleteItem(const std::string& table, const nlohmann::json& key,
                                const DynamoDbExpression& condition, Callback cb) {
    nlohmann::json request = {{"TableName", table}, {"Key", key}};
    AddCondition(request, condition);
    Send("DeleteItem", request, std::move(cb));
}

void DynamoDbClient::CreateTable(const nlohmann::json& request, Callback cb) {
    Send("CreateTable", request, std::move(cb));
}

void DynamoDbClient::DescribeTable(const std::string& table, Callback cb) {
    Send("DescribeTable", {{"TableName", table}}, std::move(cb));
}

}  // namespace zv
