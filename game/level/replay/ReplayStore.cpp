/*
 * Keeps attempt records as files under one folder: a rolling set in `recent` and one fastest win
 * per level in `best`. Keep writes both, Recent and Best read them back, and every path starts
 * from the single static folder string that SetFolder replaces. There is no index: the numbers in
 * the file names give the order, read afresh from the directory by Keep and Recent. With no folder
 * set the reads give nothing and Keep writes nothing.
 */
#include "game/level/replay/ReplayStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"

namespace zv {

namespace {

namespace fs = std::filesystem;

std::string& FolderSetting() {
    static std::string folder;
    return folder;
}

/// The number of a recent attempt's file name, or -1 for any other file.
long AttemptNumber(const fs::path& p) {
    const std::string name = p.filename().string();
    constexpr const char* kPrefix = "attempt-";
    if (name.rfind(kPrefix, 0) != 0 || p.extension() != ".json") return -1;
    // The prefix is 8 characters long, so "attempt-000012.json" leaves "000012", read as 12.
    const std::string digits = p.stem().string().substr(8);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stol(digits);
}

std::vector<std::pair<long, fs::path>> Attempts() {
    std::vector<std::pair<long, fs::path>> out;
    std::error_code ec;
    const fs::path dir = fs::path(FolderSetting()) / "recent";
    // With an error code passed in, a missing folder gives an empty range instead of throwing, so
    // a first run lists nothing.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const long n = AttemptNumber(e.path());
        if (n >= 0) out.emplace_back(n, e.path());
    }
    // Newest first: Keep takes its next number from the front and deletes from the back.
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    return out;
}

}  // namespace

void ReplayStore::SetFolder(std::string folder) {
    FolderSetting() = std::move(folder);
}

const std::string& ReplayStore::Folder() {
    return FolderSetting();
}

std::string ReplayStore::BestPath(int level) {
    if (FolderSetting().empty()) return "";
    return (fs::path(FolderSetting()) / "best" / ("level-" + std::to_string(level) + ".json"))
        .string();
}

std::optional<ReplayRecord> ReplayStore::Best(int level) {
    const std::string path = BestPath(level);
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return std::nullopt;
    return ReplayRecord::Load(path);
}

std::vector<std::string> ReplayStore::Recent() {
    std::vector<std::string> out;
    if (FolderSetting().empty()) return out;
    for (const auto& [n, p] : Attempts())
        out.push_back(p.string());
    return out;
}

bool ReplayStore::Keep(const ReplayRecord& record) {
    if (FolderSetting().empty()) return false;
    const std::vector<std::pair<long, fs::path>> before = Attempts();
    // One past the highest number present: after 12 comes 13, even when the low numbers are long
    // deleted.
    const long next = before.empty() ? 1 : before.front().first + 1;
    char name[48];
    std::snprintf(name, sizeof name, "attempt-%06ld.json", next);
    record.Save((fs::path(FolderSetting()) / "recent" / name).string());
    std::error_code ec;
    // The new one and the nine before it stay.
    for (size_t i = kRecent - 1; i < before.size(); ++i)
        fs::remove(before[i].second, ec);

    // A lost attempt goes no further than `recent`.
    if (!record.outcome.won) return false;
    const std::string bestPath = BestPath(record.level);
    if (fs::exists(bestPath, ec)) {
        std::string why;
        std::optional<ReplayRecord> best = ReplayRecord::Load(bestPath, &why);
        // A best run that can no longer be read gives way to this one.
        if (best && best->outcome.won && best->outcome.time <= record.outcome.time) return false;
    }
    return record.Save(bestPath);
}

}  // namespace zv
