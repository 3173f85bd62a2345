#pragma once

#include "device/booth_device.h"
#include "sim/scenario.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/manual_sim_clock.h"
#include "tests/fakes/sim_driver.h"

// A device opened on a fresh virtual booth whose time the test controls.
struct SimBooth {
    explicit SimBooth(const Scenario& scenario = {}, Edition edition = Edition::OrbRemote)
        : driver(scenario, boothClock), device(driver, clock, edition) {
        opened = device.TryOpen();
    }

    ManualSimClock boothClock;
    SimDriver driver;
    FakeClock clock;
    CBoothDevice device;
    bool opened = false;
};
