// Every picture, mesh, skeleton, sound, material, particle system, video, layout and font that the
// game's data names is in the built game tree: a file of one of its folders or of a .pak archive,
// or defined by one of its scripts. The names come from the sources under data/game and
// data/tables, and from the meshes the data builder wrote (their materials and skeletons).
#include "support/TestSupport.h"

#include <OgreArchive.h>
#include <OgreArchiveManager.h>
#include <OgreDataStream.h>
#include <OgreString.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Selects which set in GameTree a name is checked against: File names are looked up among file
// base names, Folder among the "../../X" directory paths, and the rest among names that scripts
// define.
enum class Kind { File, Material, ParticleSystem, GuiFont, OverlayFont, Folder };

// These labels appear in the failure list and in the expected set of the second test. They are
// also the keys of the `seen` counts in the first test, so renaming one means changing the
// matching string in those tests.
const char* kindName(Kind k)
{
    switch (k) {
    case Kind::File: return "file";
    case Kind::Material: return "material";
    case Kind::ParticleSystem: return "particle system";
    case Kind::GuiFont: return "GUI font";
    case Kind::OverlayFont: return "overlay font";
    case Kind::Folder: return "folder";
    }
    return "?";
}

// One reference found in the data. namedBy is the source path relative to the data directory (for
// example "game/x.ini"), or "built X.mesh" for a built mesh, and is printed beside any name that
// is missing.
struct Named {
    Kind kind;
    std::string name;
    std::string namedBy;
};

// Used on extensions and ini keys so that their comparisons ignore case. Names themselves are
// never lowered.
std::string lower(std::string s)
{
    Ogre::StringUtil::toLowerCase(s);
    return s;
}

// With false, Ogre compares without lowering the string, so the match is case-sensitive. Callers
// lower the key first where case must not matter, but a file named X.MESH is not taken as a mesh.
bool endsWith(const std::string& s, const std::string& tail) { return Ogre::StringUtil::endsWith(s, tail, false); }

// Cuts at the last '/' or '\\', so "models/tank/hull.mesh" gives "hull.mesh". Files are matched by
// base name only, so a reference is found wherever the file sits in the tree.
std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Strips spaces, tabs, CRs and double quotes from both ends only. "\"hull.mesh\"" gives hull.mesh,
// and "\" \"" gives an empty string, which the key rules then skip.
std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\"");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r\"");
    return s.substr(a, b - a + 1);
}

// The kinds of file the game loads by name.
const std::regex& fileNamePattern()
{
    // A run of name characters (letters, digits, _ . - /) ending in one of these extensions. The
    // trailing \b rejects "a.pngx". A name containing a space matches only from after the space
    // ("my file.png" gives file.png). It is compiled once and matches case-insensitively, so .PNG
    // counts too.
    static const std::regex re(
        R"([A-Za-z0-9_.\-/]+\.(png|jpg|jpeg|tga|dds|bmp|mesh|skeleton|ogg|wav|material|particle|mkv|avi|layout|ttf|otf|xml|fontdef|overlay|glsl|program|compositor)\b)",
        std::regex::icase);
    return re;
}

// Text of a file without its comments: '#' or ';' lines and '#' tails outside quotes (.ini, .txt,
// .cfg), "//" tails (scripts), <!-- --> blocks (XML).
std::string withoutComments(const std::string& text, const std::string& ext)
{
    // The lazy [\s\S]*? spans newlines but stops at the first "-->". Two comment blocks therefore
    // do not swallow the text between them, and each block leaves a space so that neighbouring
    // tokens stay apart.
    if (ext == ".xml")
        return std::regex_replace(text, std::regex(R"(<!--[\s\S]*?-->)"), " ");
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line)) {
        // Script forms only cut "//" tails. Every "//" counts, even one inside quotes.
        if (ext == ".material" || ext == ".particle" || ext == ".overlay" || ext == ".fontdef") {
            const size_t c = line.find("//");
            if (c != std::string::npos)
                line.erase(c);
        } else {
            // Ini-like forms drop whole lines whose first non-blank character is '#' or ';'.
            const size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && (line[first] == '#' || line[first] == ';'))
                continue;
            // A '#' starts a tail comment only outside quotes and right after a blank or at the
            // line start. `"hull.mesh"   # and old.mesh` keeps hull.mesh, `"No # comment here:
            // tag.png"` keeps tag.png, and a#b is kept whole.
            bool quoted = false;
            for (size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '"')
                    quoted = !quoted;
                else if (line[i] == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                    line.erase(i);
                    break;
                }
            }
        }
        // Each kept line is re-ended with "\n", so the line-anchored patterns in GameTree::define
        // still see line starts.
        out += line + "\n";
    }
    return out;
}

