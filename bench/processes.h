// What the benchmarks that start whole programs share: where those programs are, and the
// environment they start in.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

extern char **environ;

namespace benchprocesses {

// The folder of the running benchmark, where the programs it starts are built.
inline std::string programDirectory()
{
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return ".";
    std::string self(path.data(), size_t(length));
    return self.substr(0, self.rfind('/'));
}

// This process's environment with QT_QPA_PLATFORM set to `platform`, as posix_spawn
// takes it; get() stays valid as long as the object does.
class Environment {
public:
    explicit Environment(const char *platform)
    {
        for (char **entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
                m_entries.emplace_back(*entry);
        m_entries.push_back(std::string("QT_QPA_PLATFORM=") + platform);
        for (std::string &entry : m_entries)
            m_pointers.push_back(entry.data());
        m_pointers.push_back(nullptr);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    char **get() { return m_pointers.data(); }

private:
    std::vector<std::string> m_entries;
    std::vector<char *> m_pointers;
};

} // namespace benchprocesses
