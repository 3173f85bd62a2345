#pragma once

// The two programs built from this tree. Shared code that behaves differently in them
// takes the edition as a value instead of being compiled twice.
enum class Edition {
    OrbRemote,    // version 4.2
    OrbRemote21,  // version 2.1
};
