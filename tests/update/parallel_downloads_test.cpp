/*
 * Checks that ParallelDownloads works through a queue of file downloads without help from its
 * owner, within a window size set at construction. Jobs go in through Add, and Started and Ended
 * events wait inside until TakeEvents hands them over, so the owner may stay away or block in
 * WaitForAnEnd. Several tests hold transfers in place with stalled answers from a local HTTPS
 * server, then count the requests that reached it to see how many jobs were let through. Job ids
 * equal file indexes, which ties an event to its file.
 */
#include "update/parallel_downloads.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <thread>

#include "engine/net/disk_writer.h"
#include "engine/net/net_test_util.h"
#include "support/https_server.h"
#include "support/test_env.h"
#include "util/crc32.h"

using engine::net::HttpClient;
using engine::net::HttpError;
using net_test::WaitFor;
using testing_support::HttpsFault;
using testing_support::HttpsServer;
using testing_support::ReadFile;
using testing_support::TempDir;
using Kind = ParallelDownloads::Event::Kind;

namespace {

class ParallelDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sizes differ by one byte from file to file, so mixed-up contents cannot compare
        // equal.
        for (int i = 0; i < kFiles; ++i) site.Write(Name(i), net_test::Pattern(5000 + i));
        server = std::make_unique<HttpsServer>(site.path());
        ASSERT_TRUE(HttpClient::SetExtraCaFile(server->caFile()));
    }
    void TearDown() override {
        server.reset();
        HttpClient::Reset();
    }

    static std::string Name(int i) { return "f" + std::to_string(i) + ".bin"; }
    ParallelDownloads::Job JobFor(int i) const {
        return {static_cast<uint64_t>(i), server->Url(Name(i)), (out / Name(i)).string()};
    }
    // Takes events until `count` jobs have ended; the ended ones by id.
    std::map<uint64_t, ParallelDownloads::Event> WaitEnded(ParallelDownloads& downloads, size_t count) {
        std::map<uint64_t, ParallelDownloads::Event> ended;
        // Ends are kept by id, so a repeated end would not count twice. Starts go into the
        // fixture's set, which still has them after this returns. With a count of 0 the condition
        // holds after one round of taking.
        EXPECT_TRUE(WaitFor([&] {
            for (auto& event : downloads.TakeEvents()) {
                if (event.kind == Kind::Started) {
                    EXPECT_EQ(ended.count(event.id), 0u) << "job " << event.id << " ended before it started";
                    started.insert(event.id);
                } else {
                    ended[event.id] = event;
                }
            }
            return ended.size() >= count;
        }));
        return ended;
    }

    static constexpr int kFiles = 12;
    TempDir site;
    TempDir out;
    std::unique_ptr<HttpsServer> server;
    std::set<uint64_t> started;
};

TEST_F(ParallelDownloadsTest, EveryJobArrivesWhileTheOwnerIsAway) {
    ParallelDownloads downloads(3);
    for (int i = 0; i < kFiles; ++i) downloads.Add(JobFor(i));
    // Nobody takes events meanwhile: the queue moves on by itself.
    ASSERT_TRUE(WaitFor([&] { return server->Requests().size() == static_cast<size_t>(kFiles); }));
    auto ended = WaitEnded(downloads, kFiles);
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(ended.at(i).succeeded()) << ended.at(i).errorText;
        const std::string bytes = net_test::Pattern(5000 + i);
        EXPECT_EQ(ReadFile(out / Name(i)), bytes) << Name(i);
        // The checksum delivered with the event is compared with one computed from the expected
        // bytes, not from the file on disk.
        EXPECT_EQ(ended.at(i).fileCrc32, Crc32::Compute(std::span(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                                  bytes.size())));
    }
    // Twelve files over at most three connections means that connections are reused between jobs.
    EXPECT_LE(server->ConnectionCount(), 3);
}

