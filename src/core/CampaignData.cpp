/*
 * Holds one campaign's catalogue (weapon prices and texts, tiers of challenges, upgrade levels,
 * story steps) and one profile's progress through it. The constructor loads the catalogue from its
 * binary file, or else compiles the shipped table in memory through writeCampaignCatalogue and
 * reads it back with the same readCatalogue. Progress can be loaded or saved only once a catalogue
 * is loaded; loadProgress checks the saved file against the catalogue's shape and plausible bounds
 * and sets a rejected file aside. A recorded result and a successful purchase each save at once,
 * and the destructor saves again.
 */
#include "core/CampaignData.h"

#include "core/BinaryIO.h"
#include "core/CampaignCatalogueSource.h"
#include "core/PlayerProfile.h"
#include "core/SaveFailures.h"
#include "core/ShippedDefaults.h"
#include "core/TableSource.h"
#include "platform/Platform.h"

#include <OgreLogManager.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace {

// An upgrade's factor scales the vehicle's speed, acceleration, armour, dash and weapons; one far
// outside what a vehicle can use (not finite, below 0, past 100 times) is damage.
void readUpgradeFactor(BinaryReader& in, float& factor)
{
    // The value is read into a local and copied out only while the reader is still ok, so a failed
    // or negative read leaves the caller's factor as it was.
    constexpr float kMaxUpgradeFactor = 100.0f;
    float v = 0.0f;
    if (in.readFiniteF32(v, kMaxUpgradeFactor) && v < 0.0f)
        in.fail();
    if (in.ok())
        factor = v;
}

const char* const kCampaignSavesDir = "../../Saves";

void logCampaign(const std::string& text)
{
    // Messages are dropped while no Ogre log manager exists.
    if (auto* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(text);
}

std::vector<LocalizedPair> readPairs(BinaryReader& in, uint32_t count)
{
    // Stops early once the reader fails, so the list can come back shorter than count;
    // readCatalogue then throws away everything it read.
    std::vector<LocalizedPair> pairs;
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        LocalizedPair p;
        p.title = readBinString(in);
        p.text = readBinString(in);
        pairs.push_back(std::move(p));
    }
    return pairs;
}

// Kudos only ever grow here; a sum past the top stays at the top instead of wrapping to little.
void addPoints(uint32_t& total, int64_t gain)
{
    // Example: a total of 4294967000 gaining 1000 stays at 4294967295. A zero or negative gain
    // changes nothing, which recordChallengeResult relies on when a lesser medal is won.
    if (gain > 0)
        total = static_cast<uint32_t>(std::min<int64_t>(int64_t{total} + gain, UINT32_MAX));
}

// Gives the kudos of the best medal ever won, trying gold, then silver, then bronze; 0 when none
// is held.
uint32_t bestMedalPoints(const ChallengeDef& c)
{
    if (c.gold > 0)
        return c.goldPoints;
    if (c.silver > 0)
        return c.silverPoints;
    if (c.bronze > 0)
        return c.bronzePoints;
    return 0;
}

const std::string& pairText(const std::vector<LocalizedPair>& pairs, uint32_t language, bool title)
{
    // The empty string is static, so the reference returned for a language out of range stays
    // valid.
    static const std::string none;
    if (language >= pairs.size())
        return none;
    return title ? pairs[language].title : pairs[language].text;
}

// One challenge's record as stored in the progress file, checked before anything of it is copied
// into the catalogue.
struct StoredChallenge {
    uint32_t started = 0, finished = 0;
    float best = 0.0f;
    uint32_t gold = 0, silver = 0, bronze = 0;
};

bool isPossibleChallenge(const StoredChallenge& c)
{
    // Every medal comes with a finish, and a reset clears both.
    const uint64_t medals = uint64_t{c.gold} + c.silver + c.bronze;
    // The medal counts are summed in 64 bits so that large counts cannot wrap past the check; a
    // NaN or infinite best result is refused too.
    return PlayerProfile::isPossibleCount(c.started) && PlayerProfile::isPossibleCount(c.finished) &&
           medals <= c.finished && std::isfinite(c.best);
}

}  // namespace

