// The per-thread maps from Win32 handles to framework objects.
//
// Behaves as the framework's documented handle maps: a permanent entry is
// made by Attach and removed by Detach; FromHandle of a handle with no
// permanent object makes a temporary one, which lives until the thread's
// next idle time (CWinThread::OnIdle) and must not be kept by the caller.
#pragma once

#include <unordered_map>

template <class T, class H>
class CHandleMap {
public:
    ~CHandleMap() { DeleteTemp(); }

    T* LookupPermanent(H h) const
    {
        auto it = m_permanent.find(h);
        return it == m_permanent.end() ? nullptr : it->second;
    }
    T* LookupTemporary(H h) const
    {
        auto it = m_temporary.find(h);
        return it == m_temporary.end() ? nullptr : it->second;
    }
    void SetPermanent(H h, T* object) { m_permanent[h] = object; }
    void RemoveHandle(H h) { m_permanent.erase(h); }

    // The permanent object, else a temporary one made on demand.
    T* FromHandle(H h)
    {
        if (!h)
            return nullptr;
        if (T* object = LookupPermanent(h))
            return object;
        if (T* object = LookupTemporary(h))
            return object;
        T* object = new T;
        object->AttachTemporary(h);
        m_temporary[h] = object;
        return object;
    }

    // Frees every temporary object without touching its handle.
    void DeleteTemp()
    {
        auto temporary = std::move(m_temporary);
        m_temporary.clear();
        for (auto& entry : temporary) {
            entry.second->DetachTemporary();
            delete entry.second;
        }
    }

    template <class F>
    void ForEachPermanent(F f) const
    {
        for (const auto& entry : m_permanent)
            f(entry.first, entry.second);
    }

private:
    std::unordered_map<H, T*> m_permanent;
    std::unordered_map<H, T*> m_temporary;
};
