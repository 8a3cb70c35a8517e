// A fresh directory under the system's temp dir, removed with everything in it at the end of the
// scope; tests run in parallel, so no two share one. Optionally made the working directory for
// the scope, for the loaders that take paths relative to it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct ScratchDir {
    std::filesystem::path path;
    std::filesystem::path previous;

    explicit ScratchDir(bool enter = false) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "demo-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path = pattern;
        if (enter) {
            previous = std::filesystem::current_path();
            std::filesystem::current_path(path);
        }
    }
    ~ScratchDir() {
        if (!previous.empty()) std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    // Writes bytes to path/name, making the folders on the way.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path file = path / name;
        std::filesystem::create_directories(file.parent_path());
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr) << file;
        if (!bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size()) << file;
        }
        std::fclose(out);
    }
};
