/*
 * Sets or clears one environment variable and puts back its earlier value, or its absence, when
 * the object is destroyed. The private constructor records the old value and whether the variable
 * was set before any change is made, and the two public ways in then set or unset it. Moving hands
 * the duty to restore to the new object, so only one object restores.
 */
#pragma once
// Sets (or clears) an environment variable for one test and puts the old value back after.
#include <QByteArray>
#include <QtGlobal>

namespace hal::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : ScopedEnv(name) { qputenv(m_name, value); }
    // Returned by value; the move constructor clears the local's ownership, so its destructor does
    // not restore the value straight away.
    static ScopedEnv cleared(const char* name)
    {
        ScopedEnv env(name);
        qunsetenv(name);
        return env;
    }
    ScopedEnv(ScopedEnv&& other) noexcept
        : m_name(other.m_name), m_old(other.m_old), m_wasSet(other.m_wasSet), m_owner(other.m_owner)
    {
        other.m_owner = false;
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ScopedEnv& operator=(ScopedEnv&&) = delete;
    ~ScopedEnv()
    {
        if (!m_owner)
            return;
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    explicit ScopedEnv(const char* name)
        : m_name(name), m_old(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
    }
    // Only the pointer is kept, so the name string must outlive the object.
    const char* m_name;
    QByteArray m_old;
    // Kept apart from m_old because an unset variable and one set to an empty value both read back
    // as an empty QByteArray.
    bool m_wasSet;
    bool m_owner = true;
};

}  // namespace hal::test
