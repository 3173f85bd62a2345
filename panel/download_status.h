#pragma once

#include <string>

#include "firmware/firmware_download.h"
#include "panel/panel_view.h"

// A running download as the window shows it: the status line follows its stages when
// showStages is set, and the window is kept painted between exchanges. Every stage is
// passed on to the watcher, when there is one.
class DownloadStatus : public DownloadProgress {
public:
    DownloadStatus(PanelView& view, bool showStages, DownloadProgress* watcher);

    void BootLoaderReached(const std::string& identification) override;
    void ChunkSent(std::uint32_t bytesSent, std::uint32_t imageLength) override;
    void Programming(std::uint32_t imageLength) override;
    void Restarting() override;
    void NewFirmware(const std::string& identification) override;

private:
    void Show(const std::string& text);

    PanelView& view_;
    bool showStages_;
    DownloadProgress* watcher_;
    int percentShown_ = -1;
};
