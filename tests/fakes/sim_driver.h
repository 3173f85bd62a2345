#pragma once

#include "sim/virtual_booth.h"

// The virtual booth is itself a driver: each end-to-end test gives its device a fresh one,
// healthy or as a scenario makes it.
using SimDriver = VirtualBooth;
