/*
 * Checks the campaign's cutscene data in the real game tree. The first test reads each of the six
 * sequences from both its source file and its cache and requires them to match, then checks texts,
 * action types and the credits flag. The second test gathers every image and sound the caches
 * name, using collectFiles, and looks each one up in Ogre resource groups built like the game's.
 * The third test builds a scratch tree with one good source and three bad ones, runs the data
 * builder as a child process, and checks its log, its exit status and which caches it wrote.
 */
#include "CutsceneTestSupport.h"

#include "core/PlayerProfile.h"

#include <Ogre.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/wait.h>

using namespace cutscenetest;

namespace {

// Every image, music and sound file a scene names.
void collectFiles(const DialogCutSceneParams& scene, std::set<std::string>& images, std::set<std::string>& sounds)
{
    for (const DialogCharacter& ch : scene.characters)
        for (const CharacterPose& pose : ch.poses) {
            images.insert(pose.Img);
            for (const PoseExpression& exp : pose.expressions)
                images.insert(exp.Img);
        }
    for (const DialogImage& img : scene.images)
        images.insert(img.ImgFile);
    // The background and music fields are inserted unconditionally; if they are unset, their empty
    // names are removed at the end.
    images.insert(scene.BackGroundImg);
    sounds.insert(scene.CutMusic);
    // An action may match neither cast; only music swaps and played sounds name a sound file.
    for (const auto& action : scene.actions) {
        if (auto* music = dynamic_cast<const DialogAction_SwapMusicParam*>(action.get()))
            sounds.insert(music->SMmusicName);
        if (auto* sound = dynamic_cast<const DialogAction_PlaySoundParam*>(action.get()))
            sounds.insert(sound->PSsoundName);
    }
    // Empty names come from fields a scene leaves unset and would otherwise fail the lookups in
    // the test below.
    images.erase("");
    sounds.erase("");
}

}  // namespace

TEST(CutsceneGameTree, CampaignSequencesHaveSourcesAndCachesThatReadBackExactly)
{
    const std::vector<std::string> names = campaignSequenceNames();
    ASSERT_EQ(names, (std::vector<std::string>{"Cs_FirstContact_In", "Cs_HoldTheLine_Out", "Cs_Foundry_In",
                                                "Cs_Meltdown_Out", "Cs_Skyline_In", "Cs_LastLight_Out"}));
    testsupport::ScopedWorkDir cwd(testsupport::gameTreeDir() + "/Bin/Game");
    uint32_t languages = 0;
    {
        PlayerProfile profile("", nullptr);  // no name: reads the tables, touches no profile file
        ASSERT_TRUE(profile.tablesLoaded());
        languages = profile.getLanguageCount();
    }
    // Every later check assumes two languages: one phrase text per language.
    ASSERT_EQ(languages, 2u);

    std::set<uint32_t> actionTypes;
    bool townScene = false;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::exists(CutsceneSequence::iniPath(name)));
        ASSERT_TRUE(std::filesystem::exists(CutsceneSequence::cachePath(name)));
        CutsceneSequence cache, source;
        ASSERT_TRUE(cache.readSequenceCache(name, languages, nullptr));
        ASSERT_TRUE(source.loadSequenceIni(name, languages, nullptr));
        // The cache must read back to exactly what the source describes, not merely load without
        // error.
        expectSameSequence(source, cache);

        size_t dialogs = 0;
        for (const CutsceneSequenceEntry& entry : cache.entries) {
            const DialogCutSceneParams& scene = *entry.dialog();
            if (entry.type != cutscene_types::Dialog)
                continue;
            ++dialogs;
            townScene = townScene || (scene.getSceneMap() == "Town" && scene.CameraType == 1);
            for (const auto& action : scene.actions) {
                actionTypes.insert(action->type);
                if (auto* phrase = dynamic_cast<const DialogAction_PhraseParam*>(action.get())) {
                    // Each phrase needs one non-empty text per language, so that no language shows
                    // a blank line.
                    ASSERT_EQ(phrase->texts.size(), languages);
                    for (const std::string& text : phrase->texts)
                        EXPECT_FALSE(text.empty()) << phrase->PhraseName;
                }
            }
        }
        EXPECT_GE(dialogs, 1u);
        // The credits flag may be set only on the last entry of the final sequence, and nowhere
        // else.
        EXPECT_EQ(cache.entries.back().dialog()->CreditsAfterEnd, name == "Cs_LastLight_Out");
    }
    // Collected over all six sequences: together they must use each action type from 1 to 7 and no
    // other.
    EXPECT_EQ(actionTypes, (std::set<uint32_t>{1, 2, 3, 4, 5, 6, 7}));

    // Texts are stored in the game's 8-bit code page, as the dialog box shows them.
    CutsceneSequence first;
    ASSERT_TRUE(first.readSequenceCache("Cs_FirstContact_In", languages, nullptr));
    const auto dialog = std::find_if(first.entries.begin(), first.entries.end(),
                                     [](const CutsceneSequenceEntry& e) { return e.type == cutscene_types::Dialog; });
    ASSERT_NE(dialog, first.entries.end());
    // There must be at least five actions, because the phrase checked below is the fifth one
    // (index 4).
    ASSERT_GE(dialog->dialog()->actions.size(), 5u);
    const auto* phrase = dynamic_cast<const DialogAction_PhraseParam*>(dialog->dialog()->actions[4].get());
    ASSERT_NE(phrase, nullptr);
    EXPECT_EQ(phrase->getText(0), "Finally, something to shoot at!");
    EXPECT_EQ(phrase->getText(1), "\xA1Por fin, algo a lo que disparar!");
    EXPECT_TRUE(townScene);
}

