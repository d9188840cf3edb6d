/*
 * Turns a failed AWS answer into a short error name and a readable message, trying the header
 * first and then the body's fields, and building a message from the HTTP status when the answer
 * has none.
 */
#include "platform/aws/AwsServiceError.h"

#include "platform/json/JsonFields.h"

namespace zv {

namespace {

// Cuts at the colon before looking for '#', so a '#' in the tail cannot be taken for the prefix
// mark: "ns#NotFound:a#b" becomes "ns#NotFound", then "NotFound".
std::string Clean(std::string name) {
    if (size_t colon = name.find(':'); colon != std::string::npos) name.resize(colon);
    if (size_t hash = name.find('#'); hash != std::string::npos) name = name.substr(hash + 1);
    return name;
}

std::string Text(const JsonFields& answer, const char* a, const char* b) {
    for (const char* key : {a, b})
        if (auto text = answer.String(key)) return *text;
    return "";
}

}  // namespace

AwsServiceError AwsServiceError::Parse(long status, const std::string& errorTypeHeader,
                                       const std::string& body, const std::string& service) {
    AwsServiceError e;
    nlohmann::json json = JsonFields::Parse(body);
    JsonFields answer(json, (service == "the service" ? "AWS" : service) + " error answer");
    if (!errorTypeHeader.empty()) e.name = Clean(errorTypeHeader);
    if (answer.IsObject()) {
        if (e.name.empty()) e.name = Clean(Text(answer, "code", "Code"));
        if (e.name.empty()) e.name = Clean(answer.String("__type").value_or(""));
        e.message = Text(answer, "message", "Message");
    }
    // A body that is not a JSON object ends up here too: status 500 with no name gives "the
    // service answered HTTP 500".
    if (e.message.empty())
        e.message = service + " answered HTTP " + std::to_string(status) +
                    (e.name.empty() ? "" : " " + e.name);
    return e;
}

}  // namespace zv