// Takes capture group 1 of each match, so every pattern passed here needs a first capture group.
void addMatches(std::vector<Named>& out, Kind kind, const std::string& text, const std::regex& re,
                const std::string& source)
{
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.push_back({kind, (*it)[1].str(), source});
}

// What one source file names.
void collectNames(const fs::path& file, const std::string& label, std::vector<Named>& out)
{
    const std::string ext = lower(file.extension().string());
    static const std::set<std::string> textKinds = {".ini", ".txt", ".cfg", ".xml", ".material",
                                                    ".particle", ".overlay", ".fontdef"};
    // Images, meshes and other binary files are skipped; only these text forms name things.
    if (!textKinds.count(ext))
        return;
    const std::string text = withoutComments(testsupport::readTextFile(file.string()), ext);

    // Every file-like token in any text form counts as a File reference by its base name,
    // including texture names inside .material and .particle scripts.
    for (std::sregex_iterator it(text.begin(), text.end(), fileNamePattern()), end; it != end; ++it)
        out.push_back({Kind::File, baseName(it->str()), label});

    // Key=value rules: the key is lowered, and the value is trimmed of blanks and quotes. Order
    // matters: "particlename" is tested before "material". A *material value that looks like a
    // file name is left to the File rule above. For example, "Page_1_TFont" becomes
    // "page_1_tfont", which ends in "tfont", so it is a GUI font.
    if (ext == ".ini" || ext == ".txt" || ext == ".cfg") {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = lower(trimmed(line.substr(0, eq)));
            const std::string value = trimmed(line.substr(eq + 1));
            // A blank or all-quote value such as `EffectSound = " "` names nothing.
            if (value.empty())
                continue;
            if (endsWith(key, "particlename"))
                out.push_back({Kind::ParticleSystem, value, label});
            else if ((endsWith(key, "material") || endsWith(key, "matname")) && !std::regex_search(value, fileNamePattern()))
                out.push_back({Kind::Material, value, label});
            else if (endsWith(key, "tfont"))
                out.push_back({Kind::GuiFont, value, label});
            else if (key == "filesystem")
                out.push_back({Kind::Folder, value, label});
        }
    } else if (ext == ".xml") {
        // GUI fonts are named either by a FontName property or as the default of the MyGUI Font
        // section.
        addMatches(out, Kind::GuiFont, text, std::regex(R"(key="FontName"\s+value="([^"]+)\")"), label);
        addMatches(out, Kind::GuiFont, text,
                   std::regex(R"(<MyGUI type="Font">\s*<Property key="Default"\s+value="([^"]+)\")"), label);
    } else if (ext == ".particle" || ext == ".overlay") {
        // The leading (?:^|\s) keeps "material" from matching inside a longer word. ^ is the text
        // start only, but \s also covers the newline before a line.
        addMatches(out, Kind::Material, text, std::regex(R"((?:^|\s)material\s+([^\s{}]+))"), label);
        addMatches(out, Kind::OverlayFont, text, std::regex(R"((?:^|\s)font_name\s+([^\s{}]+))"), label);
    }
}

// The game tree's files by name, and the materials, particle systems and fonts its scripts define.
struct GameTree {
    // Base names only: two files with one name in different folders count once, and references
    // cannot tell them apart.
    std::set<std::string> files;
    std::set<std::string> folders;  // relative to the working directory Bin/Game, as "../../X"
    std::set<std::string> materials, particleSystems, guiFonts, overlayFonts;
    // Only loose .mesh files are collected; meshes inside a .pak are listed by name but not read.
    std::vector<fs::path> meshes;

    // Decides which files are scanned for definitions. Every .xml file is scanned for font
    // resources, while .overlay files are never scanned, so overlays define nothing here.
    static bool definesNames(const std::string& name)
    {
        const std::string ext = lower(fs::path(name).extension().string());
        return ext == ".material" || ext == ".particle" || ext == ".fontdef" || ext == ".xml";
    }

    // Finds definitions only at line starts, after stripping comments for the file's extension.
    // The material pattern stops at ':', so "material A : B" defines A. Fonts from XML need a
    // Resource of type ResourceTrueTypeFont or ResourceManualFont.
    void define(const std::string& name, const std::string& text)
    {
        const std::string ext = lower(fs::path(name).extension().string());
        const std::string clean = withoutComments(text, ext);
        auto collect = [&](std::set<std::string>& into, const char* pattern) {
            const std::regex re(pattern);
            for (std::sregex_iterator it(clean.begin(), clean.end(), re), end; it != end; ++it)
                into.insert((*it)[1].str());
        };
        if (ext == ".material")
            collect(materials, R"((?:^|\n)\s*material\s+([^\s:{]+))");
        else if (ext == ".particle")
            collect(particleSystems, R"((?:^|\n)\s*particle_system\s+([^\s{]+))");
        else if (ext == ".fontdef")
            collect(overlayFonts, R"((?:^|\n)\s*font\s+([^\s{]+))");
        else if (ext == ".xml")
            collect(guiFonts, R"(<Resource\s+type="Resource(?:TrueType|Manual)Font"\s+name="([^"]+)\")");
    }

    // The engine object lives for the whole walk so that Ogre's ArchiveManager singleton exists.
    // Directories become "../../rel", the form used by "filesystem" keys. Each regular file adds
    // its name. A .pak is opened as a Zip archive, its entries are listed recursively without
    // directories, each entry adds its base name, and entries that define names are read in place.
    // Each pak is unloaded before the walk goes on. The .pak's own name is also kept.
    explicit GameTree(const std::string& root)
    {
        testsupport::HeadlessOgre engine;
        auto& archives = Ogre::ArchiveManager::getSingleton();
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            if (entry.is_directory()) {
                folders.insert("../../" + rel);
                continue;
            }
            if (!entry.is_regular_file())
                continue;
            const std::string name = entry.path().filename().string();
            files.insert(name);
            if (endsWith(name, ".mesh"))
                meshes.push_back(entry.path());
            if (endsWith(name, ".pak")) {
                Ogre::Archive* pak = archives.load(entry.path().string(), "Zip", true);
                const Ogre::StringVectorPtr inside = pak->list(true, false);
                for (const std::string& inner : *inside) {
                    files.insert(baseName(inner));
                    if (definesNames(inner))
                        define(inner, pak->open(inner)->getAsString());
                }
                archives.unload(pak);
            } else if (definesNames(name)) {
                define(name, testsupport::readTextFile(entry.path().string()));
            }
        }
    }

    // Every lookup is exact and case-sensitive, so data naming "Hull.mesh" does not find
    // hull.mesh.
    bool has(const Named& n) const
    {
        switch (n.kind) {
        case Kind::File: return files.count(n.name) > 0;
        case Kind::Material: return materials.count(n.name) > 0;
        case Kind::ParticleSystem: return particleSystems.count(n.name) > 0;
        case Kind::GuiFont: return guiFonts.count(n.name) > 0;
        case Kind::OverlayFont: return overlayFonts.count(n.name) > 0;
        case Kind::Folder: return folders.count(n.name) > 0;
        }
        return false;
    }
};

// The material of each sub-mesh and the linked skeleton of a binary mesh file: its header, then
// chunks of (u16 id, u32 size counting the six header bytes); the mesh chunk holds one flag byte
// and then its own chunks, a sub-mesh's beginning with its material name, the skeleton link being
// the name alone.
bool readMeshNames(const fs::path& path, std::vector<std::string>& materials, std::vector<std::string>& skeletons)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty and fails the header check below.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both readers copy bytes in host order. Every caller bounds-checks its offset first.
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, data.data() + at, 2);
        return v;
    };
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, data.data() + at, 4);
        return v;
    };
    // Returns the text from at to the next newline, which may lie past the chunk's end. With no
    // newline after at, it returns an empty string.
    auto line = [&](size_t at) {
        const size_t nl = data.find('\n', at);
        return nl == std::string::npos ? std::string() : data.substr(at, nl - at);
    };
    constexpr uint16_t kHeader = 0x1000, kMesh = 0x3000, kSubMesh = 0x4000, kSkeletonLink = 0x6000;
    // The header chunk is only an id followed by a version string ended by a newline; top-level
    // chunks start right after that newline.
    if (data.size() < 2 || u16(0) != kHeader)
        return false;
    size_t pos = data.find('\n', 2);
    if (pos == std::string::npos)
        return false;
    ++pos;
    bool sawMesh = false;
    // Each top-level chunk's size includes its own six header bytes, so a chunk at 20 with size
    // 100 ends at 119 and the next starts at 120. A size under 6 could never advance and is
    // refused, as is any overrun. Fewer than six trailing bytes end the loop without error.
    while (pos + 6 <= data.size()) {
        const uint16_t id = u16(pos);
        const uint32_t size = u32(pos + 2);
        if (size < 6 || pos + size > data.size())
            return false;
        if (id == kMesh) {
            sawMesh = true;
            // Child chunks start after the mesh chunk's six header bytes and its one flag byte, at
            // pos+7. Each child is bounded by the mesh chunk's end.
            for (size_t at = pos + 7; at + 6 <= pos + size;) {
                const uint32_t inner = u32(at + 2);
                if (inner < 6 || at + inner > pos + size)
                    return false;
                // The name read is the text up to the next newline after the child's six-byte
                // header.
                if (u16(at) == kSubMesh)
                    materials.push_back(line(at + 6));
                else if (u16(at) == kSkeletonLink)
                    skeletons.push_back(line(at + 6));
                at += inner;
            }
        }
        pos += size;
    }
    // True only when a mesh chunk was seen; a mesh with no sub-meshes or skeleton still counts.
    return sawMesh;
}

