#pragma once
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace orders {

// The cutting lists' exchange sort: for every position i and every later j, the items are swapped
// when key i is smaller than key j. Larger keys come first; items with equal keys end in the order
// these exchanges leave them, which differs from a stable sort and is kept so that the lists come
// out the same as they always have. `keys` holds one key per item.
//
// One pass of it only moves the items at i and at the later keys that are each larger than all before
// them (the item at i to the first of those, each of those to the next, the last to i): the passes are
// made so, each such key found by a tree of the largest keys, so that an order of thousands of pieces
// is sorted in time near its length rather than its square. Input where those chains grow long (keys
// rising all along) is left to the plain exchanges, which then cost no more.
template <class Item, class Key>
void PlainExchangeSortDescending(std::vector<Item>& items, std::vector<Key> keys) {
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
        Key current = keys[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            if (!(current < keys[j])) continue;
            keys[i] = keys[j];
            keys[j] = current;
            std::swap(items[i], items[j]);
            current = keys[i];
        }
    }
}

namespace detail {

// The largest key of every run of positions, for the first later position whose key is larger than a
// given one.
template <class Key> class LargestKeys {
public:
    explicit LargestKeys(const std::vector<Key>& keys) {
        while (size_ < keys.size())
            size_ *= 2;
        tree_.assign(2 * size_, std::numeric_limits<Key>::lowest());
        for (std::size_t i = 0; i < keys.size(); ++i)
            tree_[size_ + i] = keys[i];
        for (std::size_t i = size_ - 1; i > 0; --i)
            tree_[i] = Larger(tree_[2 * i], tree_[2 * i + 1]);
    }
    void Set(std::size_t i, Key key) {
        std::size_t n = size_ + i;
        tree_[n] = key;
        for (n /= 2; n > 0; n /= 2)
            tree_[n] = Larger(tree_[2 * n], tree_[2 * n + 1]);
    }
    // The first position from `from` on whose key is larger than `key`; `none` when there is none.
    std::size_t FirstLarger(std::size_t from, const Key& key, std::size_t none) const {
        if (from >= size_) return none;
        std::size_t n = size_ + from;
        if (key < tree_[n]) return from;
        // Up while the runs to the right hold nothing larger, then down into the first that does.
        for (;;) {
            while (n % 2 == 1) {
                n /= 2;
                if (n <= 1) return none;
            }
            ++n;
            if (key < tree_[n]) break;
        }
        while (n < size_)
            n = key < tree_[2 * n] ? 2 * n : 2 * n + 1;
        return n - size_;
    }

private:
    static const Key& Larger(const Key& a, const Key& b) { return a < b ? b : a; }
    std::size_t size_ = 1;
    std::vector<Key> tree_;
};

} // namespace detail

template <class Item, class Key>
void ExchangeSortDescending(std::vector<Item>& items, std::vector<Key> keys) {
    const std::size_t n = items.size();
    if (n < 64) return PlainExchangeSortDescending(items, std::move(keys));
    const std::vector<Item> input = items;
    const std::vector<Key> inputKeys = keys;
    detail::LargestKeys<Key> largest(keys);
    // Beyond this many moves the plain exchanges are as cheap.
    std::size_t budget = 32 * n;
    for (std::size_t b = n; b > 1; b /= 2)
        budget += 2 * n;
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        chain.assign(1, i);
        for (std::size_t j = largest.FirstLarger(i + 1, keys[i], n); j < n;
             j = largest.FirstLarger(j + 1, keys[j], n))
            chain.push_back(j);
        if (chain.size() == 1) continue;
        if (chain.size() > budget) {
            items = input;
            return PlainExchangeSortDescending(items, inputKeys);
        }
        budget -= chain.size();
        Item last = std::move(items[chain.back()]);
        Key lastKey = keys[chain.back()];
        for (std::size_t t = chain.size() - 1; t > 0; --t) {
            items[chain[t]] = std::move(items[chain[t - 1]]);
            keys[chain[t]] = keys[chain[t - 1]];
            largest.Set(chain[t], keys[chain[t]]);
        }
        items[i] = std::move(last);
        keys[i] = lastKey;
        largest.Set(i, lastKey);
    }
}

} // namespace orders
