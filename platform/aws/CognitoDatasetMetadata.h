#pragma once
#include <cstdint>
#include <string>

namespace zv {

/// What the device knows about a dataset as a whole.
struct CognitoDatasetMetadata {
    std::string name;
    /// The service's dataset sync count at the last synchronisation; 0 before the first.
    int64_t lastSyncCount = 0;
    /// Records with a value.
    int recordCount = 0;

    /// A readable one-line form for the log.
    std::string ToString() const {
        return "Dataset{name=" + name + ", lastSyncCount=" + std::to_string(lastSyncCount) +
               ", records=" + std::to_string(recordCount) + "}";
    }
};

}  // namespace zv
