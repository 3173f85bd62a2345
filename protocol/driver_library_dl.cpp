#include <dlfcn.h>

#include <stdexcept>

#include "protocol/driver_library.h"

namespace {

// The three functions as a C++ compiler for this platform names them.
constexpr const char* kOpenSymbol = "_Z4Opens";
constexpr const char* kCommandSymbol = "_Z11UsbCmdType1PhiS_Rii";
constexpr const char* kMeasureSymbol = "_Z7MeasurebbbsiiPi";

template <typename Function>
Function Take(void* library, const std::string& path, const char* symbol, const char* name) {
    void* found = ::dlsym(library, symbol);
    if (!found) throw std::runtime_error(path + " has no " + name + " (" + symbol + ")");
    return reinterpret_cast<Function>(found);
}

}  // namespace

const char* const kDriverLibraryFile = "libUSB_DLL.so";

DriverLibrary::DriverLibrary(const std::string& path) {
    // RTLD_LOCAL: the library's own symbols stay out of the way of anything loaded later.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw std::runtime_error(std::string("cannot load the driver library: ") + ::dlerror());
    open_ = Take<OpenFunction>(library, path, kOpenSymbol, "Open");
    command_ = Take<CommandFunction>(library, path, kCommandSymbol, "UsbCmdType1");
    measure_ = Take<MeasureFunction>(library, path, kMeasureSymbol, "Measure");
}
