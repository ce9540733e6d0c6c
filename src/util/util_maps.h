#pragma once

#include <algorithm>
#include <vector>

namespace UTIL {

/// The value that `map` holds for `key`, or `fallback`.
template <class MAP>
typename MAP::mapped_type find_or(const MAP& map, const typename MAP::key_type& key,
                                  typename MAP::mapped_type fallback) {
    const auto found = map.find(key);
    return found != map.end() ? found->second : fallback;
}

/// The keys in ascending order. Hash maps iterate differently in every process, so whatever is printed or stored from
/// one goes through this.
template <class MAP>
std::vector<typename MAP::key_type> sorted_keys(const MAP& map) {
    std::vector<typename MAP::key_type> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace UTIL
