// The challenge's mission box beside what shows with it, at every window size the game opens
// (run under Xvfb): at the start of a challenge over the HUD, in the pause beside the pause
// column. The box is half see-through: whatever lies under it (the medal targets, the corners)
// would be read through a dark veil and mixed with its own lines.
#include "core/GameSession.h"
#include "play/Priget_GameHUD.h"
#include "play/Priget_PlayMissInfo.h"
#include "play/Priget_PlayPause.h"
#include "support/PanelTestBed.h"
#include "support/SameLayout.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mission_box_clear_of_the_hud {

namespace {

struct Shown {
    std::string name;
    MyGUI::IntCoord rect;
};

bool drawn(const MyGUI::Widget* w) { return w->getInheritedVisible() && w->getAlpha() > 0.0f; }

// Every widget that draws something under `root` (itself included): visible with some alpha of
// its own (the HUD's widgets do not inherit alpha). Backdrops over the whole view are no part.
void collectDrawn(MyGUI::Widget* root, const MyGUI::IntSize& view, std::vector<Shown>& out)
{
    const MyGUI::IntCoord r = root->getAbsoluteCoord();
    if (!root->getInheritedVisible())
        return;
    if (drawn(root) && r.width > 0 && r.height > 0 && !(r.width >= view.width && r.height >= view.height)) {
        std::string name = root->getTypeName();
        if (auto* text = root->castType<MyGUI::TextBox>(false))
            name += " \"" + text->getCaption().asUTF8() + "\"";
        out.push_back({name, r});
    }
    for (size_t i = 0; i < root->getChildCount(); ++i)
        collectDrawn(root->getChildAt(i), view, out);
}

std::string describe(const MyGUI::IntCoord& c)
{
    return "(" + std::to_string(c.left) + ", " + std::to_string(c.top) + ", " + std::to_string(c.width) + " x " +
           std::to_string(c.height) + ")";
}

bool overlap(const MyGUI::IntCoord& a, const MyGUI::IntCoord& b)
{
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

void expectClear(const MyGUI::IntCoord& box, const std::vector<Shown>& others)
{
    for (const Shown& s : others)
        EXPECT_FALSE(overlap(box, s.rect)) << "the mission box " << describe(box) << " lies over " << s.name << " "
                                            << describe(s.rect);
}

}  // namespace

TEST(MissionBoxClearOfTheHud, AtEveryWindowSizeTheBoxLeavesTheHudAndThePauseColumnFree)
{
    testsupport::PanelTestBed bed(800, 600);
    GameSession* s = bed.session();
    s->setProfileName("Tester");
    s->recreateProfile();
    s->loadCampaign("TcData");
    ASSERT_TRUE(s->campaign->catalogueLoaded());
    s->challengeMode = 1;
    MyGUI::RenderManager& render = MyGUI::RenderManager::getInstance();

    const MyGUI::IntSize sizes[] = {{800, 600},   {1024, 768},  {1280, 1024}, {1024, 600}, {1280, 720},
                                    {1366, 768},  {1440, 900},  {1600, 900},  {1680, 1050}, {1920, 1080},
                                    {1920, 1200}, {800, 1280},  {900, 600},   {1000, 640}};
    for (const MyGUI::IntSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        render.setViewSize(size.width, size.height);
        const std::vector<MyGUI::Widget*> before = testsupport::rootWidgets(bed.gui());

        // The HUD as a challenge opens: every row and corner a mode can show, the medal targets,
        // the combo bar, faded in.
        Priget_GameHUD hud(bed.gui(), s, bed.sounds());
        hud.arrangeRows(true, true, true, true, true, true, true, true, true);
        hud.setMedalTargets(true, "10000", "7000", "4900");
        hud.createComboWidgets(5, 3);
        hud.fadeIn(1.0f);
        hud.update(0.0f);
        const std::vector<MyGUI::Widget*> hudWidgets = testsupport::rootWidgetsSince(bed.gui(), before);

        Priget_PlayPause pause(s, bed.gui(), bed.sounds());
        Priget_PlayMissInfo info(s, bed.gui(), bed.sounds());
        info.infoBox->setVisible(true);
        const MyGUI::IntCoord box = info.infoBox->getAbsoluteCoord();
        // Whole in the view.
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right(), size.width);
        EXPECT_LE(box.bottom(), size.height);

        {
            SCOPED_TRACE("start of the challenge");
            std::vector<Shown> shown;
            for (MyGUI::Widget* w : hudWidgets)
                collectDrawn(w, size, shown);
            // The check sees the medal rows: it is no empty comparison.
            bool medalRows = false;
            for (const HudStatRow* row : {&hud.goldRow, &hud.silverRow, &hud.bronzeRow})
                for (const Shown& sh : shown)
                    medalRows = medalRows || sh.rect == row->label->getAbsoluteCoord();
            EXPECT_TRUE(medalRows);
            EXPECT_GT(shown.size(), 30u);
            expectClear(box, shown);
        }
        {
            SCOPED_TRACE("pause");
            hud.setShown(false);
            pause.reset(false);
            pause.show(true);
            // The column slides down to its place over the fade-in.
            for (int f = 0; f < 70; ++f)
                pause.handleInput(1.0f / 60.0f, &bed.keyboard(), &bed.joystick(), &bed.mouse());
            std::vector<Shown> column;
            collectDrawn(pause.menuPanel, size, column);
            ASSERT_GE(column.size(), 4u);  // the column and its three buttons
            expectClear(box, column);
            std::vector<Shown> hudInPause;
            for (MyGUI::Widget* w : hudWidgets)
                collectDrawn(w, size, hudInPause);
            expectClear(box, hudInPause);
        }
    }
    render.setViewSize(800, 600);
}

}  // namespace mission_box_clear_of_the_hud
