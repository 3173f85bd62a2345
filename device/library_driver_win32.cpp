/*
 * Chooses the Windows programs' driver from the booth the user named. An unnamed booth or a named
 * library is loaded as a DLL; if that raises runtime_error, a message is printed and a None
 * backend takes its place. Other choices go to MakeBackend with the ORB_BOOTH_SCENARIO text, or
 * null when it is unset.
 */
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "device/library_driver.h"
#include "protocol/booth_selection.h"
#include "protocol/driver_library.h"
#include "protocol/platform.h"
#include "usbdll/backend.h"

namespace {

std::unique_ptr<UsbDriver> LoadOrNone(const std::string& library) {
    try {
        return std::make_unique<DriverLibrary>(library);
    } catch (const std::runtime_error& error) {
        // A report written from the virtual booth must never pass for a real booth's: without
        // the maker's library there is no booth.
        std::cerr << error.what() << "; no booth attached: put the maker's " << kDriverLibraryFile
                  << " beside the program, or name the booth in " << BoothFilePath()
                  << " (library PATH, tcp:HOST:PORT, sim or none)" << std::endl;
        // Only the kind is set; the other fields keep their defaults.
        BoothChoice none;
        none.kind = BoothChoice::Kind::None;
        return MakeBackend(none, nullptr);
    }
}

std::unique_ptr<UsbDriver> ChosenDriver() {
    const BoothChoice choice = ChosenBooth();
    if (choice.kind == BoothChoice::Kind::Unnamed) return LoadOrNone(DefaultDriverLibrary());
    if (choice.kind == BoothChoice::Kind::Library) return LoadOrNone(choice.library);
    const std::optional<std::string> scenario = platform::Environment("ORB_BOOTH_SCENARIO");
    return MakeBackend(choice, scenario ? scenario->c_str() : nullptr);
}

}  // namespace

UsbDriver& LibraryDriver() {
    // The driver is made on the first call and kept for the process, so later changes to the booth
    // choice are not seen.
    static const std::unique_ptr<UsbDriver> driver = ChosenDriver();
    return *driver;
}
