/*
 * Compiles the readable campaign table into the binary catalogue that CampaignData::readCatalogue
 * parses, writing each field in exactly the order that reader consumes it, so a change on one side
 * must be made on the other. Weapons and upgrades come in fixed counts, while tiers, challenges
 * per tier and story steps are counted by probing numbered sections. Faults are reported through
 * the source, and the result comes from the source's state rather than from the writer.
 */
#include "core/CampaignCatalogueSource.h"

#include "core/BinaryIO.h"
#include "core/CampaignData.h"
#include "core/TableSource.h"

#include <string>

namespace {

std::string num(uint32_t n) { return std::to_string(n); }

// Writes one title and one text per language, with keys counted from 0: two languages give
// "Title_0", "Text_0", "Title_1", "Text_1", and zero languages write nothing.
void writePairs(TableSource& src, BinaryWriter& out, const std::string& section, uint32_t languages,
                const char* titleKey, const char* textKey)
{
    for (uint32_t l = 0; l < languages; ++l) {
        writeBinString(out, src.text(section, titleKey + num(l)));
        writeBinString(out, src.text(section, textKey + num(l)));
    }
}

}  // namespace

bool writeCampaignCatalogue(TableSource& src, uint32_t languages, BinaryWriter& out, CampaignCatalogueSize* size)
{
    out.writeU32(CampaignData::kCatalogueMagic);
    out.writeU32(1);  // version
    // Sections are numbered from 1 while the reader's arrays count from 0, so "Weapon_1" fills the
    // first slot.
    for (uint32_t w = 1; w <= CampaignData::kWeaponCount; ++w)
        out.writeF32(src.real("Weapon_" + num(w), "Price"));
    for (uint32_t w = 1; w <= CampaignData::kWeaponCount; ++w)
        writeBinString(out, src.text("Weapon_" + num(w), "Name"));
    for (uint32_t w = 1; w <= CampaignData::kWeaponCount; ++w)
        writePairs(src, out, "Weapon_" + num(w), languages, "Title_", "Text_");

    // Counting stops at the first missing number: with sections Challenge_1_1, Challenge_1_2 and
    // Challenge_3_1, tiers is 1 and tier 3 is never written.
    uint32_t tiers = 0;
    while (src.hasSection("Challenge_" + num(tiers + 1) + "_1"))
        ++tiers;
    // Writing goes on after the report, and the reader's capped readCount would refuse such a
    // count anyway.
    if (tiers > CampaignData::kMaxTiers)
        src.error("has more than " + num(CampaignData::kMaxTiers) + " tiers");
    // Challenge and step texts are written for at least one language, matching the reader's
    // perLanguage; weapon and upgrade texts use languages as given.
    const uint32_t perLanguage = languages > 0 ? languages : 1;
    out.writeU32(tiers);
    for (uint32_t t = 1; t <= tiers; ++t) {
        uint32_t count = 0;
        while (src.hasSection("Challenge_" + num(t) + "_" + num(count + 1)))
            ++count;
        if (count > CampaignData::kMaxChallenges)
            src.error("tier " + num(t) + " has more than " + num(CampaignData::kMaxChallenges) + " challenges");
        out.writeU32(count);
        for (uint32_t c = 1; c <= count; ++c) {
            const std::string s = "Challenge_" + num(t) + "_" + num(c);
            writeBinString(out, src.text(s, "Name"));
            out.writeBool(src.flag(s, "HasIntro"));
            writeBinString(out, src.text(s, "IntroCutscene"));
            out.writeBool(src.flag(s, "HasOutro"));
            writeBinString(out, src.text(s, "OutroCutscene"));
            out.writeU32(src.whole(s, "RequiredPoints"));
            writePairs(src, out, s, perLanguage, "Title_", "Description_");
            out.writeU32(src.whole(s, "RequiredStep"));
            out.writeU32(src.whole(s, "GrantedStep"));
            out.writeU32(src.whole(s, "Compare"));
            out.writeBool(src.flag(s, "ResultIsTime"));
            out.writeF32(src.real(s, "GoldThreshold"));
            out.writeU32(src.whole(s, "GoldPoints"));
            out.writeF32(src.real(s, "SilverThreshold"));
            out.writeU32(src.whole(s, "SilverPoints"));
            out.writeF32(src.real(s, "BronzeThreshold"));
            out.writeU32(src.whole(s, "BronzePoints"));
        }
    }

    for (uint32_t g = 1; g <= CampaignData::kUpgradeGroups; ++g) {
        for (uint32_t l = 1; l <= CampaignData::kUpgradeLevels; ++l) {
            const std::string s = "Upgrade_" + num(g) + "_" + num(l);
            out.writeU32(src.whole(s, "Price"));
            out.writeF32(src.real(s, "ValueA"));
            out.writeF32(src.real(s, "ValueB"));
            writePairs(src, out, s, languages, "Title_", "Text_");
        }
    }

    uint32_t steps = 0;
    while (src.hasSection("Step_" + num(steps + 1)))
        ++steps;
    if (steps > CampaignData::kMaxSteps)
        src.error("has more than " + num(CampaignData::kMaxSteps) + " story steps");
    out.writeU32(steps);
    for (uint32_t i = 1; i <= steps; ++i) {
        const std::string s = "Step_" + num(i);
        for (uint32_t l = 0; l < perLanguage; ++l)
            writeBinString(out, src.text(s, "Name_" + num(l)));
        const uint32_t kept = src.whole(s, "Kept");
        // Kept is stored as one byte; a larger value is reported, and the byte written is then its
        // low byte (300 becomes 44).
        if (kept > 255)
            src.error("[" + s + "] Kept must be 0 to 255");
        out.writeU8(static_cast<uint8_t>(kept));
        out.writeBool(src.flag(s, "ShopLocked"));
    }
    // The counts are handed back only when asked for, and they are set even when the source had
    // faults.
    if (size)
        *size = {tiers, steps};
    return src.ok();
}