TEST(CutsceneGameTree, EveryFileTheSequencesNameIsFoundWhereTheGameLooks)
{
    testsupport::ScopedWorkDir cwd(testsupport::gameTreeDir() + "/Bin/Game");
    testsupport::HeadlessOgre ogre;
    // The archives and folder below feed a single group, "Story", which every lookup in this test
    // searches.
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    // The archives and folders the game adds to its resource groups.
    for (const char* pak : {"StoryImgs", "Char", "Core"})
        groups.addResourceLocation(std::string("../../Data/System/") + pak + ".pak", "Zip", "Story");
    groups.addResourceLocation("../../Data/Sounds", "FileSystem", "Story");

    std::set<std::string> images, sounds;
    for (const std::string& name : campaignSequenceNames()) {
        CutsceneSequence seq;
        // Reading with 2 languages matches the count checked in the previous test.
        ASSERT_TRUE(seq.readSequenceCache(name, 2, nullptr)) << name;
        for (const CutsceneSequenceEntry& entry : seq.entries)
            collectFiles(*entry.dialog(), images, sounds);
    }
    EXPECT_GE(images.size(), 10u);
    EXPECT_GE(sounds.size(), 3u);  // a story track and two sounds at least
    // This negative check shows that resourceExists can fail, so the positive checks below mean
    // something.
    EXPECT_FALSE(groups.resourceExists("Story", "no_such_picture.png"));
    for (const std::string& file : images)
        EXPECT_TRUE(groups.resourceExists("Story", file)) << file;
    for (const std::string& file : sounds)
        EXPECT_TRUE(groups.resourceExists("Story", file)) << file;
}

TEST(CutsceneGameTree, BuilderCachesGoodSequencesAndReportsTheOthers)
{
    // Sounds copied, so the builder's sound steps find them made.
    testsupport::TempGameTree tree{"Bin/Game/plugins.cfg", "Data/Sounds"};
    const std::string cutscenes = tree.path("Data/Cutscene/");
    const std::string scene = "[Sequence]\nnum_Cutscenes=1\n[CutScene_1]\nCutScene_Type=3\nBackGroundImg=st_bg_dawn.jpg\n"
                              "Num_Action=1\nAction_1_Type=7\nAction_1_PSsoundName=vt_story_alarm.ogg\n";
    testsupport::writeTextFile(cutscenes + "Good.ini", scene);
    // Same scene as Good.ini, plus a Num_Images value that the builder must refuse, naming the
    // field in its log.
    testsupport::writeTextFile(cutscenes + "Capped.ini", scene + "Num_Images=65\n");
    std::string lost = scene;
    // 14 is the length of "st_bg_dawn.jpg", so only the background name is replaced and the rest
    // of the scene stays valid.
    lost.replace(lost.find("st_bg_dawn.jpg"), 14, "no_such_picture.png");
    testsupport::writeTextFile(cutscenes + "Lost.ini", lost);
    // A dangling symlink: the name exists, but there is nothing behind it to read.
    std::filesystem::create_symlink(cutscenes + "nowhere", cutscenes + "Broken.ini");

    const std::string log = tree.path("builder.txt");
    // The builder runs inside the scratch tree, and stdout and stderr both go to one log so every
    // message can be searched.
    const std::string cmd = "cd '" + tree.workDir() + "' && '" + DATABUILDER_EXECUTABLE + "' '" + REPO_DATA_DIR +
                            "' > '" + log + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string output = testsupport::readTextFile(log);
    // A builder killed by a signal fails this check too, since its exit code must be read from a
    // normal exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << output;
    EXPECT_NE(output.find("step 'cutscene sequences' failed"), std::string::npos) << output;
    EXPECT_NE(output.find("Capped refused"), std::string::npos) << output;
    EXPECT_NE(output.find("Num_Images"), std::string::npos) << output;
    EXPECT_NE(output.find("Lost names 'no_such_picture.png'"), std::string::npos) << output;
    EXPECT_NE(output.find("Broken refused"), std::string::npos) << output;
    EXPECT_NE(output.find("1 of 4 sequence caches written"), std::string::npos) << output;

    // cachePath is relative, so the working directory has to be the scratch tree before looking
    // for caches.
    testsupport::ScopedWorkDir cwd(tree.workDir());
    for (const char* name : {"Capped", "Lost", "Broken"})
        EXPECT_FALSE(std::filesystem::exists(CutsceneSequence::cachePath(name))) << name;
    CutsceneSequence good;
    ASSERT_TRUE(good.readSequenceCache("Good", 2, nullptr));
    // Good.ini holds one scene, so its cache must hold one entry whose background name came
    // through unchanged.
    ASSERT_EQ(good.entryCount, 1u);
    EXPECT_EQ(good.entries[0].dialog()->getBackgroundImage(), "st_bg_dawn.jpg");
}
