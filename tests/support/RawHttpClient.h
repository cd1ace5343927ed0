#pragma once
// A raw HTTP client for tests of our own services on 127.0.0.1: it sends bytes exactly as given, from any
// loopback source address (127.0.0.2 is another peer to the service), and takes whatever comes back.

#include <string>

namespace test {

// A socket connected from the source address to the port of 127.0.0.1, or -1.
int connectFrom(int port, const std::string& from);

// Sends the bytes and answers everything that comes back until the service closes or the wait ends ("" when
// nothing came).
std::string rawExchange(int port, const std::string& bytes, const std::string& from = "127.0.0.1",
                        int waitMilliseconds = 5000);

// The status of an HTTP/1.1 reply, 0 when it is none; the reply's body after its head.
int httpStatus(const std::string& reply);
std::string httpBody(const std::string& reply);

} // namespace test
