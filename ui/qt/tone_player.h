#pragma once

#include <string>

// Beeps through ALSA. A machine without a sound device stays silent; that is never an error.
class TonePlayer {
public:
    explicit TonePlayer(std::string device = "default");

    // Blocks for the tone's duration, as a beep does; false when nothing could be played.
    bool Play(int frequencyHz, int durationMs) const;

private:
    std::string device_;
};