std::string CampaignData::progressPath(const std::string& profileName)
{
    // The profile name is converted from CP-1252 to UTF-8 for the path, so profile "P1" gives
    // "../../Saves/P1_Chall.DAT".
    return std::string(kCampaignSavesDir) + "/" + platform::cp1252ToUtf8(profileName) + "_Chall.DAT";
}

CampaignData::CampaignData(const std::string& campaignName, const std::string& profileName, uint32_t languages)
    : profileName_(profileName),
      campaignName_(campaignName),
      languages_(languages),
      nameValid_(PlayerProfile::isValidName(profileName))
{
    // Only the catalogue is loaded here, not the progress.
    load();
}

// Saves once more; saveProgress itself declines when no catalogue was loaded, the name is invalid
// or saving is blocked.
CampaignData::~CampaignData() { saveProgress(); }

bool CampaignData::load()
{
    // catalogueFault_ describes only the latest load attempt; a good load leaves it empty.
    catalogueFault_.clear();
    std::string fault;
    BinaryReader in;
    if (!in.open(cataloguePath()))
        fault = "missing";
    else
        fault = readCatalogue(in);
    if (fault.empty())
        return true;
    // The campaign must stay playable: the shipped one stands in, and the fault is told.
    catalogueFault_ = std::string("Campaign catalogue ") + fault + ": " + cataloguePath() + "; shipped campaign in use";
    logCampaign(catalogueFault_);
    // The result stays false even when the shipped catalogue loads, so a caller learns the file
    // was not used. If the shipped one fails too, whatever catalogue was loaded before stays in
    // place.
    useShippedCatalogue();
    return false;
}

bool CampaignData::useShippedCatalogue()
{
    std::ostringstream problems;
    TableSource src;
    src.setLog(&problems);
    BinaryWriter out;
    std::string fault = "has faults";
    // The shipped table goes through the same writer and reader as a built file, so both are held
    // to one set of checks; a fault in the table leaves fault at "has faults".
    if (src.openText("shipped GCampA.ini", shippedCampaignIni()) && writeCampaignCatalogue(src, languages_, out)) {
        BinaryReader in(out.bytes());
        fault = readCatalogue(in);
    }
    if (fault.empty())
        return true;
    // The first fault says enough; a missing language repeats it for every text.
    const std::string first = problems.str().substr(0, problems.str().find('\n'));
    logCampaign("Shipped campaign " + fault + " for " + std::to_string(languages_) + " languages: " + first);
    return false;
}

