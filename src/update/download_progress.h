#pragma once
// The resource update's progress and speed text. The progress counts each
// verified entry's bytes once, plus what the running transfers hold so far; a
// failed attempt's bytes are dropped with it, so an entry that is retried never
// counts twice and the progress stays within 0..1.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class DownloadProgress final {
public:
    static constexpr int32_t kSpeedSamples = 10;
    static constexpr float kSampleInterval = 0.1f;  // seconds between speed samples

    explicit DownloadProgress(uint64_t totalBytes = 0);

    uint64_t totalBytes() const { return _totalBytes; }
    float totalMegabytes() const { return _totalMegabytes; }
    // An entry verified and staged (or found staged from an earlier run).
    void EntryDone(uint64_t bytes) { _doneBytes += bytes; }
    // What the running transfers hold this frame, resumed bytes included.
    void SetRunning(uint64_t bytes) { _runningBytes = bytes; }
    // A transfer ended, held these bytes, and is no longer running.
    void TransferEnded(uint64_t bytes) { _runningBytes -= std::min(bytes, _runningBytes); }
    // 0..1; 1 when there is nothing to download.
    float Fraction() const;

    // Restarts the speed clock (the downloads begin now).
    void StartClock(float now);
    // A speed sample at `now` (real seconds) for the current fraction: the
    // first as soon as anything arrived, then one every kSampleInterval; the
    // text is the average of the last kSpeedSamples.
    void SampleSpeed(float now);
    const std::string& speedText() const { return _speedText; }

private:
    uint64_t _totalBytes;
    float _totalMegabytes;
    uint64_t _doneBytes = 0;
    uint64_t _runningBytes = 0;

    float _lastAmount = 0;  // megabytes at the last sample
    float _lastTime = 0;
    int32_t _sampleCount = 0;
    std::vector<float> _ring = std::vector<float>(kSpeedSamples, 0.0f);
    std::string _speedText;
};
