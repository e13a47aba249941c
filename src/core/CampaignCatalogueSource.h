#pragma once
// The campaign catalogue in the layout CampaignData reads, written from its readable source
// (data/tables/GCampA.ini, whose format that file describes): by the data builder into
// GCampA.TCD, and by the game from the shipped source built into it.
#include <cstdint>

class BinaryWriter;
class TableSource;

struct CampaignCatalogueSize {
    uint32_t tiers = 0;
    uint32_t steps = 0;
};

// Texts come in `languages` languages (a challenge's and a step's in at least one). False when
// the source has a fault (each one reported through the source); `out` is then of no use.
bool writeCampaignCatalogue(TableSource& src, uint32_t languages, BinaryWriter& out,
                            CampaignCatalogueSize* size = nullptr);
