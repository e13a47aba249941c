// Writes the campaign catalogue (../../Data/System/GCampA.TCD) from data/tables/GCampA.ini. The
// texts come in as many languages as the game-mode table has (data/tables/GMode.ini), since the
// game reads both with the profile's language count.
#include "BuildStep.h"
#include "TableSource.h"

#include "core/BinaryIO.h"
#include "core/CampaignCatalogueSource.h"
#include "core/CampaignData.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace {

bool buildCampaignCatalogue(BuildContext& ctx)
{
    TableSource modes;
    modes.setLog(&ctx.log);
    if (!modes.open(ctx.dataDir + "/tables/GMode.ini"))
        return false;
    uint32_t languages = 0;
    while (modes.hasSection("Texts_" + std::to_string(languages)))
        ++languages;

    TableSource src;
    src.setLog(&ctx.log);
    if (!src.open(ctx.dataDir + "/tables/GCampA.ini"))
        return false;
    BinaryWriter out;
    CampaignCatalogueSize size;
    if (!writeCampaignCatalogue(src, languages, out, &size))
        return false;

    std::error_code ec;
    std::filesystem::create_directories("../../Data/System", ec);
    if (!out.commit(CampaignData::cataloguePath())) {
        ctx.log << "cannot write " << CampaignData::cataloguePath() << "\n";
        return false;
    }
    ctx.log << "GCampA.TCD: " << size.tiers << " tiers, " << size.steps << " story steps, " << languages
            << " languages\n";
    return true;
}

}  // namespace

DATABUILDER_STEP("campaign catalogue", 41, buildCampaignCatalogue);