std::vector<fs::path> sourceFiles(const fs::path& dir)
{
    std::vector<fs::path> files;
    // The order is unspecified, which does not matter because results are gathered into sets. A
    // missing directory throws filesystem_error.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    return files;
}

}  // namespace

TEST(DataNamesInGameTree, EverythingTheDataNamesIsThere)
{
    // The game tree is built first; this opens every .pak and reads its scripts.
    const GameTree tree(testsupport::gameTreeDir());
    const fs::path data = testsupport::repoDataDir();

    std::vector<Named> named;
    // Labels are relative to the data directory, for example "game/...", so a missing name points
    // at its source.
    for (const char* part : {"game", "tables"})
        for (const fs::path& f : sourceFiles(data / part))
            collectNames(f, fs::relative(f, data).generic_string(), named);
    // Without built meshes the mesh checks below would pass with nothing checked.
    ASSERT_FALSE(tree.meshes.empty());
    for (const fs::path& mesh : tree.meshes) {
        std::vector<std::string> materials, skeletons;
        const std::string label = "built " + mesh.filename().string();
        // ASSERT stops at the first unreadable mesh, since its names cannot be trusted to be
        // complete.
        ASSERT_TRUE(readMeshNames(mesh, materials, skeletons)) << label << " could not be read";
        for (const std::string& m : materials)
            named.push_back({Kind::Material, m, label});
        for (const std::string& s : skeletons)
            named.push_back({Kind::File, s, label});
    }

    std::map<std::string, int> seen;
    std::set<std::string> missing;
    for (const Named& n : named) {
        const std::string ext = lower(fs::path(n.name).extension().string());
        // File names are counted by their lowered extension and other kinds by their label. A file
        // "X.PNG" therefore counts under ".png".
        ++seen[n.kind == Kind::File ? ext : kindName(n.kind)];
        // missing is a set, so a name referenced many times is listed once, and the output is
        // sorted.
        if (!tree.has(n))
            missing.insert(std::string(kindName(n.kind)) + " \"" + n.name + "\" named by " + n.namedBy);
    }
    std::string list;
    for (const std::string& m : missing)
        list += "  " + m + "\n";
    // EXPECT rather than ASSERT, so the coverage checks below still run when names are missing.
    EXPECT_TRUE(missing.empty()) << missing.size() << " names not found in " << testsupport::gameTreeDir() << ":\n"
                                 << list;

    // The walk reads what it should: each kind the game's data uses is named somewhere.
    for (const char* kind : {".png", ".mesh", ".skeleton", ".ogg", ".mkv", ".ttf", ".xml", "material",
                             "particle system", "GUI font", "overlay font", "folder"})
        EXPECT_GT(seen[kind], 0) << "nothing of kind " << kind << " was named";
}

