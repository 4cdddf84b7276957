// The cutting lists' sort leaves every item where the plain exchanges leave it, ties included, whatever the
// keys: random with many ties, rising, falling, all equal, and of every length around the short-list limit.

#include "orders/cutting/ExchangeSort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// Items remember where they started, so that the order of equal keys is compared too.
template <class Key> void ExpectSameAsPlain(const std::vector<Key>& keys, const char* what) {
    std::vector<std::pair<Key, std::size_t>> plain, fast;
    for (std::size_t i = 0; i < keys.size(); ++i)
        plain.emplace_back(keys[i], i);
    fast = plain;
    orders::PlainExchangeSortDescending(plain, keys);
    orders::ExchangeSortDescending(fast, keys);
    ASSERT_EQ(fast, plain) << what << ", " << keys.size() << " keys";
}

TEST(ExchangeSort, EveryItemEndsWhereThePlainExchangesLeaveIt) {
    std::mt19937 rng(63);
    for (const std::size_t n : {0u, 1u, 2u, 63u, 64u, 65u, 200u, 1000u, 2500u}) {
        for (const int spread : {2, 10, 1000}) {
            std::uniform_int_distribution<std::int32_t> key(0, spread);
            std::vector<std::int32_t> keys(n);
            for (auto& k : keys)
                k = key(rng);
            ExpectSameAsPlain(keys, "random");
        }
        std::vector<std::int64_t> rising(n), falling(n), equal(n, 7), sawtooth(n);
        for (std::size_t i = 0; i < n; ++i) {
            rising[i] = static_cast<std::int64_t>(i / 3);
            falling[i] = -rising[i];
            sawtooth[i] = static_cast<std::int64_t>(i % 17);
        }
        ExpectSameAsPlain(rising, "rising");
        ExpectSameAsPlain(falling, "falling");
        ExpectSameAsPlain(equal, "equal");
        ExpectSameAsPlain(sawtooth, "sawtooth");
    }
}

} // namespace
