// The framework's collections: CArray, CList and CMap templates and the
// named classes built on them (CStringArray, CPtrArray, CDWordArray,
// CUIntArray, CByteArray, CStringList, CPtrList, CMapStringToString,
// CMapStringToPtr, CMapPtrToPtr).
//
// They behave as the documented collections: arrays are indexed from 0 and
// grow with SetAtGrow/Add; lists and maps are walked with a POSITION, which
// is null past the last element; a map's iteration order is unspecified.
// Indexing out of range is a programming error: it is checked and ends the
// program rather than touching memory it does not own.
#pragma once

#include <cstdlib>
#include <iterator>
#include <list>
#include <map>
#include <vector>

#include "framework/CString.h"
#include "framework/Object.h"

// An opaque token, never read through: CList points it at a node, while CMap stores a number in
// the pointer itself.
struct __POSITION {};
typedef __POSITION* POSITION;

// A vector behind the framework's interface. TYPE is what is stored and ARG_TYPE what callers pass
// in. Growing may move the elements, so references from ElementAt and pointers from GetData must
// not be kept across calls that add elements.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }
    // A negative size counts as 0. Shrinking drops the tail; growing adds value-initialised
    // elements, so numbers start at 0 and pointers at null.
    void SetSize(int nNewSize, int nGrowBy = -1) { m_data.resize(nNewSize < 0 ? 0 : static_cast<size_t>(nNewSize)); }
    void RemoveAll() { m_data.clear(); }
    void FreeExtra() { m_data.shrink_to_fit(); }

    const TYPE& GetAt(int nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& ElementAt(int nIndex) { return m_data[Checked(nIndex)]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
    const TYPE& operator[](int nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](int nIndex) { return ElementAt(nIndex); }
    TYPE* GetData() { return m_data.data(); }
    const TYPE* GetData() const { return m_data.data(); }

    // Grows the array as needed so that nIndex exists.
    void SetAtGrow(int nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            std::abort();
        // With 2 elements, SetAtGrow(5, x) resizes to 6: indexes 2 to 4 get default values and x
        // lands at 5.
        if (static_cast<size_t>(nIndex) >= m_data.size())
            m_data.resize(static_cast<size_t>(nIndex) + 1);
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }
    // Returns the new element's index.
    int Add(ARG_TYPE newElement)
    {
        m_data.push_back(newElement);
        return GetUpperBound();
    }
    int Append(const CArray& src)
    {
        // The old size is the index the first appended element will have, so it is taken before
        // the insert.
        int first = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return first;
    }
    void Copy(const CArray& src) { m_data = src.m_data; }
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1)
    {
        if (nIndex < 0)
            std::abort();
        // Only an index past the end needs padding. With 2 elements, InsertAt(4, x, 2) first grows
        // to 4, then puts x at 4 and 5; a smaller index just shifts the later elements up.
        if (static_cast<size_t>(nIndex) > m_data.size())
            m_data.resize(static_cast<size_t>(nIndex));
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), newElement);
    }
    void RemoveAt(int nIndex, int nCount = 1)
    {
        // The signs are tested before the casts, which would turn a negative number into a huge
        // one. Adding as size_t also keeps the sum of two large ints from overflowing. The range
        // may end exactly at the size.
        if (nIndex < 0 || nCount < 0 || static_cast<size_t>(nIndex) + static_cast<size_t>(nCount) > m_data.size())
            std::abort();
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

private:
    size_t Checked(int nIndex) const
    {
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_data.size())
            std::abort();
        return static_cast<size_t>(nIndex);
    }
    std::vector<TYPE> m_data;
};

// Takes C strings but stores CString copies, so the caller's buffer may go away after the call.
class CStringArray : public CArray<CString, const char*> {};
// Holds bare pointers: removing an element or clearing the array does not free what it points to.
class CPtrArray : public CArray<void*, void*> {};
class CDWordArray : public CArray<unsigned long, unsigned long> {};
class CUIntArray : public CArray<unsigned int, unsigned int> {};
class CByteArray : public CArray<unsigned char, unsigned char> {};

