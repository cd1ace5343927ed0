#pragma once
// A raw HTTP client for tests of our own services on 127.0.0.1: it sends bytes exactly as given, from any
// loopback source address (127.0.0.2 is another peer to the service), and takes whatever comes back.

#include <string>

namespace test {

// A socket connected from the source address to the port of 127.0.0.1, or -1.
int connectFrom(int port, const std::string& from);

// Sends the bytes on a new connection and answers what comes back until one whole reply (its head and the
// body its Content-Length gives) has come, the service closes or the wait ends ("" when nothing came).
std::string rawExchange(int port, const std::string& bytes, const std::string& from = "127.0.0.1",
                        int waitMilliseconds = 5000);

// The next reply on a connection, read as rawExchange does; bytes that came after it stay in pending for
// the next call.
std::string readReply(int fd, std::string& pending, int waitMilliseconds = 5000);

// True when the service closes the connection within the wait, with no more bytes.
bool closedWithin(int fd, int waitMilliseconds);

// The status of an HTTP/1.1 reply, 0 when it is none; the reply's body after its head.
int httpStatus(const std::string& reply);
std::string httpBody(const std::string& reply);

} // namespace test
