// "Cleared" holds a medal: in every challenge of the shipped campaign, whatever a play does, the
// moment its rules clear it the result already earns bronze. Read from the game tree's rules
// caches and campaign catalogue with the game's own readers, each clear condition is followed to
// what it guarantees of the result (the rules' variable MechIndx at that moment):
// - a score challenge needs a lower bound of the score at least the bronze score; it comes from a
//   test on the score itself (the clear's, or a one-wave latch's), or from what the clear forces
//   the player to have done (kills that a counter or the waves need, time in a ring that keeps a
//   draining variable above its lose mark, a wave that lifts a deadline), each worth points to a
//   score that never falls;
// - a time challenge needs an upper bound of the clock at most the bronze time: the lose test on
//   the clock, which the rules apply after the clear test of the same second and which then wins.
// A challenge whose clear guarantees nothing that can be followed fails too.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/PlayerProfile.h"
#include "play/AreaTrigger.h"
#include "play/GameRulesManager.h"
#include "play/RulesTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace clear_holds_a_medal {

namespace {

// Condition codes of the rules: 1 <, 2 >, 3 <=, 4 >=.
constexpr uint32_t kLess = 1, kGreater = 2, kLessOrEqual = 3, kGreaterOrEqual = 4;
// Seconds in a ring and the points they bring are summed frame by frame in single precision: a
// bound drawn through them keeps this share in hand.
constexpr double kSummedSlack = 0.01;

// One challenge's rules as the game reads them from its cache.
struct LoadedRules {
    explicit LoadedRules(const std::string& level) { loaded = rules->readCacheFile(level); }
    GamePlayData data{GamePlayData::ShippedTuningOnly{}};
    std::unique_ptr<GameRulesManager> rules = rulestest::makeRules({&data});
    bool loaded = false;
};

// What moves a variable, and how fast.
struct Source {
    enum Kind { Time, ClearWave, Kill, AreaInside, Other } kind;
    uint32_t index = 0;  // the Ovni type or the area
    float rate = 0.0f;
};

std::vector<Source> sourcesOf(const LoadedRules& r, uint32_t v)
{
    const GamePlayData& d = r.data;
    const MechaVariable& var = d.mechaVars[v];
    std::vector<Source> out;
    auto add = [&out](Source::Kind kind, uint32_t index, float rate) {
        if (rate != 0.0f)
            out.push_back({kind, index, rate});
    };
    add(Source::Time, 0, var.TimeAff);
    add(Source::ClearWave, 0, var.ClearWave);
    for (float f : {var.PlayerHit, var.PlayerDamage, var.PlayerStopT, var.PlayerShot, var.PlayerMoveM})
        add(Source::Other, 0, f);
    for (uint32_t t = 0; t < d.ovniTypes.size(); ++t) {
        if (v >= d.ovniTypes[t].rows.size())
            continue;
        const OvniMechaEffects& row = d.ovniTypes[t].rows[v];
        add(Source::Kill, t, row.pKill);
        for (float f : {row.Spawn, row.Live, row.eKill, row.Leave, row.Hit, row.Damage})
            add(Source::Other, t, f);
    }
    for (const auto* list : {&d.intervalPickupTypes, &d.timePickupTypes})
        for (const PickupSpawnType& p : *list)
            if (v < p.rows.size())
                for (float f : {p.rows[v].Spawn, p.rows[v].Live, p.rows[v].Pick, p.rows[v].Leave})
                    add(Source::Other, 0, f);
    for (uint32_t a = 0; a < d.areaRows.size(); ++a) {
        if (v >= d.areaRows[a].size())
            continue;
        const AreaMechaEffects& row = d.areaRows[a][v];
        add(Source::AreaInside, a, row.Inside);
        add(Source::Other, a, row.Enter);
        add(Source::Other, a, row.Leave);
    }
    if (r.rules->UseComboSys && r.rules->ComboMechaScoreIndx == v + 1)
        out.push_back({Source::Other, 0, std::max(r.rules->ComboMinPoint, 1.0f)});
    return out;
}

// Whether new waves set the variable back to a rescaled start.
bool rescaledByWaves(const LoadedRules& r, uint32_t v)
{
    return r.rules->UseWaveSystem && r.rules->NumWaves >= 2 && r.rules->WaveClear_MechIdx == v + 1;
}

// The least factor the kill multiplier can put on a kill's points.
float leastMultiplier(const LoadedRules& r)
{
    float least = 1.0f;
    for (const MultiplierStep& step : r.rules->multiplierSteps)
        least = std::min(least, step.mVar);
    return least;
}

// A variable that nothing lowers: every source adds, and no wave sets it back.
bool neverFalls(const LoadedRules& r, uint32_t v)
{
    if (rescaledByWaves(r, v) || (r.data.mechaVars[v].Multiply && leastMultiplier(r) < 0.0f))
        return false;
    const std::vector<Source> sources = sourcesOf(r, v);
    return std::all_of(sources.begin(), sources.end(), [](const Source& s) { return s.rate >= 0.0f; });
}

// The variable's sources when all of them are kills, else nothing.
std::optional<std::vector<Source>> onlyKills(const LoadedRules& r, uint32_t v)
{
    std::vector<Source> sources = sourcesOf(r, v);
    if (sources.empty() ||
        !std::all_of(sources.begin(), sources.end(), [](const Source& s) { return s.kind == Source::Kill; }))
        return std::nullopt;
    return sources;
}

// The least the result `res` gains from a player's kill of any of `types`.
double leastKillGain(const LoadedRules& r, uint32_t res, const std::vector<Source>& types)
{
    const float factor = r.data.mechaVars[res].Multiply ? std::min(1.0f, leastMultiplier(r)) : 1.0f;
    double least = std::numeric_limits<double>::infinity();
    for (const Source& t : types) {
        const auto& rows = r.data.ovniTypes[t.index].rows;
        least = std::min(least, res < rows.size() ? double(rows[res].pKill) * factor : 0.0);
    }
    return least;
}

// Kills the waves of the wave variable need, counting down to WaveClear_Val: `waves` of them, the
// start rescaled after each as the rules do. Nothing when the waves are not of that kind.
std::optional<double> killsForWaves(const LoadedRules& r, uint32_t waves, std::vector<Source>* killers)
{
    const GameRulesManager& g = *r.rules;
    if (!g.UseWaveSystem || g.WaveClear_MechIdx == 0 || g.WaveClear_Condition != kLessOrEqual)
        return std::nullopt;
    const uint32_t w = g.WaveClear_MechIdx - 1;
    const auto kills = onlyKills(r, w);
    if (!kills || std::any_of(kills->begin(), kills->end(), [](const Source& s) { return s.rate >= 0.0f; }))
        return std::nullopt;
    float fastest = 0.0f;
    for (const Source& s : *kills)
        fastest = std::max(fastest, -s.rate);
    float start = r.data.mechaVars[w].Start;
    double total = 0.0;
    for (uint32_t n = 1; n <= waves; ++n) {
        total += std::max(0.0, std::ceil((double(start) - double(g.WaveClear_Val)) / fastest));
        start *= g.NewWave_MechSize;
    }
    *killers = *kills;
    return total;
}

// The least the clear's countdown lets pass before a clear: a variable moved by time alone,
// tested to fall to a mark.
std::optional<double> leastElapsed(const LoadedRules& r)
{
    const GameRulesManager& g = *r.rules;
    if (!g.CC_MechCond || g.CC_MechIndx == 0 || (g.CC_Condition != kLessOrEqual && g.CC_Condition != kLess))
        return std::nullopt;
    const uint32_t c = g.CC_MechIndx - 1;
    const std::vector<Source> sources = sourcesOf(r, c);
    if (sources.size() != 1 || sources[0].kind != Source::Time || sources[0].rate >= 0.0f || rescaledByWaves(r, c))
        return std::nullopt;
    return (double(r.data.mechaVars[c].Start) - double(g.CC_Val)) / -double(sources[0].rate);
}

struct Bound {
    double value;
    std::string why;
};

// Lower bounds of the result `res` at any clear.
std::vector<Bound> lowerBounds(const LoadedRules& r, uint32_t res)
{
    const GameRulesManager& g = *r.rules;
    const double start = r.data.mechaVars[res].Start;
    const bool rising = neverFalls(r, res);
    std::vector<Bound> out;
    const bool clearAtLeast = g.CC_MechCond && g.CC_MechIndx != 0 &&
                              (g.CC_Condition == kGreaterOrEqual || g.CC_Condition == kGreater);
    // The clear tests the result itself.
    if (clearAtLeast && g.CC_MechIndx - 1 == res)
        out.push_back({g.CC_Val, "the clear tests the result"});
    // A latch: the one wave is the result reaching its mark, and it cannot fall back below.
    if (g.CC_WaveClear && g.UseWaveSystem && g.NumWaves == 1 && g.WaveClear_MechIdx == res + 1 && rising &&
        (g.WaveClear_Condition == kGreaterOrEqual || g.WaveClear_Condition == kGreater))
        out.push_back({double(g.WaveClear_Val), "a one-wave latch on the result"});
    if (!rising)
        return out;
    // A counter of kills that the clear needs.
    if (clearAtLeast && g.CC_MechIndx - 1 != res) {
        const uint32_t k = g.CC_MechIndx - 1;
        const auto kills = onlyKills(r, k);
        if (kills && std::all_of(kills->begin(), kills->end(), [](const Source& s) { return s.rate > 0.0f; })) {
            float fastest = 0.0f;
            for (const Source& s : *kills)
                fastest = std::max(fastest, s.rate);
            double need = (double(g.CC_Val) - double(r.data.mechaVars[k].Start)) / fastest;
            need = g.CC_Condition == kGreater ? std::floor(need) + 1.0 : std::ceil(need);
            need = std::max(need, 0.0);
            out.push_back({start + need * leastKillGain(r, res, *kills),
                           std::to_string(int(need)) + " kill(s) the clear's counter needs"});
        }
    }
    // Every wave beaten.
    std::vector<Source> killers;
    if (g.CC_WaveClear && g.NumWaves >= 1) {
        if (const auto kills = killsForWaves(r, g.NumWaves, &killers))
            out.push_back({start + *kills * leastKillGain(r, res, killers),
                           std::to_string(int(*kills)) + " kills the waves need"});
    }
    // Not lost at the clear: a lose variable that time drains and one other thing lifts, which the
    // clear's countdown would have drained to its mark.
    const auto elapsed = leastElapsed(r);
    if (elapsed && g.HasLoseCondition && g.NeedOnlyOne && g.LC_MechCond && g.LC_MechIndx != 0 &&
        (g.LC_Condition == kLessOrEqual || g.LC_Condition == kLess) && !rescaledByWaves(r, g.LC_MechIndx - 1)) {
        const uint32_t l = g.LC_MechIndx - 1;
        const std::vector<Source> sources = sourcesOf(r, l);
        const auto drain = std::find_if(sources.begin(), sources.end(),
                                        [](const Source& s) { return s.kind == Source::Time && s.rate < 0.0f; });
        if (sources.size() == 2 && drain != sources.end()) {
            const Source& lift = sources[drain == sources.begin() ? 1 : 0];
            // lift x rate > mark - start + drain x elapsed
            const double least = (double(g.LC_Val) - double(r.data.mechaVars[l].Start) - drain->rate * *elapsed) /
                                 double(lift.rate);
            // Waves come whole: any need above none, or none under a strict mark, is one at least.
            const bool waveForced = g.LC_Condition == kLessOrEqual ? least >= 0.0 : least > 0.0;
            if (lift.kind == Source::ClearWave && lift.rate > 0.0f && waveForced) {
                if (g.WaveClear_MechIdx == res + 1 && g.NumWaves == 1 &&
                    (g.WaveClear_Condition == kGreaterOrEqual || g.WaveClear_Condition == kGreater))
                    out.push_back({double(g.WaveClear_Val), "the deadline's wave, a latch on the result"});
                else if (const auto kills = killsForWaves(r, 1, &killers))
                    out.push_back({start + *kills * leastKillGain(r, res, killers),
                                   "the first wave that lifts the deadline: " + std::to_string(int(*kills)) +
                                       " kills"});
            }
            if (lift.kind == Source::AreaInside && lift.rate > 0.0f && least > 0.0 &&
                r.rules->areas[lift.index]->getType() == 1 && res < r.data.areaRows[lift.index].size()) {
                const double points = least * r.data.areaRows[lift.index][res].Inside * (1.0 - kSummedSlack);
                out.push_back({start + points, std::to_string(int(least)) + " s in the ring that keeps variable " +
                                                   std::to_string(l + 1) + " alive"});
            }
        }
    }
    return out;
}

// Upper bounds of the result `res` at any clear: the clock of a time challenge.
struct Ceiling {
    double value;
    bool strict;  // the result stays below it, not at it
    std::string why;
};
std::vector<Ceiling> upperBounds(const LoadedRules& r, uint32_t res)
{
    const GameRulesManager& g = *r.rules;
    std::vector<Ceiling> out;
    if (g.CC_MechCond && g.CC_MechIndx == res + 1 && (g.CC_Condition == kLessOrEqual || g.CC_Condition == kLess))
        out.push_back({g.CC_Val, g.CC_Condition == kLess, "the clear tests the result"});
    // The lose test of the same second wins over the clear.
    if (g.HasLoseCondition && g.NeedOnlyOne && g.LC_MechCond && g.LC_MechIndx == res + 1 &&
        (g.LC_Condition == kGreater || g.LC_Condition == kGreaterOrEqual))
        out.push_back({g.LC_Val, g.LC_Condition == kGreaterOrEqual, "the lose test on the result"});
    return out;
}

struct Verdict {
    bool medal = false;
    std::string text;
};

Verdict judge(const LoadedRules& r, const ChallengeDef& def)
{
    std::ostringstream text;
    const uint32_t res = r.data.MechIndx;
    if (res == 0 || res > r.data.mechaVars.size())
        return {false, "no result variable"};
    const float bronze = def.bronzeThreshold;
    const uint32_t compare = def.compareType;
    text << "bronze " << bronze << ": ";
    if (compare == ResultGreater || compare == ResultGreaterOrEqual) {
        const std::vector<Bound> bounds = lowerBounds(r, res - 1);
        if (bounds.empty())
            return {false, text.str() + "nothing bounds the result from below at a clear"};
        const Bound best = *std::max_element(bounds.begin(), bounds.end(),
                                             [](const Bound& a, const Bound& b) { return a.value < b.value; });
        text << "cleared with at least " << best.value << " (" << best.why << ")";
        return {isResultBetter(compare, static_cast<float>(best.value), bronze), text.str()};
    }
    const std::vector<Ceiling> ceilings = upperBounds(r, res - 1);
    if (ceilings.empty())
        return {false, text.str() + "nothing bounds the time from above at a clear"};
    bool medal = false;
    for (const Ceiling& c : ceilings) {
        // Every result the ceiling allows earns it: the ceiling itself, or, under a strict one,
        // anything below it.
        const bool earns =
            c.strict ? c.value <= bronze : isResultBetter(compare, static_cast<float>(c.value), bronze);
        if (earns && !medal)
            text << "cleared with the clock " << (c.strict ? "under " : "at most ") << c.value << " (" << c.why << ")";
        medal = medal || earns;
    }
    if (!medal)
        text << "cleared as late as " << ceilings.front().value << " (" << ceilings.front().why << ")";
    return {medal, text.str()};
}

}  // namespace

TEST(ClearHoldsAMedal, EveryChallengeClearsOnlyWithAtLeastBronze)
{
    testsupport::TempGameTree tree{"Data/System"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    CampaignData campaign("TcData", "Tester", 2);
    ASSERT_TRUE(campaign.catalogueLoaded());
    std::ostringstream table;
    int challenges = 0;
    for (uint32_t t = 0; campaign.getChallenge(t, 0); ++t)
        for (uint32_t c = 0; const ChallengeDef* def = campaign.getChallenge(t, c); ++c, ++challenges) {
            const std::string level = campaign.getChallengeName(t, c);
            SCOPED_TRACE(std::to_string(t + 1) + "-" + std::to_string(c + 1) + " " + level);
            LoadedRules rules(level);
            ASSERT_TRUE(rules.loaded) << rules.rules->problem();
            const Verdict v = judge(rules, *def);
            table << t + 1 << "-" << c + 1 << " " << level << ": " << v.text << "\n";
            EXPECT_TRUE(v.medal) << "a clear can come without a medal: " << v.text;
        }
    EXPECT_GE(challenges, 10);
    std::cout << table.str();
}

}  // namespace clear_holds_a_medal
