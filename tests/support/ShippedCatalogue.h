#pragma once
// The shipped campaign catalogue (data/tables/GCampA.ini) written as the data builder writes it,
// with one value changed: a catalogue damaged the way a player's copy can be.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The source's text with `key` of `section` set to `value` (the source as it is when `section`
// is ""), written in `languages` languages. Empty when the source cannot be written.
std::vector<uint8_t> shippedCatalogueWith(const std::string& section, const std::string& key,
                                          const std::string& value, uint32_t languages = 2);

}  // namespace testsupport
