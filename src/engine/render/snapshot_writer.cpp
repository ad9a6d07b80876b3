/*
 * Saves chosen frames of a run as PNG files and keeps an HTML page listing them. The caller asks
 * Due for each frame and passes the picture to Write when it says yes. A failure to write sets
 * failed_, after which both methods return false at once, so the error is logged only once.
 */
#include "engine/render/snapshot_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/render/camera.h"

namespace engine::render {

namespace fs = std::filesystem;

SnapshotWriter::SnapshotWriter(std::string dir, double every, std::vector<int32_t> frames)
    : dir_(std::move(dir)), every_(every), frames_(std::move(frames)) {
    // Due searches this list with binary_search, which needs it sorted.
    std::sort(frames_.begin(), frames_.end());
    if (every_ <= 0 && frames_.empty()) every_ = 1.0;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec || !fs::is_directory(dir_)) {
        Log::Error("[Snapshot] cannot write pictures into " + dir_ + ": " +
                   (ec ? ec.message() : std::string("not a folder")) + "; the run goes on without them");
        failed_ = true;
    }
}

std::string SnapshotWriter::FileName(int32_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", int(frame));
    return name;
}

bool SnapshotWriter::Due(int32_t frame, double time) {
    // Due moves nextTime_ on, so ask once per frame: a second call at the same time no longer sees
    // the span as due.
    if (failed_) return false;
    bool due = std::binary_search(frames_.begin(), frames_.end(), frame);
    // The small tolerance absorbs rounding: three steps of 0.1 add up to slightly more than 0.3,
    // and a frame at 0.3 would otherwise miss its picture. With every_ = 0.5 and a first call at
    // 1.2, one picture is due and nextTime_ steps through 0.5 and 1.0 to 1.5, so skipped spans are
    // not made up later.
    if (every_ > 0 && time + 1e-9 >= nextTime_) {
        due = true;
        while (nextTime_ <= time + 1e-9) nextTime_ += every_;
    }
    return due;
}

bool SnapshotWriter::Write(const Texture2D& picture, int32_t frame, double time) {
    if (failed_) return false;
    const std::vector<uint8_t> png = ImageConversion::EncodeToPNG(picture);
    const std::string file = FileName(frame);
    std::ofstream out(fs::path(dir_) / file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Closing flushes the buffer, so a late write error shows in the stream's state before it is
    // tested.
    out.close();
    if (png.empty() || !out) {
        Log::Error("[Snapshot] cannot write pictures into " + dir_ + ": writing " + file +
                   " failed; the run goes on without them");
        failed_ = true;
        return false;
    }
    // Recorded only after the file is written, so the page never links to a picture that failed.
    shots_.push_back(Shot{frame, time, file});
    return WriteIndex();
}

bool SnapshotWriter::WriteIndex() {
    std::ofstream out(fs::path(dir_) / "index.html", std::ios::trunc);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Salvo run: " << shots_.size()
        << " frames</title>\n<style>body{background:#222;color:#ddd;font-family:sans-serif}"
           "figure{display:inline-block;margin:8px;text-align:center}"
           "img{max-width:270px;max-height:480px;border:1px solid #555}</style></head><body>\n";
    for (const Shot& s : shots_) {
        char caption[96];
        std::snprintf(caption, sizeof caption, "frame %d, %.3f s", int(s.frame), s.time);
        out << "<figure><a href=\"" << s.file << "\"><img src=\"" << s.file << "\" alt=\"" << caption
            << "\"></a><figcaption>" << caption << "</figcaption></figure>\n";
    }
    out << "</body></html>\n";
    out.close();
    if (!out) {
        Log::Error("[Snapshot] cannot write " + dir_ + "/index.html; the run goes on without pictures");
        failed_ = true;
        return false;
    }
    return true;
}

}  // namespace engine::render