std::string CampaignData::readCatalogue(BinaryReader& in)
{
    uint32_t magic = 0, version = 0;
    if (!in.readU32(magic) || magic != kCatalogueMagic)
        return "has a wrong magic";
    in.readU32(version);
    // With languages_ at 0, each challenge and step still carries one text, as the writer writes
    // them, while weapon and upgrade texts carry none.
    const uint32_t perLanguage = std::max<uint32_t>(languages_, 1);

    // Everything is read into locals and moved into the members only when the whole file read
    // cleanly, so a damaged file leaves the previous catalogue as it was.
    std::array<float, kWeaponCount> prices{};
    std::array<std::string, kWeaponCount> names;
    std::array<std::vector<LocalizedPair>, kWeaponCount> weaponTexts;
    for (float& p : prices)
        in.readF32(p);
    for (std::string& n : names)
        n = readBinString(in);
    for (auto& texts : weaponTexts)
        texts = readPairs(in, languages_);

    uint32_t tierCount = 0;
    in.readCount(tierCount, kMaxTiers);
    std::vector<std::vector<ChallengeDef>> tiers;
    for (uint32_t t = 0; t < tierCount && in.ok(); ++t) {
        uint32_t count = 0;
        in.readCount(count, kMaxChallenges);
        // readCount fails the reader past the cap, and the tier is then sized 0, so a damaged
        // count never drives a huge allocation.
        std::vector<ChallengeDef> tier(in.ok() ? count : 0);
        for (ChallengeDef& c : tier) {
            c.name = readBinString(in);
            in.readBool(c.hasIntroCutscene);
            c.introCutscene = readBinString(in);
            in.readBool(c.hasOutroCutscene);
            c.outroCutscene = readBinString(in);
            in.readU32(c.requiredPoints);
            c.texts = readPairs(in, perLanguage);
            in.readU32(c.requiredStep);
            in.readU32(c.grantedStep);
            in.readU32(c.compareType);
            in.readBool(c.resultIsTime);
            in.readF32(c.goldThreshold);
            in.readU32(c.goldPoints);
            in.readF32(c.silverThreshold);
            in.readU32(c.silverPoints);
            in.readF32(c.bronzeThreshold);
            in.readU32(c.bronzePoints);
            // Lower-is-better results start far off, so that any first result beats them.
            if (c.compareType == ResultLess || c.compareType == ResultLessOrEqual)
                c.best = kUnsetLowBest;
            if (!in.ok())
                break;
        }
        tiers.push_back(std::move(tier));
    }

    std::array<UpgradeGroup, kUpgradeGroups> upgrades{};
    // Upgrades have no count in the file: kUpgradeGroups times kUpgradeLevels entries follow the
    // tiers.
    for (UpgradeGroup& group : upgrades) {
        for (UpgradeLevel& level : group) {
            in.readU32(level.price);
            readUpgradeFactor(in, level.valueA);
            readUpgradeFactor(in, level.valueB);
            level.texts = readPairs(in, languages_);
        }
    }

    uint32_t stepCount = 0;
    in.readCount(stepCount, kMaxSteps);
    std::vector<ProgressStep> steps(in.ok() ? stepCount : 0);
    for (ProgressStep& s : steps) {
        for (uint32_t l = 0; l < perLanguage && in.ok(); ++l)
            s.names.push_back(readBinString(in));
        in.readU8(s.kept);
        in.readBool(s.shopLocked);
        if (!in.ok())
            break;
    }

    // Fault strings finish the sentence that load builds, as in "Campaign catalogue is damaged:
    // ...".
    if (!in.ok())
        return "is damaged";
    weaponPrice_ = prices;
    weaponName_ = std::move(names);
    weaponTexts_ = std::move(weaponTexts);
    tiers_ = std::move(tiers);
    upgrades_ = std::move(upgrades);
    steps_ = std::move(steps);
    catalogueLoaded_ = true;
    return {};
}

bool CampaignData::isPossibleProgress(uint32_t earned, uint32_t spent, uint32_t step) const
{
    // Each challenge awards at most its best medal's kudos, and the list's kudos chord adds 1000 a
    // press, pressed at most as often as anything is counted; every purchase is paid from kudos
    // earned. Neither sum can pass that.
    uint64_t award = uint64_t{kKudosChordPoints} * PlayerProfile::kMaxPlayCount;
    // A stored step may go up to the story's step count or to a higher step granted by a
    // challenge: with 5 steps and a challenge granting 7, step 7 passes and step 8 does not.
    uint32_t lastStep = static_cast<uint32_t>(steps_.size());
    for (const auto& tier : tiers_) {
        for (const ChallengeDef& c : tier) {
            // Summed in 64 bits, so many challenges with large medal kudos cannot wrap the bound.
            award += std::max({c.goldPoints, c.silverPoints, c.bronzePoints});
            lastStep = std::max(lastStep, c.grantedStep);
        }
    }
    return earned <= award && spent <= award && step <= lastStep;
}

