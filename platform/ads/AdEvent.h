#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zv {

/// What an advert event carries: the reason of a failed load, the reward of a rewarded video.
struct AdEventArgs {
    std::string message;
    std::string rewardType;
    double rewardAmount = 0;
    /// After a failed load: how long the advert network asked to be left alone (its
    /// Retry-After), in seconds; 0 when it asked nothing.
    double retryAfterSeconds = 0;
};

/// One advert event. Handlers are called in the order they subscribed, always on the game's
/// thread from inside the engine's frame, with the advert that raised the event as sender.
class AdEvent {
  public:
    using Handler = std::function<void(const void* sender, const AdEventArgs& args)>;

    void Subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
    size_t handlerCount() const { return handlers_.size(); }

    /// Calls every handler; a handler may subscribe more without disturbing this call.
    void Raise(const void* sender, const AdEventArgs& args = {}) const {
        const std::vector<Handler> now = handlers_;
        for (const Handler& h : now)
            if (h) h(sender, args);
    }

  private:
    std::vector<Handler> handlers_;
};

}  // namespace zv
