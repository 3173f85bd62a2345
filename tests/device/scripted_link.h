#pragma once

#include "device/edition.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/scripted_booth.h"

// The program's end of the link (a CUsbCommand or a CBoothDevice) over a scripted booth, on a
// clock that never waits.
template <class Program>
struct ScriptedLink {
    explicit ScriptedLink(Edition edition = Edition::OrbRemote) : device(booth, clock, edition) {}
    ScriptedBooth booth;
    FakeClock clock;
    Program device;
};
