// Request heads that another HTTP reader (a proxy in front) could read otherwise than the service does are
// refused with 400 and the connection closed, so that a body never passes for a second request; a head
// whose lines end in a bare LF is refused as soon as one is seen. A target in absolute form is taken when it
// names the Host.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ScoreServiceSupport.h"

namespace {

struct HeadCase {
    const char* name;
    std::string head;
    int status;
};

const std::string kLine = "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\n";

void sendAll(int fd, const std::string& bytes)
{
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// Each head is followed by a request of its own, as a body smuggled past a proxy would be: a refused head
// must leave it unanswered, and an accepted one that announced no body must answer it too.
TEST(RequestHead, AHeadAnotherReaderCouldTakeOtherwiseIsRefusedAndClosed)
{
    const std::string smuggled = test::fetchLine("R");
    const std::string length = std::to_string(smuggled.size());
    const std::vector<HeadCase> cases{
        {"a blank before the colon", kLine + "Host: x\r\nContent-Length : " + length + "\r\n\r\n", 400},
        {"a tab before the colon", kLine + "Host\t: x\r\n\r\n", 400},
        {"a bare LF inside a header line", kLine + "Host: x\r\nX-A: 1\nContent-Length: " + length + "\r\n\r\n", 400},
        {"a bare CR inside a header line", kLine + "Host: x\r\nX-A: 1\rContent-Length: " + length + "\r\n\r\n", 400},
        {"two Host lines", kLine + "Host: x\r\nHost: y\r\n\r\n", 400},
        {"a NUL in a field", kLine + "Host: x\r\nX-A: a" + std::string(1, '\0') + "b\r\n\r\n", 400},
        {"a NUL in the request line", "GET /globalhs.jsp?game=WZLD&mode=S" + std::string(1, '\0') +
                                          " HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"a folded line", kLine + "Host: x\r\nX-A: 1\r\n Content-Length: " + length + "\r\n\r\n", 400},
        {"a line without a colon", kLine + "Host: x\r\nContent-Length " + length + "\r\n\r\n", 400},
        {"two Content-Length lines", kLine + "Host: x\r\nContent-Length: 0\r\nContent-Length: " + length + "\r\n\r\n",
         400},
        {"a Content-Length that is no number", kLine + "Host: x\r\nContent-Length: +" + length + "\r\n\r\n", 400},
        {"a plain head", kLine + "Host: x\r\n\r\n", 200},
        {"the game's own head", kLine + "Host: 127.0.0.1:8642\r\nAccept: */*\r\n\r\n", 200},
        {"a name in capitals and no blank after the colon", kLine + "HOST:x\r\n\r\n", 200},
        {"a tab and bytes past ASCII in a value", kLine + "Host: x\r\nUser-Agent: a\tb \xE9\r\n\r\n", 200},
        {"HTTP/1.1 without Host", kLine + "Accept: */*\r\n\r\n", 400},
        {"HTTP/1.0 without Host", "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
         200},
        {"an absolute-form target naming the Host",
         "GET http://x/globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"an absolute-form target with the default port",
         "GET HTTP://X:80/globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"an absolute-form target naming the Host with its port",
         "GET https://x:8642/globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x:8642\r\n\r\n", 200},
        {"an absolute-form target in HTTP/1.0 without Host",
         "GET http://x/globalhs.jsp?game=WZLD&mode=S HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200},
        {"an absolute-form target naming another host",
         "GET http://y/globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"an absolute-form target naming another port",
         "GET http://x:81/globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"an absolute-form target with user information",
         "GET http://u@x/globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"an absolute-form target of another scheme",
         "GET ftp://x/globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 400},
    };
    test::TempFolder folder;
    test::RunningService running(test::testConfig(folder));
    ASSERT_TRUE(running.started()) << running.error();
    for (const HeadCase& c : cases) {
        const int fd = test::connectFrom(running.port(), "127.0.0.1");
        ASSERT_GE(fd, 0);
        sendAll(fd, c.head + smuggled);
        std::string pending;
        const std::string reply = test::readReply(fd, pending, 3000);
        EXPECT_EQ(test::httpStatus(reply), c.status) << c.name << "\n" << reply.substr(0, 200);
        if (c.status == 200) {
            EXPECT_EQ(test::httpStatus(test::readReply(fd, pending, 3000)), 200) << c.name;
        } else {
            EXPECT_NE(reply.find("\r\nConnection: close\r\n"), std::string::npos) << c.name;
            EXPECT_TRUE(test::closedWithin(fd, 2000)) << c.name << ": the bytes after the head were answered";
        }
        ::close(fd);
    }
}

// The service waits up to its request time for a head; one whose first line ends in a bare LF is refused
// when that line comes, complete or not.
TEST(RequestHead, ARequestWithBareLineFeedsIsRefusedAtOnce)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.requestTimeoutMilliseconds = 60000;
    test::RunningService running(config);
    ASSERT_TRUE(running.started()) << running.error();
    for (const std::string& bytes : {std::string("GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\nHost: x\n\n"),
                                     std::string("GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\n")}) {
        const int fd = test::connectFrom(running.port(), "127.0.0.1");
        ASSERT_GE(fd, 0);
        sendAll(fd, bytes);
        std::string pending;
        const std::string reply = test::readReply(fd, pending, 3000);
        EXPECT_EQ(test::httpStatus(reply), 400) << bytes << reply;
        EXPECT_TRUE(test::closedWithin(fd, 2000)) << bytes;
        ::close(fd);
    }
}

} // namespace
