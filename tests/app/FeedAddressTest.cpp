#include "update/FeedAddress.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(FeedAddress, AcceptsHttpsAndPlainHttpOnlyOnThisComputer) {
    for (const char* text :
         {"https://updates.pellam.org/appcast.xml", "HTTPS://Example.COM/feed",
          "https://example.com:8443/a?b=c", "http://127.0.0.1:8080/appcast.xml", "http://127.9.9.9/f",
          "http://[::1]:9/f", "http://localhost/f", "http://LOCALHOST/f", "  https://example.com/padded  "}) {
        EXPECT_TRUE(FeedAddress::accepted(text)) << text;
    }
    for (const char* text : {"http://example.com/appcast.xml", "http://127.0.0.1.example.com/f",
                             "http://localhost.example.com/f", "http://10.0.0.1/f", "http://[::2]/f",
                             "ftp://example.com/f", "file:///etc/passwd", "https:///no-host",
                             "//example.com/f", "example.com/f", "", "javascript:alert(1)"}) {
        EXPECT_FALSE(FeedAddress::accepted(text)) << text;
    }
}

TEST(FeedAddress, RedirectsNeverLeaveHttpsNorThisComputerOverHttp) {
    const QUrl secure("https://updates.example.com/a");
    const QUrl local("http://127.0.0.1:9/a");
    EXPECT_TRUE(FeedAddress::mayRedirect(secure, QUrl("https://mirror.example.net/b")));
    EXPECT_TRUE(FeedAddress::mayRedirect(local, QUrl("http://localhost:9/b")));
    EXPECT_TRUE(FeedAddress::mayRedirect(local, secure));
    EXPECT_FALSE(FeedAddress::mayRedirect(secure, local));
    EXPECT_FALSE(FeedAddress::mayRedirect(secure, QUrl("http://updates.example.com/a")));
    EXPECT_FALSE(FeedAddress::mayRedirect(local, QUrl("http://example.com/b")));
    EXPECT_FALSE(FeedAddress::mayRedirect(local, QUrl("file:///etc/passwd")));
}

} // namespace
} // namespace pellam
