// CTime, CTimeSpan and COleDateTime: the framework's date and time values.
//
// CTime behaves as the documented class: seconds since 1970 (64-bit), read
// and made in local time; Format takes strftime codes. COleDateTime holds
// an OLE DATE (days since 30 December 1899, the fraction the time of day);
// a value that cannot be made or parsed has the status invalid.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ctime>

#include "framework/CString.h"

class CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(int64_t seconds) : m_span(seconds) {}
    int64_t GetTotalSeconds() const { return m_span; }

private:
    int64_t m_span = 0;
};

class CTime {
public:
    CTime() = default;
    explicit CTime(int64_t time) : m_time(time) {}
    // Local date and time; an impossible date gives time -1.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    explicit CTime(const FILETIME& fileTime);
    explicit CTime(const SYSTEMTIME& st);

    static CTime GetCurrentTime() { return CTime(static_cast<int64_t>(std::time(nullptr))); }
    int64_t GetTime() const { return m_time; }
    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetDay() const { return Local().tm_mday; }
    int GetHour() const { return Local().tm_hour; }
    int GetMinute() const { return Local().tm_min; }
    int GetSecond() const { return Local().tm_sec; }
    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const { return Local().tm_wday + 1; }
    CString Format(const char* format) const;
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;

    CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    bool operator==(CTime t) const { return m_time == t.m_time; }
    bool operator!=(CTime t) const { return m_time != t.m_time; }
    bool operator<(CTime t) const { return m_time < t.m_time; }
    bool operator>(CTime t) const { return m_time > t.m_time; }
    bool operator<=(CTime t) const { return m_time <= t.m_time; }
    bool operator>=(CTime t) const { return m_time >= t.m_time; }

private:
    std::tm Local() const;
    int64_t m_time = 0;
};

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(DATE date) : m_dt(date) {}
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) { SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec); }
    explicit COleDateTime(const SYSTEMTIME& st);
    explicit COleDateTime(const CTime& time);

    static COleDateTime GetCurrentTime();
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    // Returns 0 on success, 1 (and status invalid) for an impossible date.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    // Reads a date and/or time as the system writes them for the user's
    // locale (VarDateFromStr); FALSE and status invalid when it cannot.
    bool ParseDateTime(const char* text, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);
    bool GetAsSystemTime(SYSTEMTIME& st) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;
    // strftime codes; empty for an invalid value.
    CString Format(const char* format) const;
    operator DATE() const { return m_dt; }

    bool operator<(const COleDateTime& o) const { return m_dt < o.m_dt; }
    bool operator>(const COleDateTime& o) const { return m_dt > o.m_dt; }
    bool operator==(const COleDateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};
