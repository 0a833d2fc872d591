// Prepared pictures kept by file (see prepared_picture_cache.h).
#include "prepared_picture_cache.h"

bool PreparedPictureCache::find(const std::string& path, const FileStamp& stamp, int box, PreparedPicture* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(path);
    if (found == entries_.end() || !(found->second.stamp == stamp) || found->second.box != box) return false;
    found->second.age = ++clock_;
    *out = found->second.picture;
    ++hits_;
    return true;
}

void PreparedPictureCache::store(const std::string& path, const FileStamp& stamp, int box,
                                 const PreparedPicture& picture) {
    if (picture.bytes.size() > kMaxBytes) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto old = entries_.find(path);
    if (old != entries_.end()) {
        bytes_ -= old->second.picture.bytes.size();
        entries_.erase(old);
    }
    while (bytes_ + picture.bytes.size() > kMaxBytes && !entries_.empty()) {
        auto oldest = entries_.begin();
        for (auto e = entries_.begin(); e != entries_.end(); ++e) {
            if (e->second.age < oldest->second.age) oldest = e;
        }
        bytes_ -= oldest->second.picture.bytes.size();
        entries_.erase(oldest);
    }
    entries_[path] = Entry{stamp, box, ++clock_, picture};
    bytes_ += picture.bytes.size();
}

size_t PreparedPictureCache::hits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_;
}
