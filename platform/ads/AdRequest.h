#pragma once

namespace zv {

/// What a load asks the advert network for. The game's requests carry no targeting and no test
/// settings, so a default request is all there is.
class AdRequest {
  public:
    class Builder {
      public:
        /// A default request.
        AdRequest Build() const { return AdRequest(); }
    };

  private:
    AdRequest() = default;
};

}  // namespace zv
