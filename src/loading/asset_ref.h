#pragma once
// A data asset's reference to another asset: written in its file either as a
// path (loaded through XLoader on first use, so the bundle opens only when the
// asset is needed) or inline (the object itself). Main thread only.
#include <memory>
#include <string>

#include "loading/xloader.h"
#include "util/log.h"

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<T> asset) : asset_(std::move(asset)), tried_(true) {}  // NOLINT
    static AssetRef Path(std::string path) {
        AssetRef r;
        r.path_ = std::move(path);
        return r;
    }

    // The asset, or null (none given, or a path that did not load: one error line, once).
    T* get() const {
        if (!tried_) {
            tried_ = true;
            if (!path_.empty()) {
                asset_ = XLoader::Load<T>(path_);
                if (!asset_)
                    util::LogError("[AssetRef] {0} did not load as {1}", path_, engine::AssetTypeName<T>::value);
            }
        }
        return asset_ && !asset_->IsDestroyed() ? asset_.get() : nullptr;
    }
    std::shared_ptr<T> shared() const { return get() ? asset_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    mutable std::shared_ptr<T> asset_;
    mutable bool tried_ = false;
};
