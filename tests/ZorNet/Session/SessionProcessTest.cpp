// Two session members in two processes on 127.0.0.1: a host and a peer that joins its endpoint
// learn both members, exchange packets in order, and the peer outlives a host killed outright.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// The probe program in a child process, its standard output read line by line.
class ProbeProcess
{
public:
    // Starts the probe with the write end of a pipe as its standard output. If the pipe can't be
    // made, both m_pid and m_fd stay -1: Kill then does nothing, and WaitFor waits out its time
    // because poll ignores a negative descriptor.
    explicit ProbeProcess(const std::vector<std::string>& arguments)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            // Once standard output is a copy of the write end, both original descriptors are
            // closed, so the pipe ends exactly when the probe's output does.
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
            std::vector<char*> argv{const_cast<char*>(VORLUND_SESSION_PROBE)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(VORLUND_SESSION_PROBE, argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and the buffered output
            // that the child copied from the test process; the parent just sees the output end.
            _exit(127);
        }
        // The parent must give up its own write end, or read would never report the end of the
        // output after the child is gone.
        close(pipeFds[1]);
        m_fd = pipeFds[0];
    }
    ~ProbeProcess()
    {
        Kill(SIGKILL);
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would kill the same process and close the same descriptor a second time.
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    // Waits until the child is really gone, so the signal has to be one that ends it. Clearing
    // m_pid makes the destructor's later call do nothing instead of signalling a number the system
    // may have given to another process. The pipe stays open, so output already written can still
    // be read.
    void Kill(int signal)
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, signal);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    // Reads until the lines satisfy the condition or the time (ms) runs out.
    bool WaitFor(const std::function<bool(const Lines&)>& done, int timeoutMs = 10000)
    {
        // The end is fixed once, so a probe that keeps printing can't stretch the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done(m_lines))
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count();
            pollfd entry{m_fd, POLLIN, 0};
            if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0)
                return done(m_lines);
            char bytes[512];
            const ssize_t count = read(m_fd, bytes, sizeof(bytes));
            if (count <= 0)
                return done(m_lines);
            // A read may end in the middle of a line or hold several. "port 40" followed by
            // "01\ncrea" gives the line "port 4001" and leaves "crea" for the next read.
            m_partial.append(bytes, static_cast<size_t>(count));
            for (size_t at = m_partial.find('\n'); at != std::string::npos; at = m_partial.find('\n'))
            {
                m_lines.push_back(m_partial.substr(0, at));
                m_partial.erase(0, at + 1);
            }
        }
        return true;
    }
    // Compares whole lines and also finds one that an earlier wait has already read.
    bool WaitForLine(const std::string& line, int timeoutMs = 10000)
    {
        return WaitFor([&line](const Lines& lines)
                       { return std::count(lines.begin(), lines.end(), line) > 0; },
                       timeoutMs);
    }
    const Lines& GetLines() const { return m_lines; }
    // The port of the "port N" line.
    std::string Port() const
    {
        // rfind with position 0 is a prefix test. A probe that printed "failed" yields "".
        for (const std::string& line : m_lines)
            if (line.rfind("port ", 0) == 0)
                return line.substr(5);
        return "";
    }
    // The lines that start with the prefix, in order.
    Lines Starting(const std::string& prefix) const
    {
        Lines found;
        for (const std::string& line : m_lines)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_partial;
    Lines m_lines;
};

std::vector<std::string> HostArguments(const std::string& timeout, const std::string& send)
{
    // Port 0 avoids clashes with ports in use, and a beat every 100 ms stays well below even the
    // 1000 ms time-out used here.
    return {"--role", "host", "--port", "0", "--timeout", timeout, "--send", send, "--beat", "100"};
}
} // namespace

TEST(SessionProcesses, HostAndJoinerExchangePacketsInOrder)
{
    ProbeProcess host(HostArguments("60000", "20"));
    // The first line is either the port or "failed", so the next check tells the two apart.
    ASSERT_TRUE(host.WaitFor([](const Lines& lines) { return !lines.empty(); }));
    ASSERT_NE(host.Port(), "") << host.GetLines()[0];
    ProbeProcess peer({"--role", "join", "--port", "0", "--host-port", host.Port(), "--send", "1"});
    ASSERT_TRUE(peer.WaitFor(
        [](const Lines& lines)
        {
            return std::count(lines.begin(), lines.end(), "data 1 host-19") == 1 &&
                   std::count(lines.begin(), lines.end(), "data 2 peer-0") == 1;
        }));
    const Lines created = {"created 1 Player host", "created 2 Player"};
    EXPECT_EQ(peer.Starting("created"), created);
    EXPECT_EQ(peer.Starting("response"), Lines{"response 0"});
    ASSERT_TRUE(host.WaitForLine("data 2 peer-0"));
    EXPECT_EQ(host.Starting("created"), created);
    Lines expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back("data 1 host-" + std::to_string(i));
    expected.push_back("data 2 peer-0");
    Lines received = peer.Starting("data");
    // The peer's own packet comes back once, between the host's in any place.
    EXPECT_EQ(std::count(received.begin(), received.end(), "data 2 peer-0"), 1);
    // Where the peer's own packet lands depends on timing, so it is taken out before the order is
    // compared.
    received.erase(std::remove(received.begin(), received.end(), "data 2 peer-0"), received.end());
    expected.pop_back();
    EXPECT_EQ(received, expected) << "the host's packets in the order sent";
}

TEST(SessionProcesses, KilledHostEndsThePeersSession)
{
    ProbeProcess host(HostArguments("1000", "0"));
    ASSERT_TRUE(host.WaitFor([](const Lines& lines) { return !lines.empty(); }));
    ASSERT_NE(host.Port(), "");
    ProbeProcess peer({"--role", "join", "--port", "0", "--host-port", host.Port(), "--timeout", "1000"});
    // The peer must have joined before the host dies, or the test would see a failed join instead
    // of a lost session.
    ASSERT_TRUE(peer.WaitForLine("response 0"));
    // SIGKILL leaves the host no chance to say goodbye, so the peer has to notice the silence
    // through its own time-out.
    host.Kill(SIGKILL);
    // "rejoin" is the last line the probe prints for an end, so the lines checked below have all
    // been read by then.
    ASSERT_TRUE(peer.WaitFor([](const Lines& lines)
                             { return !lines.empty() && lines.back().rfind("rejoin", 0) == 0; }));
    EXPECT_EQ(peer.Starting("end"), Lines{"end 2"});
    EXPECT_EQ(peer.Starting("destroyed"), (Lines{"destroyed 1", "destroyed 2"}));
    EXPECT_EQ(peer.Starting("offline"), Lines{"offline"});
    EXPECT_EQ(peer.Starting("rejoin"), Lines{"rejoin 1"});
}
