// When a condition first held, watched from a thread of its own: the moment
// is known even while the test's thread is held up inside one message (a
// window that takes long to hide on a display without a window manager).
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

class CConditionWatch {
public:
    // condition is tried every few milliseconds on the watching thread: it
    // must be safe to call from there.
    explicit CConditionWatch(std::function<bool()> condition)
        : m_condition(std::move(condition)), m_thread([this]() { Watch(); })
    {
    }
    ~CConditionWatch()
    {
        m_done = true;
        m_thread.join();
    }
    CConditionWatch(const CConditionWatch&) = delete;
    CConditionWatch& operator=(const CConditionWatch&) = delete;

    // The tick count at which the condition was first seen to hold; 0 before.
    DWORD Seen() const { return m_seen.load(); }

private:
    void Watch()
    {
        while (!m_done) {
            if (m_condition()) {
                const DWORD now = ::GetTickCount();
                m_seen = now ? now : 1;
                return;
            }
            ::Sleep(2);
        }
    }

    std::function<bool()> m_condition;
    std::atomic<bool> m_done{false};
    std::atomic<DWORD> m_seen{0};
    std::thread m_thread;
};