bool CampaignData::loadProgress()
{
    // Without the catalogue nothing can be matched, and the stored progress must stay as it is.
    if (!catalogueLoaded_ || !nameValid_)
        return false;
    const std::string path = progressPath(profileName_);
    std::error_code ec;
    // A profile with no file yet starts from cleared progress; false still tells the caller that
    // nothing was read.
    if (!std::filesystem::exists(path, ec)) {
        resetProgress();
        return false;
    }

    BinaryReader in;
    bool ok = in.open(path);
    uint32_t magic = 0, format = 0, earned = 0, spent = 0, step = 0, tierCount = 0;
    bool skip = false;
    std::array<bool, kWeaponCount> weapons{};
    std::string campaign, profile;
    // Each step runs only while ok holds, so reading stops at the first mismatch; a file of
    // another campaign or profile is refused along with damaged ones.
    ok = ok && in.readU32(magic) && magic == kProgressMagic;
    ok = ok && in.readString(campaign) && campaign == campaignName_;
    ok = ok && in.readString(profile) && profile == profileName_;
    ok = ok && in.readU32(format) && in.readU32(earned) && in.readU32(spent) && in.readU32(step);
    // The game writes its flags as 0 or 1; any other byte is damage.
    const auto readFlag = [&](bool& flag) {
        uint8_t b = 0;
        if (!in.readU8(b) || b > 1)
            return false;
        flag = b == 1;
        return true;
    };
    ok = ok && readFlag(skip);
    for (bool& w : weapons)
        ok = ok && readFlag(w);
    // The stored tier and challenge counts must match the loaded catalogue exactly, which lets the
    // copy below index stored[t][i] for each challenge.
    ok = ok && in.readU32(tierCount) && tierCount == tiers_.size();
    std::vector<std::vector<StoredChallenge>> stored;
    for (uint32_t t = 0; ok && t < tierCount; ++t) {
        uint32_t count = 0;
        ok = in.readU32(count) && count == tiers_[t].size();
        std::vector<StoredChallenge> tier(ok ? count : 0);
        // These reads are not checked one by one; a file cut short fails the reader, and the
        // in.ok() test after the upgrade flags catches it.
        for (StoredChallenge& c : tier) {
            in.readU32(c.started);
            in.readU32(c.finished);
            in.readF32(c.best);
            in.readU32(c.gold);
            in.readU32(c.silver);
            in.readU32(c.bronze);
        }
        stored.push_back(std::move(tier));
    }
    std::array<std::array<bool, kUpgradeLevels>, kUpgradeGroups> bought{};
    for (auto& group : bought)
        for (bool& b : group)
            ok = ok && readFlag(b);
    ok = ok && in.ok();
    ok = ok && isPossibleProgress(earned, spent, step);
    for (const auto& tier : stored)
        for (const StoredChallenge& c : tier)
            ok = ok && isPossibleChallenge(c);

    if (!ok) {
        // Keep what was there, beside any copy set aside before: the player may want it back.
        const std::string backup = setFileAside(path);
        if (backup.empty()) {
            logCampaign("Campaign progress unusable and not movable, left alone: " + path);
            // Saving is blocked from now on, so later saves cannot overwrite the file that could
            // not be set aside.
            saveBlocked_ = true;
        } else {
            logCampaign("Campaign progress unusable, kept as " + backup);
        }
        resetProgress();
        return false;
    }

    // Only now, with every check passed, does the stored progress reach the members.
    pointsEarned = earned;
    pointsSpent = spent;
    stepReached = step;
    skipSeenStory = skip;
    weaponUnlocked = weapons;
    for (size_t t = 0; t < tiers_.size(); ++t) {
        for (size_t i = 0; i < tiers_[t].size(); ++i) {
            ChallengeDef& c = tiers_[t][i];
            const StoredChallenge& s = stored[t][i];
            c.timesStarted = s.started;
            c.timesFinished = s.finished;
            c.best = s.best;
            c.gold = s.gold;
            c.silver = s.silver;
            c.bronze = s.bronze;
        }
    }
    for (uint32_t g = 0; g < kUpgradeGroups; ++g)
        for (uint32_t l = 0; l < kUpgradeLevels; ++l)
            upgrades_[g][l].bought = bought[g][l];
    return true;
}

bool CampaignData::saveProgress()
{
    if (!catalogueLoaded_ || !nameValid_ || saveBlocked_)
        return false;
    BinaryWriter out;
    // The layout mirrors loadProgress field for field; the closing magic repeats the opening one.
    out.writeU32(kProgressMagic);
    writeBinString(out, campaignName_);
    writeBinString(out, profileName_);
    out.writeU32(kProgressFormat);
    out.writeU32(pointsEarned);
    out.writeU32(pointsSpent);
    out.writeU32(stepReached);
    out.writeBool(skipSeenStory);
    for (const bool w : weaponUnlocked)
        out.writeBool(w);
    out.writeU32(getTierCount());
    for (const auto& tier : tiers_) {
        out.writeU32(static_cast<uint32_t>(tier.size()));
        for (const ChallengeDef& c : tier) {
            out.writeU32(c.timesStarted);
            out.writeU32(c.timesFinished);
            out.writeF32(c.best);
            out.writeU32(c.gold);
            out.writeU32(c.silver);
            out.writeU32(c.bronze);
        }
    }
    for (const UpgradeGroup& group : upgrades_)
        for (const UpgradeLevel& level : group)
            out.writeBool(level.bought);
    out.writeU32(kProgressMagic);

    std::error_code ec;
    // An error here is not checked by itself; the commit below decides success.
    std::filesystem::create_directories(kCampaignSavesDir, ec);
    // commit writes through a temporary file and a rename, so a failed save leaves the earlier
    // file intact; the failure is also passed to saveFailures_ when one is set.
    if (!out.commit(progressPath(profileName_))) {
        logCampaign("Campaign progress could not be saved: " + progressPath(profileName_));
        if (saveFailures_)
            saveFailures_->report(SavedFileKind::Progress, progressPath(profileName_));
        return false;
    }
    return true;
}

