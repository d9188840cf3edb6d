#pragma once
#include <string>

namespace zv {

/// How a login attempt ended. A login is active afterwards only when neither flag is set.
struct FacebookLoginResult {
    /// The player declined, the code expired or the login was cancelled.
    bool cancelled = false;
    /// What failed (the service's or the network's text); empty unless the login failed.
    std::string error;
};

}  // namespace zv
