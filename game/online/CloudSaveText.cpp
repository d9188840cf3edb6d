/*
 * Reads and builds the small text forms the online save uses: preference keys, whole numbers and
 * point-separated lists.
 */
#include "game/online/CloudSaveText.h"

#include <charconv>

#include "engine/core/Log.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"

namespace zv::cloud {

std::string LevelKey(int level, const char* what) {
    return "Level" + std::to_string(level) + what;
}

bool FirstLoginDone() {
    return GamePrefs::GetString(Constants::FB_FIRST_LOGIN_DONE) == "true";
}

std::optional<int> Decimal(const std::string& text, const std::string& what) {
    int value = 0;
    // from_chars takes no leading space or plus sign and reports overflow through ec; the check on
    // `end` refuses trailing characters, so "12a" gives nothing.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return value;
    Log::Print("the cloud save's " + what + " is not a number: \"" + text + "\"");
    return std::nullopt;
}

std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Empty pieces are kept so that positions still match levels: "3..2." gives "3", "" and "2".
    for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', start)) {
        out.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return out;
}

}  // namespace zv::cloud
