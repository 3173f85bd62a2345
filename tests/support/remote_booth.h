#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/booth_device.h"
#include "protocol/usb_driver.h"
#include "tests/fakes/fake_clock.h"
#include "usbdll/tcp_backend.h"

// A booth served on the loopback, reached as the programs reach a tcp: booth: through the
// driver library's tcp backend, by a device whose clock never waits.
struct RemoteBooth {
    explicit RemoteBooth(std::uint16_t port, const std::string& tokenFile = "")
        : driver(std::make_unique<TcpBackend>(wire::Endpoint{"127.0.0.1", port}, tokenFile)),
          device(*driver, clock, Edition::OrbRemote) {}
    std::unique_ptr<UsbDriver> driver;
    FakeClock clock;
    CBoothDevice device;
};
