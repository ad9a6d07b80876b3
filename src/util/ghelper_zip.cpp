// GHelper ZIP extraction and single-entry compression.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "util/entry_name.h"
#include "util/ghelper.h"
#include "util/log.h"
#include "util/zip_archive.h"

namespace fs = std::filesystem;

namespace {

// Everything one extraction created: staged files wait beside their targets
// and replace them only when every entry came out whole, so a failure leaves
// the folder as it was.
class Extraction {
public:
    Extraction(const ZipArchive& archive, const std::string& outPath)
        : archive_(archive), root_(outPath),
          budget_(std::min(GHelper::kUnZipMaxBytes, GHelper::kUnZipRatio * std::max<std::uint64_t>(archive.Bytes(), 1))) {}

    bool Run() {
        if (!MakeFolder(root_)) return false;
        for (const auto& entry : archive_.Entries()) {
            // A folder's name ends with "/"; the rest of it is checked as any name.
            const std::string_view name =
                entry.IsFolder() ? std::string_view(entry.name).substr(0, entry.name.size() - 1) : entry.name;
            if (!IsSafeEntryName(name)) {
                util::LogError("[GHelper] UnZipFile skips {0}: not a plain name inside {1}", entry.name,
                               root_.string());
                continue;
            }
            if (!ExtractEntry(entry)) return Undo();
        }
        // A later entry may have made a folder where an earlier one is a file:
        // found before anything is replaced, the folder stays as it was.
        for (const auto& [staged, target] : staged_) {
            std::error_code ec;
            if (fs::is_directory(fs::symlink_status(target, ec))) {
                util::LogError("[GHelper] UnZipFile cannot write {0}: a folder is in the way", target.string());
                return Undo();
            }
        }
        for (const auto& [staged, target] : staged_) {
            std::error_code ec;
            const bool existed = fs::exists(fs::symlink_status(target, ec));
            fs::rename(staged, target, ec);
            if (ec) {
                util::LogError("[GHelper] UnZipFile cannot write {0}: {1}", target.string(), ec.message());
                return Undo();
            }
            if (!existed) placed_.push_back(target);
        }
        return true;
    }

private:
    bool ExtractEntry(const ZipArchive::Entry& entry) {
        const auto slash = entry.name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : entry.name.substr(0, slash);
        const std::string fileName = slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
        fs::path at = root_;
        for (const auto& part : fs::path(folder)) {
            at /= part;
            if (!MakeFolder(at)) return false;
        }
        if (fileName.empty()) return true;
        const fs::path target = root_ / entry.name;
        if (IsLink(target)) return false;
        const fs::path staged = target.string() + ".unzipping";
        if (IsLink(staged)) return false;
        // One name twice: the later entry wins, as with any unzip. A name that is
        // another entry's staged file would overwrite it unseen: refused.
        const auto [claim, fresh] = claimed_.try_emplace(target.lexically_normal(), Claim::Target);
        const bool collides = claim->second != Claim::Target ||
                              (fresh && !claimed_.try_emplace(staged.lexically_normal(), Claim::Staged).second);
        if (collides) {
            util::LogError("[GHelper] UnZipFile refuses {0}: its name collides with another entry", entry.name);
            return false;
        }
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        if (!out) {
            util::LogError("[GHelper] UnZipFile cannot write {0}", target.string());
            return false;
        }
        if (fresh) staged_.emplace_back(staged, target);
        std::uint64_t written = 0;
        std::string failure;
        const bool copied = archive_.Copy(entry, [&](std::span<const std::uint8_t> chunk) {
            // The declared size is only a claim: hold it, and the bound, on what really comes out.
            if (written + chunk.size() > entry.size) failure = "it inflates to more than its declared size";
            else if (written + chunk.size() > budget_) failure = "the archive unpacks to more than its bound";
            if (!failure.empty()) return false;
            out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
            written += chunk.size();
            return static_cast<bool>(out);
        });
        out.close();
        budget_ -= std::min(budget_, written);
        if (copied && out && written != entry.size) failure = "it is shorter than its declared size";
        if (!failure.empty()) {
            util::LogError("[GHelper] UnZipFile refuses {0}: {1}", entry.name, failure);
            return false;
        }
        if (!copied) return false;  // the archive logged why
        if (!out) {
            util::LogError("[GHelper] UnZipFile cannot write {0}", target.string());
            return false;
        }
        return true;
    }

    // A link already in the folder would send the bytes elsewhere.
    static bool IsLink(const fs::path& path) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return false;
        util::LogError("[GHelper] UnZipFile will not write through the symbolic link {0}", path.string());
        return true;
    }

    bool MakeFolder(const fs::path& folder) {
        std::error_code ec;
        if (folder != root_ && IsLink(folder)) return false;
        if (fs::is_directory(fs::symlink_status(folder, ec))) return true;
        if (!fs::exists(fs::symlink_status(folder, ec))) {
            std::vector<fs::path> missing;
            for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
                missing.push_back(p);
                if (p == p.parent_path()) break;
            }
            if (!GHelper::CreateDirectory(folder.string())) return false;
            created_.insert(created_.end(), missing.begin(), missing.end());
            return true;
        }
        return GHelper::CreateDirectory(folder.string());  // logs that it is not a folder
    }

    bool Undo() {
        std::error_code ec;
        for (const auto& [staged, target] : staged_) fs::remove(staged, ec);
        for (const auto& target : placed_) fs::remove(target, ec);
        // Innermost first: each holds nothing of ours any more.
        std::sort(created_.begin(), created_.end(), [](const fs::path& a, const fs::path& b) {
            return a.string().size() > b.string().size();
        });
        for (const auto& folder : created_) fs::remove(folder, ec);
        return false;
    }

    const ZipArchive& archive_;
    const fs::path root_;
    std::uint64_t budget_;
    enum class Claim { Target, Staged };
    std::map<fs::path, Claim> claimed_;  // every path this extraction writes
    std::vector<std::pair<fs::path, fs::path>> staged_;
    std::vector<fs::path> placed_;  // targets that did not exist before
    std::vector<fs::path> created_;
};

}  // namespace

bool GHelper::UnZipFile(std::span<const std::uint8_t> bytes, const std::string& outPath) {
    const auto archive = ZipArchive::OpenMemory(bytes);
    return archive && Extraction(*archive, outPath).Run();
}

bool GHelper::UnZipFile(std::istream& stream, const std::string& outPath) {
    const auto archive = ZipArchive::OpenStream(stream);
    return archive && Extraction(*archive, outPath).Run();
}

std::int32_t GHelper::CompressBytes(const std::string& entryName, std::span<const std::uint8_t> bytes,
                                    std::vector<std::uint8_t>& outBytes) {
    outBytes.clear();
    auto archive = ZipSingleEntry(entryName, bytes);
    if (!archive) return 0;
    if (archive->size() > static_cast<std::size_t>(INT32_MAX)) {
        util::LogError("[GHelper] CompressBytes {0}: the archive exceeds 2 GiB", entryName);
        return 0;
    }
    outBytes = std::move(*archive);
    return static_cast<std::int32_t>(outBytes.size());
}