void CampaignData::resetProgress()
{
    // Clears kudos earned and each challenge's start, finish and medal counts; spent kudos, story
    // step, best results, weapons and upgrades keep their values.
    pointsEarned = 0;
    for (auto& tier : tiers_) {
        for (ChallengeDef& c : tier) {
            c.timesStarted = 0;
            c.timesFinished = 0;
            c.gold = 0;
            c.silver = 0;
            c.bronze = 0;
        }
    }
}

bool CampaignData::nextChallenge(uint32_t tier, uint32_t challenge, uint32_t& nextTier, uint32_t& next) const
{
    const uint32_t tiers = getTierCount();
    const uint32_t count = getChallengeCount(tier);
    // Returns false only after the last challenge of the last tier; otherwise it gives the next
    // index, wrapping to the next tier: with 3 challenges in tier 0, challenge 2 leads to tier 1,
    // challenge 0.
    if (tiers > 0 && tier == tiers - 1 && challenge + 1 >= count)
        return false;
    nextTier = tier;
    next = challenge + 1;
    if (next >= count) {
        nextTier = tier + 1;
        next = 0;
    }
    return true;
}

uint32_t CampaignData::getChallengeCount(uint32_t tier) const
{
    return tier < tiers_.size() ? static_cast<uint32_t>(tiers_[tier].size()) : 0;
}

ChallengeDef* CampaignData::getChallenge(uint32_t tier, uint32_t challenge)
{
    return tier < tiers_.size() && challenge < tiers_[tier].size() ? &tiers_[tier][challenge] : nullptr;
}

const ChallengeDef* CampaignData::getChallenge(uint32_t tier, uint32_t challenge) const
{
    return tier < tiers_.size() && challenge < tiers_[tier].size() ? &tiers_[tier][challenge] : nullptr;
}

const UpgradeLevel* CampaignData::getUpgrade(uint32_t group, uint32_t level) const
{
    return group < kUpgradeGroups && level < kUpgradeLevels ? &upgrades_[group][level] : nullptr;
}

std::string CampaignData::getChallengeName(uint32_t tier, uint32_t challenge) const
{
    const ChallengeDef* c = getChallenge(tier, challenge);
    return c ? c->name : std::string();
}

std::string CampaignData::getIntroCutscene(uint32_t tier, uint32_t challenge) const
{
    const ChallengeDef* c = getChallenge(tier, challenge);
    return c ? c->introCutscene : std::string();
}

std::string CampaignData::getOutroCutscene(uint32_t tier, uint32_t challenge) const
{
    const ChallengeDef* c = getChallenge(tier, challenge);
    return c ? c->outroCutscene : std::string();
}

bool CampaignData::wantsIntroCutscene(uint32_t tier, uint32_t challenge) const
{
    const ChallengeDef* c = getChallenge(tier, challenge);
    // With skipSeenStory off, the intro plays on every start.
    if (!c || !c->hasIntroCutscene)
        return false;
    // The screens count the start before they ask, so the first start sees 1.
    return !skipSeenStory || c->timesStarted < 2;
}

ChallengeStatus CampaignData::getChallengeStatus(uint32_t tier, uint32_t challenge) const
{
    const ChallengeDef* c = getChallenge(tier, challenge);
    // Kudos are checked before the story step, so a challenge locked both ways reports
    // PointsLocked; an unknown challenge does too.
    if (!c || pointsEarned < c->requiredPoints)
        return ChallengeStatus::PointsLocked;
    if (stepReached < c->requiredStep)
        return ChallengeStatus::StoryLocked;
    if (c->gold > 0)
        return ChallengeStatus::Gold;
    if (c->silver > 0)
        return ChallengeStatus::Silver;
    if (c->bronze > 0)
        return ChallengeStatus::Bronze;
    return ChallengeStatus::Open;
}

