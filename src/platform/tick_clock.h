// SPDX-License-Identifier: GPL-3.0-or-later
// The millisecond tick counter. Everything that measures time asks a clock, so tests can drive
// time forward instead of sleeping.
#pragma once

#include <atomic>
#include <cstdint>

class ITickClock {
public:
    virtual ~ITickClock() = default;

    // Milliseconds since an arbitrary start, as a 32-bit count that wraps after about 49.7
    // days. Compare two readings only by their unsigned difference (now - then).
    virtual std::uint32_t GetTickCount() const = 0;
};

// The real clock: a monotonic count, unaffected by changes of the wall-clock time.
class CSystemTickClock final : public ITickClock {
public:
    std::uint32_t GetTickCount() const override;
};

// A clock that stands still until told to move. Safe to read and move from any thread.
class CFakeTickClock final : public ITickClock {
public:
    explicit CFakeTickClock(std::uint32_t start = 0) : m_dwNow(start) {}

    std::uint32_t GetTickCount() const override { return m_dwNow.load(); }

    // Moves the clock forward by `ms`; the count wraps like the real one.
    void Advance(std::uint32_t ms) { m_dwNow.fetch_add(ms); }
    void Set(std::uint32_t now) { m_dwNow.store(now); }

private:
    std::atomic<std::uint32_t> m_dwNow;
};

// The process's real clock, for code that has no clock handed to it.
ITickClock& SystemTickClock();
