// The tree the path, listing and watch cases open in, and what they read back through the layer.
#pragma once

#include "platform/files/files.h"
#include "platform/files/path_resolve.h"

#include "tests/fixtures/files/temp_tree.h"

#include <chrono>
#include <string>
#include <thread>

namespace plat_test {

// Reads what a descriptor holds from its position on (at most 256 bytes), then closes it.
inline std::string ReadAndClose(int fd) {
    char buffer[256];
    const uint32_t n = plat::ReadFile(fd, buffer, sizeof(buffer));
    plat::CloseFile(fd);
    return std::string(buffer, n);
}

// What a descriptor holds, "-" for -1.
inline std::string Opened(int fd) {
    return fd < 0 ? std::string("-") : ReadAndClose(fd);
}

// The layer trusts a folder's listing only once the folder's change time lies clearly (50 ms)
// before the listing was read; waiting this long after the last change lets the next read be one
// that later opens answer from.
inline void WaitTillFoldersSettle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

// Puts the layer back to taking the file systems it lists for what they are, and to watching
// folders' paths.
struct ListedBackOn {
    ~ListedBackOn() {
        plat::detail::UseListedFileSystems(true);
        plat::detail::UsePathWatches(true);
    }
};

class PathsTest : public TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        // Every file holds its own relative path, so an open shows which file it reached.
        MakeDir("Common/data");
        MakeDir("a/b");
        for (const char* file : {"Common/data/foo.png", "a/c.txt", "Foo.txt", "foo.txt", "settings.cfg"}) {
            MakeFile(file, file);
        }
    }
};

} // namespace plat_test
