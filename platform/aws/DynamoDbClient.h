#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/aws/AwsCredentials.h"
#include "platform/aws/SigV4Signer.h"

namespace zv {

class CognitoCredentials;
class HttpRequest;

/// The outcome of one DynamoDB request.
struct DynamoDbResult {
    /// The service answered with success.
    bool ok = false;
    /// The error's name, the part of "__type" after '#' ("ConditionalCheckFailedException"),
    /// or empty for transport failures and answers that could not be read.
    std::string error;
    /// What went wrong, readable; empty on success.
    std::string message;
    /// The answer's JSON (an object; empty on failure).
    nlohmann::json body = nlohmann::json::object();

    /// The returned items (Scan, Query) in the order the service returned them; each is an
    /// attribute map such as {"Level":{"S":"7"}}. Empty when there are none.
    const nlohmann::json& Items() const;
    bool ConditionFailed() const { return error == "ConditionalCheckFailedException"; }
};

/// One legacy filter condition (ScanFilter, KeyConditions) with a single operand, such as
/// {"Level", "EQ", {{"S", "7"}}}.
struct DynamoDbCondition {
    std::string attribute;
    std::string op;
    nlohmann::json value;
};

/// A condition expression for a write, with its placeholder names ("#l") and values (":old").
/// An empty condition sends nothing.
struct DynamoDbExpression {
    std::string condition;
    nlohmann::json names = nlohmann::json::object();
    nlohmann::json values = nlohmann::json::object();
};

/// A DynamoDB client over the engine's HTTP client: every request is signed, sent
/// asynchronously, and its callback runs on the main thread from HttpClient::Step. Without an
/// HTTP client (offline) the callback runs at once with a failure. Destroying the client cancels
/// what is in flight; cancelled requests never call back.
class DynamoDbClient {
  public:
    using Callback = std::function<void(const DynamoDbResult&)>;

    /// `endpoint` is the service's base URL ("https://dynamodb.us-east-1.amazonaws.com").
    DynamoDbClient(AwsCredentials credentials, std::string endpoint, std::string region);
    /// A client that signs with the temporary credentials of an identity, asked for before
    /// every request (they are fetched when missing or about to expire). `source` must outlive
    /// the client.
    DynamoDbClient(CognitoCredentials& source, std::string endpoint, std::string region);
    /// A client for the endpoint and region of the settings ("aws.dynamodb_url", "aws.region").
    static std::unique_ptr<DynamoDbClient> FromSettings(AwsCredentials credentials);
    static std::unique_ptr<DynamoDbClient> FromSettings(CognitoCredentials& source);
    ~DynamoDbClient();
    DynamoDbClient(const DynamoDbClient&) = delete;
    DynamoDbClient& operator=(const DynamoDbClient&) = delete;

    /// Scan with a legacy ScanFilter (conditions ANDed); only the first page.
    void Scan(const std::string& table, const std::vector<DynamoDbCondition>& filter, Callback cb);
    /// Query with legacy KeyConditions; `limit` <= 0 sends no Limit. Only the first page.
    void Query(const std::string& table, const std::vector<DynamoDbCondition>& keyConditions,
               int limit, Callback cb);
    void PutItem(const std::string& table, const nlohmann::json& item,
                 const DynamoDbExpression& condition, Callback cb);
    /// `values` holds the update expression's placeholders; the condition's are merged in.
    void UpdateItem(const std::string& table, const nlohmann::json& key,
                    const std::string& updateExpression, const nlohmann::json& values,
                    const DynamoDbExpression& condition, Callback cb);
    void DeleteItem(const std::string& table, const nlohmann::json& key,
                    const DynamoDbExpression& condition, Callback cb);
    /// For set-up and tests: the request is the service's CreateTable JSON.
    void CreateTable(const nlohmann::json& request, Callback cb);
    void DescribeTable(const std::string& table, Callback cb);

    /// Sends any operation ("Scan") with its JSON request.
    void Send(const std::string& operation, const nlohmann::json& request, Callback cb);

    /// Requests sent and not yet answered (including those waiting for credentials).
    size_t Pending() const;
    /// Requests sent since the client was made.
    size_t Sent() const { return sent_; }

    /// Reads an answer: status, body and transport error.
    static DynamoDbResult ParseAnswer(long status, const std::string& body,
                                      const std::string& transportError);

  private:
    void SendSigned(const SigV4Signer& signer, const std::string& operation, std::string body,
                    Callback cb);

    SigV4Signer signer_;
    std::string endpoint_;
    std::string region_;
    CognitoCredentials* source_ = nullptr;
    std::vector<std::shared_ptr<HttpRequest>> inFlight_;
    size_t sent_ = 0;
    size_t waitingForCredentials_ = 0;
    // Answers of the credentials may arrive after the client is gone; they check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zv
