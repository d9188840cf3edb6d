#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace zv {

/// The access token of the current Facebook login. It lives in memory only: never logged, never
/// stored.
struct FacebookAccessToken {
    std::string tokenString;
    /// The Facebook id of the user who logged in.
    std::string userId;
    /// When the token stops working; the epoch when the service gave no expiry.
    std::chrono::system_clock::time_point expirationTime{};
    /// The permissions the user granted, in the order the service listed them.
    std::vector<std::string> permissions;
};

}  // namespace zv
