/*
 * Forks a child that takes a write lease and reports the outcome over a pipe, which the
 * constructor waits for.
 */
#include "LeaseHolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace {

int g_leased = -1;

void breakLease(int)
{
    ::fcntl(g_leased, F_SETLEASE, F_UNLCK);
}

} // namespace

LeaseHolder::LeaseHolder(const std::string& path)
{
    int taken[2];
    if (::pipe(taken) != 0)
        return;
    m_child = ::fork();
    if (m_child == 0) {
        ::close(taken[0]);
        struct sigaction onBreak {};
        // Set before the lease is taken: the kernel announces a break with SIGIO, whose default
        // action would end the child.
        onBreak.sa_handler = &breakLease;
        ::sigaction(SIGIO, &onBreak, nullptr);
        g_leased = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const char held = g_leased >= 0 && ::fcntl(g_leased, F_SETLEASE, F_WRLCK) == 0 ? 1 : 0;
        (void)!::write(taken[1], &held, 1);
        // pause returns after each handled signal, so the loop keeps the child alive until it is
        // killed.
        for (;;)
            ::pause();
    }
    ::close(taken[1]);
    char held = 0;
    m_held = m_child > 0 && ::read(taken[0], &held, 1) == 1 && held == 1;
    ::close(taken[0]);
}

LeaseHolder::~LeaseHolder()
{
    if (m_child <= 0)
        return;
    ::kill(m_child, SIGKILL);
    ::waitpid(m_child, nullptr, 0);
}

} // namespace test
