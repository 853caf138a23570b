#pragma once
// The engine's commands to rv-watchdog, one per line on its standard input:
//   client <pid>   the local client to end should the app die (replaces the previous one)
//   done           the app disconnected cleanly
// Read byte by byte, so any input (cut anywhere, overlong, binary) ends as a command or as
// a line that is ignored, never as anything else.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace watchdog {

inline constexpr std::size_t kMaxLine = 64;

struct Command
{
    enum class Kind { done, client, badClient, unknown, overlong };
    Kind kind;
    pid_t pid = 0; // client only
};

// A pid as the engine writes it: decimal digits, above 1 (never init, never a group).
inline std::optional<pid_t> parsePid(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value <= 1)
        return std::nullopt;
    return pid_t(value);
}

class CommandReader
{
public:
    // The command a line end completes; none in the middle of a line.
    std::optional<Command> push(char byte)
    {
        if (byte != '\n') {
            m_overlong = m_overlong || m_line.size() >= kMaxLine;
            if (!m_overlong)
                m_line.push_back(byte);
            return std::nullopt;
        }
        const Command command = read();
        m_line.clear();
        m_overlong = false;
        return command;
    }

private:
    Command read() const
    {
        const std::string_view line(m_line);
        if (m_overlong)
            return {Command::Kind::overlong};
        if (line == "done")
            return {Command::Kind::done};
        if (!line.starts_with("client "))
            return {Command::Kind::unknown};
        if (const auto pid = parsePid(line.substr(7)))
            return {Command::Kind::client, *pid};
        return {Command::Kind::badClient};
    }

    std::string m_line;
    bool m_overlong = false;
};

} // namespace watchdog
