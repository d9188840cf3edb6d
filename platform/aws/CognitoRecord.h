#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zv {

/// One record of a synchronised dataset as the device keeps it.
struct CognitoRecord {
    std::string key;
    /// None for a removed record (sent as a "remove" patch, or removed elsewhere).
    std::optional<std::string> value;
    /// The last sync count the service gave this record; 0 for one never synchronised.
    int64_t syncCount = 0;
    /// Changed on this device since the last synchronisation.
    bool modified = false;
    /// When the value last changed, in epoch milliseconds (here, or on the service).
    int64_t lastModifiedMs = 0;
};

}  // namespace zv
