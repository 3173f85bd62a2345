/*
 * Turns each download stage into a status line text, shown only when showStages_ is set, keeps the
 * view painted in every case, then passes the stage on to the optional watcher. ChunkSent alone
 * remembers state: the last percent shown.
 */
#include "panel/download_status.h"

#include "device/text_format.h"
#include "panel/control_ids.h"

DownloadStatus::DownloadStatus(PanelView& view, bool showStages, DownloadProgress* watcher)
    : view_(view), showStages_(showStages), watcher_(watcher) {}

void DownloadStatus::Show(const std::string& text) {
    if (showStages_) view_.SetCaption(kControlStatus, text);
    view_.KeepPainted();
}

void DownloadStatus::BootLoaderReached(const std::string& identification) {
    Show("boot loader reached");
    if (watcher_) watcher_->BootLoaderReached(identification);
}

void DownloadStatus::ChunkSent(std::uint32_t bytesSent, std::uint32_t imageLength) {
    // The status line changes once a percent; painting goes on with every chunk.
    const int percent = static_cast<int>(std::uint64_t{bytesSent} * 100 / imageLength);
    if (percent != percentShown_) {
        percentShown_ = percent;
        Show(Format("firmware sent: %d %%", percent));
    } else {
        view_.KeepPainted();
    }
    if (watcher_) watcher_->ChunkSent(bytesSent, imageLength);
}

void DownloadStatus::Programming(std::uint32_t imageLength) {
    Show("programming flash");
    if (watcher_) watcher_->Programming(imageLength);
}

void DownloadStatus::Restarting() {
    Show("restarting ORB-LB");
    if (watcher_) watcher_->Restarting();
}

void DownloadStatus::NewFirmware(const std::string& identification) {
    Show(identification);
    if (watcher_) watcher_->NewFirmware(identification);
}
