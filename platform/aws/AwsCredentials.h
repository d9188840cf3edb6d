#pragma once
#include <string>

namespace zv {

/// The keys that sign AWS requests: long-lived keys, or the temporary ones an identity pool
/// hands out (those carry a session token). None of these values is ever logged or stored.
struct AwsCredentials {
    std::string accessKeyId;
    std::string secretKey;
    /// Empty for long-lived keys.
    std::string sessionToken;

    bool empty() const { return accessKeyId.empty() || secretKey.empty(); }
};

}  // namespace zv