uint32_t CampaignData::getMedalThreshold(uint32_t tier, uint32_t challenge, uint32_t medal) const
{
    const ChallengeDef* c = getChallenge(tier, challenge);
    if (!c)
        return 0;
    float v = 0.0f;
    switch (medal) {
    case 1: v = c->goldThreshold; break;
    case 2: v = c->silverThreshold; break;
    case 3: v = c->bronzeThreshold; break;
    default: return 0;
    }
    // A zero, negative or NaN threshold reads as 0. Otherwise the value is truncated (12.7 gives
    // 12), and one at or past 2^32 stays at UINT32_MAX.
    if (!(v > 0.0f))
        return 0;
    return v >= 4294967296.0f ? UINT32_MAX : static_cast<uint32_t>(v);
}

std::string CampaignData::getChallengeTitle(uint32_t tier, uint32_t challenge, uint32_t language) const
{
    const ChallengeDef* c = getChallenge(tier, challenge);
    return c ? pairText(c->texts, language, true) : std::string();
}

std::string CampaignData::getChallengeDescription(uint32_t tier, uint32_t challenge, uint32_t language) const
{
    const ChallengeDef* c = getChallenge(tier, challenge);
    return c ? pairText(c->texts, language, false) : std::string();
}

std::string CampaignData::getStepName(uint32_t tier, uint32_t challenge, uint32_t language) const
{
    const ChallengeDef* c = getChallenge(tier, challenge);
    // A challenge that needs no step has no step name.
    if (!c || c->requiredStep == 0)
        return std::string();
    // The next step to reach while the story goes on, else the step the challenge needs.
    const uint32_t index = stepReached < steps_.size() ? stepReached : c->requiredStep - 1;
    // Example: with 4 steps and stepReached 2, the name comes from steps_[2]; with stepReached 4
    // and requiredStep 3, it comes from steps_[2] as well.
    if (index >= steps_.size() || language >= steps_[index].names.size())
        return std::string();
    return steps_[index].names[language];
}

uint32_t CampaignData::countOpenChallenges(uint32_t tier) const
{
    uint32_t open = 0;
    // getChallengeCount is 0 for a tier out of range, so tiers_[tier] is indexed only for a valid
    // tier. Challenges with medals count as open too.
    for (uint32_t i = 0; i < getChallengeCount(tier); ++i) {
        const bool storyLocked = getChallengeStatus(tier, i) == ChallengeStatus::StoryLocked;
        if (pointsEarned >= tiers_[tier][i].requiredPoints && !storyLocked)
            ++open;
    }
    return open;
}

uint32_t CampaignData::getTierPointsEarned(uint32_t tier) const
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < getChallengeCount(tier); ++i) {
        const ChallengeDef& c = tiers_[tier][i];
        // Only finished challenges count, each with its best medal's kudos, and the sum saturates
        // at UINT32_MAX.
        if (c.timesFinished > 0)
            addPoints(sum, bestMedalPoints(c));
    }
    return sum;
}

bool CampaignData::recordChallengeResult(uint32_t tier, uint32_t challenge, float result)
{
    ChallengeDef* c = getChallenge(tier, challenge);
    if (!c)
        return false;
    // Any finish counts and reaches the granted story step, medal or not; timesStarted is not
    // touched here.
    c->timesFinished += 1;
    stepReached = std::max(stepReached, c->grantedStep);
    if (isResultBetter(c->compareType, result, c->best))
        c->best = result;

    // A better medal adds the difference to the one already held; an equal or lesser adds nothing.
    const int64_t held = bestMedalPoints(*c);
    bool medal = true;
    // Thresholds are tried best first, so one result earns one medal. Example: holding silver
    // worth 50, a gold worth 100 adds 50, while a bronze worth 20 adds nothing but still counts a
    // bronze.
    if (isResultBetter(c->compareType, result, c->goldThreshold)) {
        addPoints(pointsEarned, int64_t{c->goldPoints} - held);
        c->gold += 1;
    } else if (isResultBetter(c->compareType, result, c->silverThreshold)) {
        addPoints(pointsEarned, int64_t{c->silverPoints} - held);
        c->silver += 1;
    } else if (isResultBetter(c->compareType, result, c->bronzeThreshold)) {
        addPoints(pointsEarned, int64_t{c->bronzePoints} - held);
        c->bronze += 1;
    } else {
        medal = false;
    }
    // Saved at once, whether or not a medal was won.
    saveProgress();
    return medal;
}

