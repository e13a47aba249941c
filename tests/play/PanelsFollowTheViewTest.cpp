// The in-play panels on real widgets after the window changed size (run under Xvfb): a panel
// built for one size and shown at another is laid out as if it had been built at the new one.
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "play/Priget_EndPlayMenu.h"
#include "play/Priget_GameHUD.h"
#include "play/Priget_PlayMissInfo.h"
#include "play/Priget_PlayPause.h"
#include "play/RecordListManager.h"
#include "play/RecordTable.h"
#include "support/PanelTestBed.h"
#include "support/SameLayout.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct PanelCase {
    const char* name;
    // Builds the panel for the view size of the moment; the returned object owns it.
    std::function<std::shared_ptr<void>(testsupport::PanelTestBed&)> build;
    // Shows the panel (or runs its frame) as the play does after the window's change.
    std::function<void(void*, testsupport::PanelTestBed&)> show;
    int slack = 0;
    // The larger size it is shown at.
    MyGUI::IntSize shownAt{800, 600};
};

template <class Panel>
std::function<std::shared_ptr<void>(testsupport::PanelTestBed&)> makePanel()
{
    return [](testsupport::PanelTestBed& bed) -> std::shared_ptr<void> {
        return std::make_shared<Panel>(bed.session(), bed.gui(), bed.sounds());
    };
}

// The record list with the table it shows.
struct RecordList {
    explicit RecordList(testsupport::PanelTestBed& bed) : table(bed.session(), "Data1.dat"), list(bed.gui(), &table, bed.session()) {}
    RecordTable table;
    RecordListManager list;
};

}  // namespace

TEST(PanelsFollowTheView, APanelBuiltAt320x240AndShownLargerIsLaidOutForTheNewSize)
{
    testsupport::PanelTestBed bed(320, 240);
    GameSession* s = bed.session();
    s->setProfileName("Tester");
    s->recreateProfile();
    s->loadCampaign("TcData");
    ASSERT_TRUE(s->campaign->catalogueLoaded());
    s->challengeMode = 1;  // the mission box and Continue on show
    MyGUI::RenderManager& render = MyGUI::RenderManager::getInstance();

    const PanelCase cases[] = {
        {"end panel", makePanel<Priget_EndPlayMenu>(),
         [](void* p, testsupport::PanelTestBed& b) {
             auto* end = static_cast<Priget_EndPlayMenu*>(p);
             end->setupContinue();
             end->setResultText("1250");
             end->show(true);
             end->handleInput(1.0f / 60.0f, &b.keyboard(), &b.joystick(), &b.mouse());
         }},
        {"pause panel", makePanel<Priget_PlayPause>(),
         [](void* p, testsupport::PanelTestBed&) { static_cast<Priget_PlayPause*>(p)->show(true); }},
        // At 800 x 600 it stands where it stands at 320 x 240, right of the pause column and
        // below the HUD's medal rows: shown larger, it is centred.
        {"mission box", makePanel<Priget_PlayMissInfo>(),
         [](void* p, testsupport::PanelTestBed&) { static_cast<Priget_PlayMissInfo*>(p)->fitToView(); }, 0,
         {1024, 768}},
        {"HUD",
         [](testsupport::PanelTestBed& b) -> std::shared_ptr<void> {
             auto hud = std::make_shared<Priget_GameHUD>(b.gui(), b.session(), b.sounds());
             hud->arrangeRows(true, true, true, true, true, true, true, true, true);
             return hud;
         },
         [](void* p, testsupport::PanelTestBed&) { static_cast<Priget_GameHUD*>(p)->update(0.0f); }},
        // Its boxes lie a third of the way down the room beside them, rounded on their own.
        {"record list",
         [](testsupport::PanelTestBed& b) -> std::shared_ptr<void> {
             return std::make_shared<RecordList>(b);
         },
         [](void* p, testsupport::PanelTestBed&) { static_cast<RecordList*>(p)->list.showLocal(1, 0); }, 1},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        render.setViewSize(320, 240);
        const std::vector<MyGUI::Widget*> before = testsupport::rootWidgets(bed.gui());
        std::shared_ptr<void> built = c.build(bed);
        const std::vector<MyGUI::Widget*> small = testsupport::rootWidgetsSince(bed.gui(), before);
        ASSERT_FALSE(small.empty());
        std::vector<MyGUI::IntCoord> at320;
        for (const MyGUI::Widget* w : small)
            at320.push_back(w->getAbsoluteCoord());

        // The player makes the window larger; the panel shows afterwards.
        render.setViewSize(c.shownAt.width, c.shownAt.height);
        c.show(built.get(), bed);

        const std::vector<MyGUI::Widget*> withSmall = testsupport::rootWidgets(bed.gui());
        std::shared_ptr<void> fresh = c.build(bed);
        const std::vector<MyGUI::Widget*> large = testsupport::rootWidgetsSince(bed.gui(), withSmall);
        c.show(fresh.get(), bed);
        ASSERT_EQ(small.size(), large.size());
        EXPECT_GT(testsupport::expectSameLayout(small, large, c.name, c.slack), 5);
        // The sizes lay the panel out differently: the comparison is no foregone conclusion.
        int placedOtherwise = 0;
        for (size_t i = 0; i < large.size(); ++i)
            placedOtherwise += at320[i] != large[i]->getAbsoluteCoord() ? 1 : 0;
        EXPECT_GT(placedOtherwise, 0);
        fresh.reset();
        built.reset();
    }
    render.setViewSize(320, 240);
}
