// Writes the game's added interface texts (../../Data/System/GTextAdd.Dat) from
// data/tables/GTextAdd.ini; the layout is the one UiAddedTextTable::load reads.
#include "BuildStep.h"
#include "TableSource.h"

#include "core/BinaryIO.h"
#include "core/UiTextTable.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace {

// Language sections are counted as Texts_0, Texts_1 and so on, stopping at the first missing
// number. With Texts_0, Texts_1 and Texts_3, only two languages are counted and written.
bool buildAddedTexts(BuildContext& ctx)
{
    TableSource src;
    src.setLog(&ctx.log);
    if (!src.open(ctx.dataDir + "/tables/GTextAdd.ini"))
        return false;

    uint32_t languages = 0;
    while (src.hasSection("Texts_" + std::to_string(languages)))
        ++languages;
    // This reports the problem but does not return; the file is still assembled, and the step
    // stops only at the src.ok() test below.
    if (languages == 0 || languages > UiAddedTextTable::kMaxLanguages)
        src.error("needs 1 to " + std::to_string(UiAddedTextTable::kMaxLanguages) + " [Texts_N] sections");

    // The layout is three u32 header fields (magic, language count, text count), then kCount
    // strings per language. Languages come in order, and within each one the keys run from kFirst
    // to kFirst+kCount-1.
    BinaryWriter out;
    out.writeU32(UiAddedTextTable::kMagic);
    out.writeU32(languages);
    out.writeU32(UiAddedTextTable::kCount);
    for (uint32_t l = 0; l < languages; ++l) {
        const std::string section = "Texts_" + std::to_string(l);
        for (uint32_t i = 0; i < UiAddedTextTable::kCount; ++i)
            writeBinString(out, src.text(section, std::to_string(UiAddedTextTable::kFirst + i)));
    }
    if (!src.ok())
        return false;

    // The error code is ignored; if the directory cannot be made, the commit below fails and that
    // failure is logged.
    std::error_code ec;
    std::filesystem::create_directories("../../Data/System", ec);
    if (!out.commit(UiAddedTextTable::path())) {
        ctx.log << "cannot write " << UiAddedTextTable::path() << "\n";
        return false;
    }
    ctx.log << "GTextAdd.Dat: " << languages << " languages, " << UiAddedTextTable::kCount << " texts\n";
    return true;
}

}  // namespace

DATABUILDER_STEP("added interface texts", 40, buildAddedTexts);