// The comment stripping and the key rules, on a small source of each form.
TEST(DataNamesInGameTree, NamesAreTakenFromValuesNotComments)
{
    // mkdtemp replaces the XXXXXX in place, so afterwards the buffer holds the new directory's
    // path.
    char pattern[] = "/tmp/datanamesXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    // gone.png sits in a whole-line comment and old.mesh in a tail comment, so both are dropped.
    // tag.png survives because its '#' is quoted. The blank EffectSound names nothing.
    // "Vantorel/Smoke" and "ArialBold.20" are not file names because their tails are not listed
    // extensions.
    testsupport::writeTextFile((dir / "a.ini").string(),
                               "# a comment naming gone.png\n"
                               "[Data]\n"
                               "meshName = \"hull.mesh\"   # and old.mesh\n"
                               "Title = \"No # comment here: tag.png\"\n"
                               "ParticleName = \"Vantorel/Smoke\"\n"
                               "TreadMatName = \"tread\"\n"
                               "BGmaterial = VT/Sky\n"
                               "Page_1_TFont= \"ArialBold.20\"\n"
                               "EffectSound = \" \"\n");
    // skin.png is inside an XML comment; atlas.png is picked up by the File rule from a plain
    // attribute.
    testsupport::writeTextFile((dir / "b.xml").string(),
                               "<!-- skin.png -->\n<Resource texture=\"atlas.png\">\n"
                               "<Property key=\"FontName\" value=\"ArialBold.10\"/>\n");
    // spark.png is in a "//" tail. P is defined here rather than named, so it is not expected.
    testsupport::writeTextFile((dir / "c.particle").string(),
                               "// spark.png\nparticle_system P\n{\n    material VT/Spark\n}\n");

    std::vector<Named> named;
    for (const char* f : {"a.ini", "b.xml", "c.particle"})
        collectNames(dir / f, f, named);
    std::set<std::string> got;
    for (const Named& n : named)
        got.insert(std::string(kindName(n.kind)) + ":" + n.name);
    const std::set<std::string> expected = {"file:hull.mesh",         "file:tag.png",
                                            "particle system:Vantorel/Smoke", "material:tread",
                                            "material:VT/Sky",        "GUI font:ArialBold.20",
                                            "file:atlas.png",         "GUI font:ArialBold.10",
                                            "material:VT/Spark"};
    EXPECT_EQ(got, expected);
    // Reached even when the comparison fails, because EXPECT_EQ does not return.
    fs::remove_all(dir);
}
