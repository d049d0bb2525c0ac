// Test helper: runs a piece of a test in a child process (a fork of the test), so that the child
// may be killed, limited or stripped of rights without the test itself being touched.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace TestSupport
{
// The wait status of a child that ran body and ended with its result as the exit code; -1 when
// no child could be made. The child ends at once, running no destructor and no exit handler.
inline int RunInChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(body());
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}
} // namespace TestSupport
