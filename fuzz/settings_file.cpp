// A settings backup as "Copy Settings from PC" reads it: any file a user may pick.
#include "device/device_error.h"
#include "fuzz/fuzz_support.h"
#include "settings/settings_clone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile file("settings");
    const std::string& path = file.Write(data, size);
    for (const Edition edition : {Edition::OrbRemote, Edition::OrbRemote21}) {
        try {
            const SettingsImage restored = LoadSettingsFile(path, edition);
            if (restored.size() != kSettingsImageSize) __builtin_trap();
            // The question's summary against a booth that holds nothing but zeros.
            RestoreSummary(SettingsImage(kSettingsImageSize, 0), restored, "backup.dat");
        } catch (const DeviceError&) {
        }
    }
    return 0;
}
