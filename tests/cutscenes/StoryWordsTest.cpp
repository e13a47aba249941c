// The story's words against what the play shows: every line the cutscenes speak or print and
// every challenge title, briefing and story step, in both languages. The places are a small town
// (houses, a water tower, a square, streets) and a foundry; the beacon is a ring of light on the
// ground, one word for it in Spanish.
#include "platform/TextConversion.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace story_words {

namespace {

struct Line {
    std::string where;  // file and key
    bool spanish = false;
    std::string text;   // UTF-8, lower case (ASCII letters)
};

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The quoted texts of an .ini file whose keys `isText` picks, with their language.
void collect(const std::string& file, bool windows1252, bool (*isText)(const std::string& key, bool& spanish),
             std::vector<Line>& out)
{
    std::istringstream in(testsupport::readTextFile(std::string(REPO_DATA_DIR) + "/" + file));
    std::string row;
    while (std::getline(in, row)) {
        const size_t eq = row.find('=');
        const size_t open = row.find('"');
        const size_t close = row.rfind('"');
        if (row.empty() || row[0] == '#' || eq == std::string::npos || open == std::string::npos || close <= open)
            continue;
        std::string key = row.substr(0, eq);
        key.erase(key.find_last_not_of(" \t") + 1);
        bool spanish = false;
        if (!isText(key, spanish))
            continue;
        const std::string text = row.substr(open + 1, close - open - 1);
        out.push_back({file + " " + key, spanish, lower(windows1252 ? toUTFString(text).asUTF8() : text)});
    }
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Cutscenes: spoken lines (_PhraseText_1 English, _2 Spanish) and printed pages (_text, _text_2).
bool cutsceneText(const std::string& key, bool& spanish)
{
    if (key.find("PhraseText_") != std::string::npos) {
        spanish = endsWith(key, "_2");
        return true;
    }
    if (endsWith(key, "_text") || endsWith(key, "_text_2")) {
        spanish = endsWith(key, "_2");
        return true;
    }
    return false;
}

// The campaign: titles, briefings and step names (_0 English, _1 Spanish).
bool campaignText(const std::string& key, bool& spanish)
{
    for (const char* stem : {"Title_", "Description_", "Name_"})
        if (key.rfind(stem, 0) == 0) {
            spanish = endsWith(key, "_1");
            return true;
        }
    return false;
}

bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }

// Where `word` stands as a whole word in `text`, from `from`; npos when nowhere.
size_t findWord(const std::string& text, const std::string& word, size_t from = 0)
{
    for (size_t at = text.find(word, from); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !letter(text[at - 1])) && (end == text.size() || !letter(text[end])))
            return at;
    }
    return std::string::npos;
}

// Every cutscene sequence there is, so that a new one is read too.
std::vector<std::string> cutsceneFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(REPO_DATA_DIR) + "/game/Data/Cutscene"))
        if (entry.is_regular_file() && entry.path().extension() == ".ini")
            files.push_back("game/Data/Cutscene/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Line> storyLines()
{
    std::vector<Line> lines;
    for (const std::string& file : cutsceneFiles())
        collect(file, true, cutsceneText, lines);
    collect("tables/GCampA.ini", false, campaignText, lines);
    return lines;
}

}  // namespace

TEST(StoryWords, EveryCutsceneFileIsRead)
{
    // A sequence added later is read without naming it here: every file of the folder counts.
    const std::vector<std::string> files = cutsceneFiles();
    for (const char* name : {"Cs_FirstContact_In", "Cs_Meltdown_Out", "Cs_LastLight_Out"})
        EXPECT_NE(std::find(files.begin(), files.end(), std::string("game/Data/Cutscene/") + name + ".ini"),
                  files.end())
            << name;
    std::vector<Line> lines;
    for (const std::string& file : files) {
        const size_t before = lines.size();
        collect(file, true, cutsceneText, lines);
        EXPECT_GT(lines.size(), before) << file << " speaks or prints nothing the check reads";
    }
}

TEST(StoryWords, NameNoPlaceThePlayLacksAndOneWordForTheBeacon)
{
    const std::vector<Line> lines = storyLines();
    ASSERT_GT(lines.size(), 80u);
    // Places no map shows: no city, no skyscrapers or rooftops to race over, no gate, no roads
    // to block; the only tower is the water tower. Nothing in a play goes critical: the
    // foundry's reactor only glows.
    const std::vector<std::string> english = {"city", "skyscraper", "skyscrapers", "rooftop", "rooftops", "gate",
                                              "gates", "avenue", "avenues", "scrapyard", "outskirts", "critical"};
    const std::vector<std::string> spanish = {"ciudad", "rascacielos", "azotea", "azoteas", "tejado", "tejados",
                                              "avenida", "avenidas", "desguace", "afueras",
                                              "torre", "faro", "faros", "crítico", "crítica"};
    bool beaconNamedInSpanish = false;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.where + ": " + line.text);
        for (const std::string& word : line.spanish ? spanish : english)
            EXPECT_EQ(findWord(line.text, word), std::string::npos) << word;
        if (!line.spanish) {
            for (size_t at = findWord(line.text, "tower"); at != std::string::npos;
                 at = findWord(line.text, "tower", at + 1))
                EXPECT_TRUE(at >= 6 && line.text.compare(at - 6, 6, "water ") == 0)
                    << "a tower other than the water tower";
        }
        if (line.spanish && findWord(line.text, "baliza") != std::string::npos)
            beaconNamedInSpanish = true;
    }
    EXPECT_TRUE(beaconNamedInSpanish) << "the Spanish texts call the beacon \"baliza\"";
}

}  // namespace story_words
