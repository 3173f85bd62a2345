// A firmware package file as the download reads and checks it before the booth is touched.
#include <cstdlib>

#include "device/booth_device.h"
#include "device/device_error.h"
#include "firmware/firmware_download.h"
#include "fuzz/fuzz_support.h"
#include "protocol/package_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile file("package");
    static FuzzDriver driver;
    static StillClock clock;
    static CBoothDevice device(driver, clock, Edition::OrbRemote);
    const std::string& path = file.Write(data, size);
    CFirmwareDownload download("");
    download.SetDevice(device);
    for (const int kind : {package::kBootImageKind, package::kFirmwareImageKind}) {
        try {
            const FirmwareImage image = download.ReadPackage(path, kind);
            if (image.length != size + package::kChecksumSize) std::abort();
        } catch (const DeviceError&) {
        }
    }
    // Reading a package must never reach the booth: a bad file is found before it leaves its firmware.
    if (driver.exchanges != 0) std::abort();
    return 0;
}
