#pragma once
#include <string>
#include <string_view>

namespace zv {

/// Percent-encodes every byte but the unreserved ones (letters, digits, '-', '_', '.', '~'),
/// in upper-case hex, as query values, paths and request signatures want them; `keepSlash`
/// leaves '/' as it is (for paths).
std::string UrlEncode(std::string_view text, bool keepSlash = false);

/// Undoes percent-encoding ('+' reads as a blank, as in form bodies); a malformed escape is
/// kept as it stands.
std::string UrlDecode(std::string_view text);

}  // namespace zv
