#pragma once
// The desktop bridge's stand-in for the native expansion-file downloader: a
// simulated download that reports to the receiver object (setting
// platform.desktop.obb.receiver, "DownloadObb") as the Android side does:
// state texts, progress JSON every 0.25 s of unscaled time, a pause code 1
// while only a mobile network is reachable (until Wi-Fi returns or the player
// allows the mobile network), and the end. Main thread only.
namespace obb_desktop {

void Start();
// Toggles a pause the player asked for (code 2); resumes after a Wi-Fi pause once Wi-Fi is back.
void Continue();
// Allows the mobile network for the rest of the download.
void ResumeOnCell();
// Stops a simulation still running (tests).
void Reset();

}  // namespace obb_desktop
