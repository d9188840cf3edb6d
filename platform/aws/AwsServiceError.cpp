#include "platform/aws/AwsServiceError.h"

#include <nlohmann/json.hpp>

namespace zv {

namespace {

std::string Clean(std::string name) {
    if (size_t colon = name.find(':'); colon != std::string::npos) name.resize(colon);
    if (size_t hash = name.find('#'); hash != std::string::npos) name = name.substr(hash + 1);
    return name;
}

std::string Text(const nlohmann::json& j, const char* a, const char* b) {
    for (const char* key : {a, b})
        if (j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
    return "";
}

}  // namespace

AwsServiceError AwsServiceError::Parse(long status, const std::string& errorTypeHeader,
                                       const std::string& body) {
    AwsServiceError e;
    nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (!errorTypeHeader.empty()) e.name = Clean(errorTypeHeader);
    if (json.is_object()) {
        if (e.name.empty()) e.name = Clean(Text(json, "code", "Code"));
        if (e.name.empty()) e.name = Clean(Text(json, "__type", "__type"));
        e.message = Text(json, "message", "Message");
    }
    if (e.message.empty())
        e.message = "the service answered HTTP " + std::to_string(status) +
                    (e.name.empty() ? "" : " " + e.name);
    return e;
}

}  // namespace zv
