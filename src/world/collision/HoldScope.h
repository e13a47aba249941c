#pragma once
// A registry's hold for the life of a scope: `Hold` on the way in, `Release` on the way out,
// however the scope is left. The registries count their holds, so scopes nest: the hold ends
// with the last of them.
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
