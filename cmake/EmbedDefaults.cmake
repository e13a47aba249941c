# Writes OUT, a source file that holds the shipped settings files as text, so the game writes
# exactly the shipped files when a player's copy is missing, and the shipped play tuning and
# campaign that stand in for a damaged play-settings file or campaign catalogue.
file(READ "${CONFIG_INI}" config_text)
file(READ "${CTRL_CONFIG_INI}" ctrl_text)
file(READ "${PLAY_SETTINGS_INI}" play_text)
file(READ "${CAMPAIGN_INI}" campaign_text)
file(WRITE "${OUT}.new"
  "// Generated from data/defaults by the build; do not edit.\n"
  "#include \"core/ShippedDefaults.h\"\n\n"
  "const char* shippedConfigIni()\n{\n    return R\"ini(${config_text})ini\";\n}\n\n"
  "const char* shippedCtrlConfigIni()\n{\n    return R\"ini(${ctrl_text})ini\";\n}\n\n"
  "const char* shippedPlaySettingsIni()\n{\n    return R\"ini(${play_text})ini\";\n}\n\n"
  "const char* shippedCampaignIni()\n{\n    return R\"ini(${campaign_text})ini\";\n}\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
