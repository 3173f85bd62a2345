#include "panel/window_layout.h"

#include <gtest/gtest.h>

#include <set>

#include "panel/control_ids.h"

namespace {

TEST(DialogUnits, ConvertAsDialogTemplatesDo) {
    // A font whose 52 letters are 364 pixels wide and whose lines are 13 pixels high.
    const DialogUnits units{AverageCharWidth(364), 13};
    EXPECT_EQ(units.averageCharWidth, 7);
    EXPECT_EQ(units.ToPixels({17, 131, 67, 17}), (DialogRect{30, 213, 117, 28}));
    EXPECT_EQ(units.ToPixels({571, 332, 0, 0}), (DialogRect{999, 540, 0, 0}));
    // Whole pixels per pair of letters first, then halved rounding up.
    EXPECT_EQ(AverageCharWidth(337), 6);
    EXPECT_EQ(AverageCharWidth(338), 7);
}

TEST(OrbRemoteLayout, NamesEachControlOnce) {
    std::set<int> ids;
    for (const ControlEntry& entry : OrbRemoteLayout().controls) {
        if (entry.id != kControlNone) {
            EXPECT_TRUE(ids.insert(entry.id).second) << "twice: " << entry.id;
        }
    }
    EXPECT_EQ(ids.size(), 29u);
}

// A button added to a window without its handler would look alive and do nothing.
TEST(WindowLayout, EveryButtonTheUserSeesDoesSomething) {
    for (const WindowLayout* layout : {&OrbRemoteLayout(), &OrbRemote21Layout()}) {
        for (const ControlEntry& entry : layout->controls) {
            const bool pressable = entry.kind == ControlKind::Button || entry.kind == ControlKind::CheckBox;
            if (entry.shown && pressable) {
                EXPECT_NE(entry.press.handler, nullptr) << entry.caption;
            }
        }
        for (const MenuEntry& entry : layout->menu) EXPECT_NE(entry.press.handler, nullptr) << entry.caption;
    }
}

TEST(OrbRemoteLayout, TitleCarriesTheMakerAfterItsBlanks) {
    const std::string title = OrbRemoteLayout().title;
    EXPECT_EQ(title, "ORB LIGHTBOOTH  Remote Control   V 4.2" + std::string(168, ' ') + "NORVANT");
}

}  // namespace
