#pragma once
// The settings files as shipped (data/defaults), built into the game: a missing file is
// replaced by these, and an unusable one is read from them in memory.
const char* shippedConfigIni();
const char* shippedCtrlConfigIni();
// The play tuning as shipped (data/tables/GPset.ini): what a play uses when its binary
// play-settings file is missing or damaged.
const char* shippedPlaySettingsIni();
// The campaign catalogue's source as shipped (data/tables/GCampA.ini): what the campaign uses
// when its binary catalogue is missing or damaged.
const char* shippedCampaignIni();
