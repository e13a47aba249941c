#pragma once
#include <cstdint>

// How many holds a registry has taken, so that holds nest: only the first hold and the release
// that ends the last one change what the registry builds while held. A release with nothing held
// does nothing.
class HoldCount {
public:
    // True for the first hold.
    bool take() { return count_++ == 0; }
    // True for the release that ends the last hold.
    bool give() { return count_ > 0 && --count_ == 0; }
    bool held() const { return count_ > 0; }

private:
    uint32_t count_ = 0;
};

// A registry's hold for the life of a scope: `Hold` on the way in, `Release` on the way out,
// however the scope is left. The registries count their holds (HoldCount), so scopes nest: the
// hold ends with the last of them.
template <class Registry, void (Registry::*Hold)(), void (Registry::*Release)()>
class HoldScope {
public:
    explicit HoldScope(Registry& registry) : registry_(registry) { (registry_.*Hold)(); }
    ~HoldScope() { (registry_.*Release)(); }
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;

private:
    Registry& registry_;
};
