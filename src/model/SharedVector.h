#pragma once

// A vector whose copies share one buffer until one of them is written: copying is a reference
// count increment, and the first non-const access of a copy that shares its buffer gives it a
// buffer of its own. Reads through a const SharedVector never copy, allocate or lock, so any
// thread may read a list that no thread writes.
//
// A non-const access that hands out a reference, pointer or iterator marks the handle as
// written through; a copy of such a handle copies the buffer, because the references handed
// out may still be used to write it. Inside a ShallowCopyScope copies share in any case: the
// owner of the copied values knows that no such reference is used any more; forgetWrites()
// tells the handle the same for good.
//
// Inside a BorrowedCopyScope a copy neither shares nor copies: it reads the buffer of the list
// it was copied from without counting as one of its owners, so making, overwriting and
// destroying it touches no reference count and never frees. The buffer must outlive the copy
// (the copy's owner knows who holds it); the copy's first write gives it a buffer of its own,
// and a copy of it made outside the scope shares the buffer as usual.
//
// Iterators are those of std::vector, and a const SharedVector converts to a const std::vector
// reference; writable() gives the vector itself for code that needs a std::vector&.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace tq
{

namespace shared_vector_detail
{
// Set while copies on this thread may share buffers whatever the handles were used for.
inline thread_local int shallowCopyDepth = 0;
// Set while copies on this thread borrow the buffers they copy.
inline thread_local int borrowDepth = 0;
}  // namespace shared_vector_detail

class ShallowCopyScope
{
public:
    ShallowCopyScope() noexcept { ++shared_vector_detail::shallowCopyDepth; }
    ~ShallowCopyScope() { --shared_vector_detail::shallowCopyDepth; }
    ShallowCopyScope(const ShallowCopyScope&) = delete;
    ShallowCopyScope& operator=(const ShallowCopyScope&) = delete;
};

class BorrowedCopyScope
{
public:
    BorrowedCopyScope() noexcept { ++shared_vector_detail::borrowDepth; }
    ~BorrowedCopyScope() { --shared_vector_detail::borrowDepth; }
    BorrowedCopyScope(const BorrowedCopyScope&) = delete;
    BorrowedCopyScope& operator=(const BorrowedCopyScope&) = delete;
};

template <typename T>
class SharedVector
{
public:
    using vector_type = std::vector<T>;
    using value_type = T;
    using size_type = typename vector_type::size_type;
    using difference_type = typename vector_type::difference_type;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = typename vector_type::iterator;
    using const_iterator = typename vector_type::const_iterator;
    using reverse_iterator = typename vector_type::reverse_iterator;
    using const_reverse_iterator = typename vector_type::const_reverse_iterator;

    SharedVector() noexcept = default;
    SharedVector(const SharedVector& other) : bits(other.copiedBits()) {}
    SharedVector(SharedVector&& other) noexcept : bits(other.bits) { other.bits = 0; }
    SharedVector(const vector_type& items) : bits(adopt(vector_type(items))) {}  // NOLINT: implicit
    SharedVector(vector_type&& items) : bits(adopt(std::move(items))) {}        // NOLINT: implicit
    SharedVector(std::initializer_list<T> items) : bits(adopt(vector_type(items))) {}
    explicit SharedVector(size_type n) : bits(adopt(vector_type(n))) {}
    SharedVector(size_type n, const T& value) : bits(adopt(vector_type(n, value))) {}
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    SharedVector(It first, It last) : bits(adopt(vector_type(first, last)))
    {
    }
    ~SharedVector() { release(bits); }

    SharedVector& operator=(const SharedVector& other)
    {
        if (other.empty())
            clear();
        else if (this != &other)
            reset(other.copiedBits());
        return *this;
    }
    SharedVector& operator=(SharedVector&& other) noexcept
    {
        if (this != &other)
        {
            reset(other.bits);
            other.bits = 0;
        }
        return *this;
    }
    SharedVector& operator=(const vector_type& items)
    {
        reset(adopt(vector_type(items)));
        return *this;
    }
    SharedVector& operator=(vector_type&& items)
    {
        reset(adopt(std::move(items)));
        return *this;
    }
    SharedVector& operator=(std::initializer_list<T> items)
    {
        reset(adopt(vector_type(items)));
        return *this;
    }

    // Reads.
    const vector_type& vector() const noexcept { return rep() != nullptr ? rep()->items : emptyItems; }
    operator const vector_type&() const noexcept { return vector(); }  // NOLINT: implicit
    size_type size() const noexcept { return rep() != nullptr ? rep()->items.size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    size_type capacity() const noexcept { return vector().capacity(); }
    const_reference operator[](size_type i) const noexcept { return rep()->items[i]; }
    const_reference at(size_type i) const { return vector().at(i); }
    const_reference front() const noexcept { return rep()->items.front(); }
    const_reference back() const noexcept { return rep()->items.back(); }
    const T* data() const noexcept { return vector().data(); }
    const_iterator begin() const noexcept { return vector().begin(); }
    const_iterator end() const noexcept { return vector().end(); }
    const_iterator cbegin() const noexcept { return vector().begin(); }
    const_iterator cend() const noexcept { return vector().end(); }
    const_reverse_iterator rbegin() const noexcept { return vector().rbegin(); }
    const_reverse_iterator rend() const noexcept { return vector().rend(); }

    // Whether both hold the same buffer (an empty list holds none).
    bool sharesBufferWith(const SharedVector& other) const noexcept
    {
        return rep() != nullptr && rep() == other.rep();
    }
    // Whether the handle reads a buffer it does not own (a copy made in a BorrowedCopyScope).
    bool isBorrowed() const noexcept { return (bits & kBorrowed) != 0; }
    // Whether later copies copy the buffer (see above).
    bool isWrittenThrough() const noexcept { return (bits & kWrittenThrough) != 0; }

    // For the owner that knows no reference, pointer or iterator handed out by a non-const
    // access is used any more: later copies share the buffer again.
    void forgetWrites() noexcept { bits &= ~kWrittenThrough; }

    // Writes. The vector itself, for writing; the handle counts as written through.
    vector_type& writable()
    {
        vector_type& v = own();
        bits |= kWrittenThrough;
        return v;
    }
    // Without a buffer, positions are those of the shared empty vector that vector() reads.
    iterator begin() { return rep() == nullptr ? emptyItems.begin() : writable().begin(); }
    iterator end() { return rep() == nullptr ? emptyItems.end() : writable().end(); }
    reverse_iterator rbegin() { return rep() == nullptr ? emptyItems.rbegin() : writable().rbegin(); }
    reverse_iterator rend() { return rep() == nullptr ? emptyItems.rend() : writable().rend(); }
    reference operator[](size_type i) { return writable()[i]; }
    reference at(size_type i) { return writable().at(i); }
    reference front() { return writable().front(); }
    reference back() { return writable().back(); }
    T* data() { return rep() == nullptr ? nullptr : writable().data(); }

    void push_back(const T& value) { own().push_back(value); }
    void push_back(T&& value) { own().push_back(std::move(value)); }
    template <typename... Args>
    reference emplace_back(Args&&... args)
    {
        return writable().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { own().pop_back(); }
    // Keeps the buffer's capacity when no other list shares it.
    void clear() noexcept
    {
        Rep* r = rep();
        if (r != nullptr && !isBorrowed() && r->refs.load(std::memory_order_acquire) == 1)
            r->items.clear();
        else
            reset(0);
    }
    void reserve(size_type n) { own().reserve(n); }
    void shrink_to_fit()
    {
        if (empty())
            reset(0);
        else
            own().shrink_to_fit();
    }
    void resize(size_type n)
    {
        if (n == 0)
            clear();
        else
            own().resize(n);
    }
    void resize(size_type n, const T& value)
    {
        if (n == 0)
            clear();
        else
            own().resize(n, value);
    }
    template <typename... Args>
    void assign(Args&&... args)
    {
        vector_type v;
        v.assign(std::forward<Args>(args)...);
        reset(adopt(std::move(v)));
    }
    void swap(SharedVector& other) noexcept { std::swap(bits, other.bits); }

    // Positions are iterators of this list (from a non-const access, or a const one made after
    // the last write).
    iterator insert(const_iterator pos, const T& value)
    {
        const auto at = offset(pos);
        auto& v = writable();
        return v.insert(v.begin() + at, value);
    }
    iterator insert(const_iterator pos, T&& value)
    {
        const auto at = offset(pos);
        auto& v = writable();
        return v.insert(v.begin() + at, std::move(value));
    }
    iterator insert(const_iterator pos, size_type n, const T& value)
    {
        const auto at = offset(pos);
        auto& v = writable();
        return v.insert(v.begin() + at, n, value);
    }
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator pos, It first, It last)
    {
        const auto at = offset(pos);
        vector_type added(first, last);  // the range may lie in this list
        auto& v = writable();
        return v.insert(v.begin() + at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    }
    iterator insert(const_iterator pos, std::initializer_list<T> items)
    {
        const auto at = offset(pos);
        auto& v = writable();
        return v.insert(v.begin() + at, items);
    }
    template <typename... Args>
    iterator emplace(const_iterator pos, Args&&... args)
    {
        const auto at = offset(pos);
        auto& v = writable();
        return v.emplace(v.begin() + at, std::forward<Args>(args)...);
    }
    iterator erase(const_iterator pos)
    {
        const auto at = offset(pos);
        auto& v = writable();
        return v.erase(v.begin() + at);
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        const auto from = offset(first);
        const auto to = offset(last);
        if (from == to)
            return begin() + from;
        auto& v = writable();
        return v.erase(v.begin() + from, v.begin() + to);
    }

    friend bool operator==(const SharedVector& a, const SharedVector& b)
    {
        return a.rep() == b.rep() || a.vector() == b.vector();
    }
    friend bool operator!=(const SharedVector& a, const SharedVector& b) { return !(a == b); }
    friend bool operator==(const SharedVector& a, const vector_type& b) { return a.vector() == b; }
    friend bool operator==(const vector_type& a, const SharedVector& b) { return a == b.vector(); }
    friend bool operator!=(const SharedVector& a, const vector_type& b) { return !(a == b); }
    friend bool operator!=(const vector_type& a, const SharedVector& b) { return !(a == b); }

private:
    struct Rep
    {
        explicit Rep(vector_type&& v) : items(std::move(v)) {}
        std::atomic<int> refs { 1 };
        vector_type items;
    };
    static_assert(alignof(Rep) >= 4, "the low two bits of a buffer's address carry flags");
    static constexpr std::uintptr_t kWrittenThrough = 1;
    static constexpr std::uintptr_t kBorrowed = 2;
    static constexpr std::uintptr_t kFlags = kWrittenThrough | kBorrowed;

    Rep* rep() const noexcept { return reinterpret_cast<Rep*>(bits & ~kFlags); }

    static std::uintptr_t adopt(vector_type&& items)
    {
        if (items.empty() && items.capacity() == 0)
            return 0;
        return reinterpret_cast<std::uintptr_t>(new Rep(std::move(items)));
    }
    static void release(std::uintptr_t b) noexcept
    {
        if ((b & kBorrowed) != 0)
            return;
        auto* r = reinterpret_cast<Rep*>(b & ~kFlags);
        if (r != nullptr && r->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete r;
    }
    void reset(std::uintptr_t b) noexcept
    {
        const auto old = bits;
        bits = b;
        release(old);
    }
    std::uintptr_t copiedBits() const
    {
        Rep* r = rep();
        if (r == nullptr)
            return 0;
        if (shared_vector_detail::borrowDepth > 0)
            return reinterpret_cast<std::uintptr_t>(r) | kBorrowed;
        if ((bits & kWrittenThrough) != 0 && shared_vector_detail::shallowCopyDepth == 0)
            return adopt(vector_type(r->items));
        r->refs.fetch_add(1, std::memory_order_relaxed);
        return reinterpret_cast<std::uintptr_t>(r);
    }
    // The buffer, made this handle's own (a new one when empty, shared or borrowed).
    vector_type& own()
    {
        Rep* r = rep();
        if (r == nullptr)
        {
            r = new Rep(vector_type {});
            bits = reinterpret_cast<std::uintptr_t>(r);
        }
        else if (isBorrowed() || r->refs.load(std::memory_order_acquire) != 1)
        {
            auto* copy = new Rep(vector_type(r->items));
            reset(reinterpret_cast<std::uintptr_t>(copy));  // no reference into the new buffer yet
            r = copy;
        }
        return r->items;
    }
    difference_type offset(const_iterator pos) const noexcept { return pos - vector().begin(); }

    // Read by every empty list; never written.
    static inline vector_type emptyItems {};

    std::uintptr_t bits = 0;
};

}  // namespace tq
