// SPDX-License-Identifier: MIT
// What an extraction left in a directory, as text that two extractions can be compared by.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

namespace bench {

inline std::string Crc32Text(const std::string& bytes) {
    const auto crc =
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(crc));
    return text;
}

// Each file ("path=crc/size"), link ("path@crc of its target") and folder ("path/") below dir,
// in path order.
inline std::vector<std::string> LandedItems(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> items;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(dir).string();
        if (it->is_symlink()) {
            items.push_back(rel + "@" + Crc32Text(fs::read_symlink(it->path()).string()));
        } else if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            items.push_back(rel + "=" + Crc32Text(bytes) + "/" + std::to_string(bytes.size()));
        } else if (it->is_directory()) {
            items.push_back(rel + "/");
        }
    }
    std::sort(items.begin(), items.end());
    return items;
}

} // namespace bench
