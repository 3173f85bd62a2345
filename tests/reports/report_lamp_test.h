#pragma once

#include "tests/support/lamp_test_block.h"

// The lamp values the system report tests share: group g has run 1234.5 + g hours and 300 + g
// cycles; the FL lamps read `fl` (brightness front, rear, percent front, rear); the three
// tungsten lamps are the same in every test. The header and the dimmer steps are the test's own.
inline LampTestBlock ReportLampTest(const float (&fl)[4][4]) {
    LampTestBlock b;
    for (int g = 0; g < 7; ++g) b.F32(LampTestBlock::Hours(g), 1234.5f + g).S32(LampTestBlock::Cycles(g), 300 + g);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 4; ++i) b.F32(LampTestBlock::FlLamp(k) + 4 * i, fl[k][i]);
    }
    const float tungsten[3][3] = {{1500, 100, 60}, {1200, 95, 40}, {800, 104.9f, 25}};
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < 3; ++i) b.F32(LampTestBlock::Tungsten(t) + 4 * i, tungsten[t][i]);
    }
    return b;
}