std::string CampaignData::getWeaponName(uint32_t slot) const
{
    // Slots count from 1 here, while buyWeapon and getShopItemText index weapons from 0.
    return slot >= 1 && slot <= kWeaponCount ? weaponName_[slot - 1] : std::string();
}

// Computed in 64 bits, so the balance can go negative, for example after resetProgress clears
// earned kudos but not spent ones.
int64_t CampaignData::getAvailablePoints() const { return int64_t{pointsEarned} - int64_t{pointsSpent}; }

bool CampaignData::buyWeapon(uint32_t slot)
{
    // Refused for an unknown or owned weapon, or while the current story step locks the shop.
    if (slot >= kWeaponCount || weaponUnlocked[slot] || !canBuyAtCurrentStep())
        return false;
    const int64_t available = getAvailablePoints();
    const float price = weaponPrice_[slot];
    // Also refuses a NaN price and any purchase while the balance is negative.
    if (available < 0 || !(static_cast<float>(available) >= price))
        return false;
    weaponUnlocked[slot] = true;
    // Computed in float and held between 0 and pointsEarned: 100 spent plus a price of 250.5, with
    // 1000 earned, gives 350.
    const float spent = static_cast<float>(pointsSpent) + price;
    pointsSpent = spent > 0.0f ? static_cast<uint32_t>(std::min(spent, static_cast<float>(pointsEarned))) : 0;
    saveProgress();
    return true;
}

bool CampaignData::buyUpgrade(uint32_t group, uint32_t level)
{
    if (group >= kUpgradeGroups || level >= kUpgradeLevels)
        return false;
    UpgradeLevel& u = upgrades_[group][level];
    // Since the available kudos cover the price, spent plus price stays at most pointsEarned, so
    // the sum below cannot wrap.
    if (u.bought || getAvailablePoints() < int64_t{u.price})
        return false;
    pointsSpent += u.price;
    u.bought = true;
    saveProgress();
    return true;
}

bool CampaignData::canBuyAtCurrentStep() const
{
    // With no steps, the shop is always open.
    if (steps_.empty())
        return true;
    // A step past the story's last counts as the last.
    const size_t index = std::min<size_t>(stepReached == 0 ? 0 : stepReached - 1, steps_.size() - 1);
    // stepReached 0 and 1 both read steps_[0]; with 3 steps, stepReached 7 reads steps_[2].
    return !steps_[index].shopLocked;
}

std::string CampaignData::getShopItemText(uint32_t kind, uint32_t index, uint32_t language) const
{
    const std::vector<LocalizedPair>* texts = nullptr;
    // Kinds 1 to kUpgradeGroups name upgrade groups and kind 4 names the weapons; the text reads
    // "title : text", or "" for a language without texts.
    if (kind >= 1 && kind <= kUpgradeGroups && index < kUpgradeLevels)
        texts = &upgrades_[kind - 1][index].texts;
    else if (kind == 4 && index < kWeaponCount)
        texts = &weaponTexts_[index];
    if (!texts || language >= texts->size())
        return std::string();
    return (*texts)[language].title + " : " + (*texts)[language].text;
}

float CampaignData::getUpgradeFactor(uint32_t group, bool valueB) const
{
    if (group >= kUpgradeGroups)
        return 1.0f;
    // Scans from the top level down, so the highest level bought sets the factor; with none
    // bought, or for an unknown group, the factor is 1.
    for (uint32_t l = kUpgradeLevels; l-- > 0;) {
        const UpgradeLevel& u = upgrades_[group][l];
        if (u.bought)
            return valueB ? u.valueB : u.valueA;
    }
    return 1.0f;
}
