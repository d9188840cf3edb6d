#pragma once
#include <string>

namespace zv {

/// What the player needs to finish a device login on another screen: the code to enter and the
/// address where it is entered.
struct FacebookDeviceCode {
    std::string userCode;
    std::string verificationUri;
    /// Seconds until the code expires.
    int expiresIn = 0;
    /// Seconds between two status polls.
    int interval = 5;
};

}  // namespace zv
