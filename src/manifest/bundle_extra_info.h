#pragma once
// Extra bundle information for the build: which bundles get which cache policy,
// compression and download category when the manifest is produced. The running
// game carries it but does not use it. Text format: docs/bundle-extra-info.md.
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A list of bundle names that may be null; shared, as the lists are shared when
// the compression defaults are derived from the cache lists.
using BundleNameArray = std::shared_ptr<std::vector<std::string>>;

class BundleExtraCacheInfo {
public:
    BundleNameArray NotCache;      // cache policy None
    BundleNameArray CacheInScene;  // cache policy InScene
    BundleNameArray CacheAllTime;  // cache policy AllTime
    BundleNameArray NotCompress;   // stored uncompressed
    BundleNameArray CompressLZMA;  // compressed with LZMA
    BundleNameArray CompressLZ4;   // compressed with LZ4

    // Kept all the time: uncompressed; never cached: LZMA; cached for a scene: LZ4.
    void ResetCompressToDefault();

    // Nothing (and one error line) when the text is not in the format.
    static std::optional<BundleExtraCacheInfo> Parse(const std::string& text);
    std::string ToText() const;
};

class BundleExtraPackageInfo {
public:
    BundleNameArray PackagesCategory1;  // download category Package1
    BundleNameArray PackagesCategory2;
    BundleNameArray PackagesCategory3;

    static std::optional<BundleExtraPackageInfo> Parse(const std::string& text);
    std::string ToText() const;
};

class BundleExtraInfoUtils final {
public:
    // The text of the file at path, else of the built-in resource
    // Defines::BundleExtraInfoName(); empty when there is neither.
    static std::string GetBundleExtraText(const std::string& path);
    static std::string GetBundleExtraCacheInfoText();
    static std::string GetBundleExtraPackageInfoText();

    // An element-by-element copy in order; nothing for a null array.
    template <class T>
    static std::optional<std::vector<T>> ArrayToList(const std::shared_ptr<std::vector<T>>& array) {
        if (!array) return std::nullopt;
        return std::vector<T>(array->begin(), array->end());
    }
};
