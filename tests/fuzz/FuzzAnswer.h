// What the service fuzzers share: one fuzz input becomes one answer of a service, and the
// requests of a real client are answered by the HTTP client's stand-in (no network, no server).
//
// Input: byte 0 picks which of the client's requests gets the made-up answer (the others get
// the answer the service would give, `good`); byte 1 picks its status (its top bit: the body's
// first line is a header value first, a Retry-After or an x-amzn-ErrorType); the rest is the
// body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"

namespace zv::fuzz {

struct FuzzAnswer {
    unsigned target = 0;
    HttpClient::StandInAnswer answer;
};

inline FuzzAnswer ReadFuzzAnswer(const uint8_t* data, size_t size, const char* headerName) {
    static constexpr long kStatuses[] = {200, 400, 409, 429, 500, 307, 204, 0};
    FuzzAnswer f;
    f.target = size > 0 ? data[0] : 0;
    const unsigned statusByte = size > 1 ? data[1] : 0;
    std::string_view rest;
    if (size > 2) rest = std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (statusByte & 0x80) {
        const size_t nl = rest.find('\n');
        f.answer.headers.emplace_back(headerName, std::string(rest.substr(0, nl)));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    const long status = kStatuses[statusByte % (sizeof kStatuses / sizeof kStatuses[0])];
    if (status == 0)
        f.answer.error = "timeout";
    else
        f.answer.status = status;
    f.answer.body = std::string(rest);
    return f;
}

/// The process's one HTTP client, quiet logs, and the stand-in that answers request number
/// `target` (counted from 0 in the order sent) with the fuzz answer and the others with `good`.
class StandInNetwork {
  public:
    using Good = std::function<HttpClient::StandInAnswer(const HttpRequestOptions&)>;

    static StandInNetwork& Get() {
        static StandInNetwork network;
        return network;
    }
    HttpClient& http() { return http_; }

    void Answer(const FuzzAnswer& fuzz, unsigned requests, Good good) {
        sent_ = 0;
        const unsigned target = requests ? fuzz.target % requests : 0;
        http_.SetStandIn([this, fuzz, target, good = std::move(good)](const HttpRequestOptions& o) {
            return sent_++ == target ? fuzz.answer : good(o);
        });
    }
    /// Answers every request sent so far, and those their callbacks send, a few rounds deep.
    void Settle(int rounds = 8) {
        for (int i = 0; i < rounds && http_.Pending() > 0; ++i)
            http_.Step();
    }

  private:
    StandInNetwork() { Log::SetQuiet(true); }
    HttpClient http_;
    unsigned sent_ = 0;
};

/// Runs a routine outside any world: resumed whenever what it waits for holds, the network
/// answering in between, until it ends or `steps` went by.
inline void Drive(Routine routine, int steps = 64) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    for (int i = 0; i < steps && !h.done(); ++i) {
        std::function<bool()>& ready = h.promise().ready;
        if (!ready || ready()) {
            ready = nullptr;
            h.resume();
        }
        StandInNetwork::Get().http().Step();
    }
    h.destroy();
}

inline HttpClient::StandInAnswer Json(std::string body, long status = 200) {
    HttpClient::StandInAnswer a;
    a.status = status;
    a.body = std::move(body);
    return a;
}

}  // namespace zv::fuzz