// A linked list plus an index from each node's address to its iterator. The index lets a POSITION
// be checked and turned back into an iterator, so both containers must change together: single
// elements go in and out through Insert and Erase, and RemoveAll clears both.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
public:
    CList() = default;

    int GetCount() const { return static_cast<int>(m_list.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_list.empty(); }

    // The head and tail accessors, RemoveHead and RemoveTail need a non-empty list; callers test
    // IsEmpty first.
    TYPE& GetHead() { return m_list.front(); }
    const TYPE& GetHead() const { return m_list.front(); }
    TYPE& GetTail() { return m_list.back(); }
    const TYPE& GetTail() const { return m_list.back(); }
    TYPE RemoveHead()
    {
        // Copied out first, because Erase destroys the node that holds it.
        TYPE value = m_list.front();
        Erase(m_list.begin());
        return value;
    }
    TYPE RemoveTail()
    {
        TYPE value = m_list.back();
        Erase(std::prev(m_list.end()));
        return value;
    }
    POSITION AddHead(ARG_TYPE newElement) { return Insert(m_list.begin(), newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return Insert(m_list.end(), newElement); }
    void RemoveAll()
    {
        m_list.clear();
        m_nodes.clear();
    }

    POSITION GetHeadPosition() const { return m_list.empty() ? nullptr : PositionOf(m_list.begin()); }
    POSITION GetTailPosition() const { return m_list.empty() ? nullptr : PositionOf(std::prev(m_list.end())); }
    // Return the element at rPosition and move rPosition on (null after
    // the last one).
    TYPE& GetNext(POSITION& rPosition)
    {
        auto it = IteratorOf(rPosition);
        auto next = std::next(it);
        // The position has already moved on when the element is returned, so a loop that saved the
        // old position may pass it to RemoveAt and carry on. A null position on entry aborts in
        // IteratorOf.
        rPosition = next == m_list.end() ? nullptr : PositionOf(next);
        return it->value;
    }
    const TYPE& GetNext(POSITION& rPosition) const { return const_cast<CList*>(this)->GetNext(rPosition); }
    TYPE& GetPrev(POSITION& rPosition)
    {
        auto it = IteratorOf(rPosition);
        rPosition = it == m_list.begin() ? nullptr : PositionOf(std::prev(it));
        return it->value;
    }
    TYPE& GetAt(POSITION position) { return IteratorOf(position)->value; }
    const TYPE& GetAt(POSITION position) const { return const_cast<CList*>(this)->IteratorOf(position)->value; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { IteratorOf(pos)->value = newElement; }
    void RemoveAt(POSITION position) { Erase(IteratorOf(position)); }
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        // A null position means the head here and the tail in InsertAfter, so both also work on an
        // empty list.
        return Insert(position ? IteratorOf(position) : m_list.begin(), newElement);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        return Insert(position ? std::next(IteratorOf(position)) : m_list.end(), newElement);
    }
    // The first element equal to searchValue after startAfter (or from the
    // head); null when none.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // Starting one past startAfter lets a caller pass the last hit back in to find the next
        // equal element. In a CStringList the comparison is between texts, not pointers.
        auto it = startAfter ? std::next(const_cast<CList*>(this)->IteratorOf(startAfter)) : m_list.begin();
        for (; it != m_list.end(); ++it) {
            if (it->value == searchValue)
                return PositionOf(it);
        }
        return nullptr;
    }
    POSITION FindIndex(int nIndex) const
    {
        // An index out of range gives null here rather than ending the program. A valid one is
        // reached by stepping from the head, so the cost grows with nIndex.
        if (nIndex < 0 || nIndex >= GetCount())
            return nullptr;
        return PositionOf(std::next(m_list.begin(), nIndex));
    }

private:
    // Each node carries its own position token so positions stay valid
    // while other elements come and go, as the documented lists promise.
    struct Node : __POSITION {
        TYPE value;
        explicit Node(ARG_TYPE v) : value(v) {}
    };
    using Iterator = typename std::list<Node>::iterator;
    using ConstIterator = typename std::list<Node>::const_iterator;

    POSITION Insert(Iterator where, ARG_TYPE value)
    {
        auto it = m_list.emplace(where, value);
        // The node's address can serve as the key because std::list never moves its nodes.
        m_nodes[static_cast<__POSITION*>(&*it)] = it;
        return &*it;
    }
    void Erase(Iterator it)
    {
        // The index entry goes first: its key is the address of a node that must still exist when
        // it is taken.
        m_nodes.erase(static_cast<__POSITION*>(&*it));
        m_list.erase(it);
    }
    static POSITION PositionOf(ConstIterator it) { return const_cast<Node*>(&*it); }
    Iterator IteratorOf(POSITION position)
    {
        // The position is only compared as a key, never dereferenced, so a null or unknown one is
        // caught before any node is touched.
        auto found = m_nodes.find(position);
        if (found == m_nodes.end())
            std::abort();
        return found->second;
    }

    std::list<Node> m_list;
    std::map<__POSITION*, Iterator> m_nodes;
};

class CStringList : public CList<CString, const char*> {};
class CPtrList : public CList<void*, void*> {};

// An ordered std::map, so KEY needs operator<. Arguments are converted to KEY before each search,
// which makes string maps compare texts even though callers pass pointers.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    CMap() = default;

    int GetCount() const { return static_cast<int>(m_map.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_map.empty(); }
    // TRUE and the value when the key is present.
    bool Lookup(ARG_KEY key, VALUE& rValue) const
    {
        auto it = m_map.find(KEY(key));
        if (it == m_map.end())
            return false;
        // Written only on success; a failed lookup leaves the caller's variable as it was.
        rValue = it->second;
        return true;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { m_map[KEY(key)] = newValue; }
    // Inserts a default value when the key is missing, so reading through it can grow the map.
    // Lookup tests for a key without that effect.
    VALUE& operator[](ARG_KEY key) { return m_map[KEY(key)]; }
    bool RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) != 0; }
    void RemoveAll() { m_map.clear(); }

    POSITION GetStartPosition() const { return m_map.empty() ? nullptr : Encode(0); }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        // A position is just an index in key order, so the map must keep its keys during a walk:
        // removing an earlier one shifts the rest. Each call steps from the beginning. With 3
        // entries the positions run 1, 2, 3, then null.
        size_t index = Decode(rNextPosition);
        auto it = std::next(m_map.begin(), static_cast<std::ptrdiff_t>(index));
        rKey = it->first;
        rValue = it->second;
        rNextPosition = index + 1 < m_map.size() ? Encode(index + 1) : nullptr;
    }

private:
    // Positions count from one so that null stays "past the end".
    static POSITION Encode(size_t index) { return reinterpret_cast<POSITION>(index + 1); }
    size_t Decode(POSITION position) const
    {
        // For null the subtraction wraps round, but the test below rejects it before the index is
        // used.
        size_t index = reinterpret_cast<size_t>(position) - 1;
        if (!position || index >= m_map.size())
            std::abort();
        return index;
    }
    std::map<KEY, VALUE> m_map;
};

class CMapStringToString : public CMap<CString, const char*, CString, const char*> {};
class CMapStringToPtr : public CMap<CString, const char*, void*, void*> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
