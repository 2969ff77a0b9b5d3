/*
 * Claims the single-instance name for the temporary root, then acts as a second start by writing
 * bytes to the socket behind that name and polling. This checks that only an exact request line
 * raises. Teardown releases the claim, so each test can claim First again.
 */
#include "platform/win/single_instance.h"

#include "tests/fixtures/files/temp_tree.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

class SingleInstance : public plat_test::TempTree {
protected:
    void TearDown() override {
        plat::ReleaseSingleInstance();
        TempTree::TearDown();
    }
    // Connects to the name and sends the bytes, as a second start does (or a stranger might).
    void Send(const std::string& bytes) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = plat::SingleInstanceName(root_);
        // The path starts with a zero byte, which puts the name in the Linux abstract namespace.
        // The address length counts that byte plus the name with no terminator, so it must match
        // exactly what the claimer bound.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address),
                          static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
                  0);
        // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE in the test.
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
};

TEST_F(SingleInstance, OnlyARaiseRequestRaises) {
    ASSERT_EQ(plat::ClaimSingleInstance(root_), plat::InstanceClaim::First);
    EXPECT_EQ(plat::SingleInstanceName(root_).size(), 17u + 16u);
    // Each write is polled twice so nothing is left for a later poll to pick up. None of these
    // counts: a bare raise without a newline, two raises in one write, and a raise followed by
    // trailing bytes.
    for (const char* junk : {"hello\n", "raise", "raise\nraise\n", "raise\nAAAAAAAAAAAAAAAAAAAAAAAA", ""}) {
        Send(junk);
        plat::PollSingleInstance();
        plat::PollSingleInstance();
    }
    EXPECT_EQ(plat::GetRaiseRequestCount(), 0u);
    Send("raise\n");
    plat::PollSingleInstance();
    EXPECT_EQ(plat::GetRaiseRequestCount(), 1u);
    // Releasing frees the name, so the next claim answers First again.
    plat::ReleaseSingleInstance();
    EXPECT_EQ(plat::ClaimSingleInstance(root_), plat::InstanceClaim::First)
        << "released names can be claimed again";
}

} // namespace