TEST_F(ParallelDownloadsTest, NoMoreThanTheWindowRunAndCancellingMakesRoom) {
    // Files 0 to 2 fill the window of three and stall there; file 3 stalls as well, so that it
    // will hold the place that job 1 gives up.
    for (int i = 0; i < 4; ++i) server->SetFault(Name(i), HttpsFault::StallAfter(100));
    ParallelDownloads downloads(3);
    for (int i = 0; i < 6; ++i) downloads.Add(JobFor(i));
    ASSERT_TRUE(WaitFor([&] { return server->Requests().size() == 3u; }));
    // An absence cannot be waited for, so a fourth request gets some time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server->Requests().size(), 3u);

    downloads.Cancel(1);  // running
    downloads.Cancel(5);  // still queued
    // Job 3 takes the freed place, and jobs 0, 2 and 3 fill the window again. Job 4 therefore
    // stays queued until the stalls are released.
    ASSERT_TRUE(WaitFor([&] { return server->RequestCount(Name(3)) == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server->RequestCount(Name(4)), 0);
    server->ReleaseStalls();  // the stalled answers end short
    auto ended = WaitEnded(downloads, 6);
    // Cancel reports an end for the running job and for the queued one alike, though job 5 never
    // started.
    EXPECT_EQ(ended.at(1).error, HttpError::Cancelled);
    EXPECT_EQ(ended.at(5).error, HttpError::Cancelled);
    EXPECT_EQ(started.count(5), 0u);
    EXPECT_EQ(server->RequestCount(Name(5)), 0);
    for (int i : {0, 2, 3}) EXPECT_EQ(ended.at(i).error, HttpError::Network) << i;
    ASSERT_TRUE(ended.at(4).succeeded()) << ended.at(4).errorText;
    EXPECT_EQ(ReadFile(out / Name(4)), net_test::Pattern(5004));
}

// The owner may block until an end is there to take: a start alone does not
// wake it, the deadline does; an end does, and stays until taken.
TEST_F(ParallelDownloadsTest, WaitingForAnEndWakesOnAnEndOrTheDeadline) {
    server->SetFault(Name(0), HttpsFault::StallAfter(100));
    ParallelDownloads downloads(1);
    downloads.Add(JobFor(0));
    ASSERT_TRUE(WaitFor([&] { return server->Requests().size() == 1u; }));
    // Gives each wait a fresh deadline; one fixed time would already have passed at the later
    // calls.
    const auto soon = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(50); };
    EXPECT_FALSE(downloads.WaitForAnEnd(soon())) << "started, stalled: nothing ended";
    server->ReleaseStalls();
    EXPECT_TRUE(downloads.WaitForAnEnd(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    EXPECT_TRUE(downloads.WaitForAnEnd(soon())) << "the end waits to be taken";
    auto events = downloads.TakeEvents();
    ASSERT_FALSE(events.empty());
    // The last event is checked because the start may be in the same batch, ahead of the end.
    EXPECT_EQ(events.back().kind, Kind::Ended);
    EXPECT_FALSE(downloads.WaitForAnEnd(soon())) << "taken";
}

// A job the connection is done with leaves the window while its bytes wait for
// the disk, so the network never idles behind the disk thread; but no more
// than four windows of jobs hold a file open at once.
TEST_F(ParallelDownloadsTest, ReceivedJobsMakeRoomWhileTheDiskIsBusyUpToFourWindows) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // This entry holds the disk thread until the promise is set, so received bytes cannot reach
    // their files.
    engine::net::DiskWriter::Instance().Then([released] { released.wait(); });
    ParallelDownloads downloads(2);
    for (int i = 0; i < kFiles; ++i) downloads.Add(JobFor(i));
    // Four windows of two jobs make 8 open files, so jobs 8 to 11 have to wait.
    ASSERT_TRUE(WaitFor([&] { return server->Requests().size() == 8u; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server->Requests().size(), 8u);
    EXPECT_TRUE(WaitEnded(downloads, 0).empty());  // nothing ends before its file is complete
    release.set_value();
    auto ended = WaitEnded(downloads, kFiles);
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(ended.at(i).succeeded()) << ended.at(i).errorText;
        EXPECT_EQ(ReadFile(out / Name(i)), net_test::Pattern(5000 + i)) << Name(i);
    }
}

TEST_F(ParallelDownloadsTest, FailuresEndTheirJobOnly) {
    // A status error and a connection lost after 10 bytes, next to jobs 0 and 3, which must arrive
    // as usual.
    server->SetFault(Name(1), HttpsFault::Status(404));
    server->SetFault(Name(2), HttpsFault::DropAfter(10));
    ParallelDownloads downloads(2);
    for (int i = 0; i < 4; ++i) downloads.Add(JobFor(i));
    auto ended = WaitEnded(downloads, 4);
    EXPECT_TRUE(ended.at(0).succeeded());
    EXPECT_EQ(ended.at(1).error, HttpError::Status);
    EXPECT_EQ(ended.at(1).status, 404);
    EXPECT_EQ(ended.at(2).error, HttpError::Network);
    EXPECT_TRUE(ended.at(3).succeeded());
}

TEST_F(ParallelDownloadsTest, ResumesFromTheGivenByte) {
    const std::string whole = net_test::Pattern(5000);
    // The first 1234 bytes are already there, so the job asks for the remaining 3766 and adds them
    // to the file.
    out.Write(Name(0), whole.substr(0, 1234));
    ParallelDownloads downloads(1);
    auto job = JobFor(0);
    job.rangeFrom = 1234;
    downloads.Add(job);
    auto ended = WaitEnded(downloads, 1);
    ASSERT_TRUE(ended.at(0).succeeded()) << ended.at(0).errorText;
    EXPECT_EQ(server->Requests().at(0).range, "bytes=1234-");
    EXPECT_EQ(ReadFile(out / Name(0)), whole);
    EXPECT_EQ(ended.at(0).fileCrc32, std::nullopt);  // continued: the owner checks the file
}

TEST_F(ParallelDownloadsTest, CancelAllAndDestructionStopEverythingSilently) {
    for (int i = 0; i < kFiles; ++i) server->SetFault(Name(i), HttpsFault::StallAfter(100));
    {
        ParallelDownloads downloads(4);
        for (int i = 0; i < 8; ++i) downloads.Add(JobFor(i));
        ASSERT_TRUE(WaitFor([&] { return server->Requests().size() == 4u; }));
        downloads.CancelAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Unlike Cancel, CancelAll leaves no Cancelled ends to take. Nothing was taken earlier, so
        // this also shows that no older event is left.
        EXPECT_TRUE(downloads.TakeEvents().empty());
        EXPECT_EQ(server->Requests().size(), 4u);  // the queued ones never started

        // Still usable; dropping it with transfers running cancels them.
        server->ClearFaults();
        server->SetFault(Name(9), HttpsFault::StallAfter(100));
        downloads.Add(JobFor(9));
        ASSERT_TRUE(WaitFor([&] { return server->RequestCount(Name(9)) == 1; }));
    }
    // Released after the destructor has returned, which shows that it does not need the stalled
    // answer to finish.
    server->ReleaseStalls();
}

}  // namespace
