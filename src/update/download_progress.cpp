#include "update/download_progress.h"

#include <algorithm>
#include <cmath>

#include "update/updater.h"
#include "util/format.h"

DownloadProgress::DownloadProgress(uint64_t totalBytes)
    : _totalBytes(totalBytes), _totalMegabytes(static_cast<float>(static_cast<double>(totalBytes) / 1048576.0)) {}

float DownloadProgress::Fraction() const {
    if (_totalBytes == 0) return 1.0f;
    if (_doneBytes >= _totalBytes) return 1.0f;
    // Each entry counts once, verified or running, so this stays within 1; the
    // whole is reported only once every entry is verified, even where the float
    // rounds the last missing bytes away.
    const double fraction = static_cast<double>(_doneBytes + _runningBytes) / static_cast<double>(_totalBytes);
    return std::min(static_cast<float>(fraction), std::nextafter(1.0f, 0.0f));
}

void DownloadProgress::StartClock(float now) { _lastTime = now; }

void DownloadProgress::SampleSpeed(float now) {
    const float fraction = Fraction();
    const float elapsed = now - _lastTime;
    if (fraction <= 0 || elapsed <= 0 || (_sampleCount > 0 && elapsed <= kSampleInterval)) return;
    const float amount = _totalMegabytes * fraction;
    // A failed attempt takes its bytes back; that is no negative speed.
    const float current = std::max(0.0f, (amount - _lastAmount) / elapsed);
    const float average = Updater::CalDownloadAverage(_sampleCount, kSpeedSamples, _ring, current);
    _lastAmount = amount;
    _lastTime = now;
    _speedText = average < 1 ? Format("{0:0.0}{1}", average * 1000, "KB/S") : Format("{0:0.0}{1}", average, "MB/S");
    ++_sampleCount;
}
