/*
 * Builds campaign catalogue bytes from the shipped GCampA.ini text. It can first rewrite one key's
 * value in one section, then parses the text, collecting problems in a local log, and writes the
 * result; any failure gives an empty vector.
 */
#include "support/ShippedCatalogue.h"

#include "core/BinaryIO.h"
#include "core/CampaignCatalogueSource.h"
#include "core/TableSource.h"
#include "support/TestSupport.h"

#include <sstream>

namespace testsupport {

std::vector<uint8_t> shippedCatalogueWith(const std::string& section, const std::string& key,
                                          const std::string& value, uint32_t languages)
{
    std::string text = readTextFile(repoDataDir() + "/tables/GCampA.ini");
    if (!section.empty()) {
        const size_t start = text.find("\n[" + section + "]");
        const size_t at = start == std::string::npos ? start : text.find("\n" + key + "=", start);
        const size_t next = start == std::string::npos ? start : text.find("\n[", start + 1);
        // The key must come before the next section header; in the last section `next` is npos, so
        // any match counts.
        if (at == std::string::npos || at > next)
            return {};
        const size_t end = text.find('\n', at + 1);
        // Only the text between the newline before the key and the line's end is replaced, so the
        // line's own newline stays.
        text.replace(at + 1, end - at - 1, key + "=" + value);
    }
    std::ostringstream problems;
    TableSource src;
    src.setLog(&problems);
    BinaryWriter out;
    if (!src.openText("GCampA.ini", text) || !writeCampaignCatalogue(src, languages, out))
        return {};
    return out.bytes();
}

}  // namespace testsupport
