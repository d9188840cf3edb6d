#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace zv {

/// The answer to one Graph API request.
struct FacebookGraphResult {
    /// What went wrong, readable; empty on success.
    std::string error;
    /// The answer's JSON object; empty on failure.
    nlohmann::json resultDictionary = nlohmann::json::object();
    /// The answer's body as it arrived (also on failure, when there was one).
    std::string rawResult;
};

}  // namespace zv
