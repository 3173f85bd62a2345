/*
 * Plays a sine tone through ALSA. Each Play opens the device, sets it to mono 16-bit at 44.1 kHz,
 * writes the whole tone in one call, drains it and closes the device again. ALSA's error printing
 * is silenced once per process.
 */
#include "ui/qt/tone_player.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr unsigned kSampleRate = 44'100;
constexpr unsigned kMaxLatencyUs = 100'000;
constexpr double kAmplitude = 0.3 * 32'767;

// ALSA reports a missing card on standard error by itself; a beep that cannot sound is
// not worth a line there.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

TonePlayer::TonePlayer(std::string device) : device_(std::move(device)) {
    // Because the flag is static, the handler is installed only by the first player built.
    static const bool silenced = [] { return snd_lib_error_set_handler(QuietAlsa) == 0; }();
    (void)silenced;
}

bool TonePlayer::Play(int frequencyHz, int durationMs) const {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
    bool played = false;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                           kMaxLatencyUs) == 0) {
        // The sample count is rate × ms / 1000, so a 200 ms tone gives 44100 × 200 / 1000 = 8820
        // samples.
        std::vector<std::int16_t> samples(static_cast<std::size_t>(kSampleRate) * durationMs / 1000);
        const double step = 2 * std::numbers::pi * frequencyHz / kSampleRate;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(kAmplitude * std::sin(step * static_cast<double>(i)));
        }
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples.data(), samples.size());
        // A failed write, such as an underrun, gets one recovery attempt; the tone counts as
        // played only if that succeeds and the drain completes.
        if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
        played = written >= 0 && snd_pcm_drain(pcm) == 0;
    }
    snd_pcm_close(pcm);
    return played;
}
