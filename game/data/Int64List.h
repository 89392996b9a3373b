#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// The growable list of 64-bit ids kept in the save record (the skins the player owns).
//
// It keeps the same state as the list the save format stores: a backing array whose length is
// the capacity, the number of elements in use and a modification counter. Keeping that state is
// what lets a record be written back byte for byte as it was read, and lets a list that was built
// by adding ids one by one be stored with the capacity and counter the format expects. Entries of
// the backing array past the count are always 0.
class Int64List {
  public:
    // An empty list with no backing storage (capacity 0).
    Int64List() = default;
    // An empty list whose backing array already holds `capacity` entries.
    explicit Int64List(std::int32_t capacity)
        : _items(static_cast<std::size_t>(std::max(capacity, 0))) {}
    // A list filled by adding the ids one by one, so capacity and counter are those adding gives.
    Int64List(std::initializer_list<std::int64_t> ids) {
        for (std::int64_t id : ids)
            Add(id);
    }

    // Rebuilds a list from its stored state: the backing array (its length is the capacity), the
    // count and the counter. A count outside 0..capacity is clamped; entries past it become 0.
    static Int64List FromStoredState(std::vector<std::int64_t> items, std::int32_t size,
                                     std::int32_t version) {
        Int64List list;
        list._items = std::move(items);
        list._size =
            std::clamp<std::int32_t>(size, 0, static_cast<std::int32_t>(list._items.size()));
        std::fill(list._items.begin() + list._size, list._items.end(), 0);
        list._version = version;
        return list;
    }

    std::int32_t Count() const { return _size; }
    std::int32_t Capacity() const { return static_cast<std::int32_t>(_items.size()); }
    // The modification counter: raised by every change of the contents.
    std::int32_t Version() const { return _version; }
    // The backing array, Capacity() entries, of which the first Count() are in use.
    const std::vector<std::int64_t>& StoredItems() const { return _items; }

    // Appends an id; the backing array grows to 4 entries first and doubles after that.
    void Add(std::int64_t id) {
        if (_size == Capacity()) Grow(_size + 1);
        _items[static_cast<std::size_t>(_size)] = id;
        ++_size;
        ++_version;
    }

    bool Contains(std::int64_t id) const { return IndexOf(id) >= 0; }

    // Index of the first entry equal to `id`, or -1.
    std::int32_t IndexOf(std::int64_t id) const {
        auto it = std::find(begin(), end(), id);
        return it == end() ? -1 : static_cast<std::int32_t>(it - begin());
    }

    // Removes the first entry equal to `id`; returns whether one was found.
    bool Remove(std::int64_t id) {
        std::int32_t index = IndexOf(id);
        if (index < 0) return false;
        RemoveAt(index);
        return true;
    }

    // Removes the entry at `index` (0 <= index < Count(), the caller's to respect).
    void RemoveAt(std::int32_t index) {
        std::copy(begin() + index + 1, end(), _items.begin() + index);
        --_size;
        _items[static_cast<std::size_t>(_size)] = 0;
        ++_version;
    }

    void Clear() {
        std::fill(_items.begin(), _items.begin() + _size, 0);
        _size = 0;
        ++_version;
    }

    std::int64_t operator[](std::int32_t index) const {
        return _items[static_cast<std::size_t>(index)];
    }
    std::int64_t& operator[](std::int32_t index) { return _items[static_cast<std::size_t>(index)]; }

    const std::int64_t* begin() const { return _items.data(); }
    const std::int64_t* end() const { return _items.data() + _size; }
    std::size_t size() const { return static_cast<std::size_t>(_size); }
    bool empty() const { return _size == 0; }

    // The ids in use, in order.
    std::vector<std::int64_t> ToVector() const { return {begin(), end()}; }

    // Equal when the whole stored state is equal: ids, capacity and counter.
    friend bool operator==(const Int64List&, const Int64List&) = default;

  private:
    void Grow(std::int32_t min) {
        std::int32_t capacity = _items.empty() ? 4 : Capacity() * 2;
        if (capacity < min) capacity = min;
        _items.resize(static_cast<std::size_t>(capacity), 0);
    }

    std::vector<std::int64_t> _items;
    std::int32_t _size = 0;
    std::int32_t _version = 0;
};
