#pragma once
// A user data folder of the test's own for as long as it lives, so the settings store the ads
// manager reads never touches a real profile and no test sees another's answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/paths.h"
#include "tests/support/temp_dir.h"

namespace testing_ads {

class TempUserData {
public:
    TempUserData()
        : dir_(std::filesystem::temp_directory_path() /
               ("brawlora-ads-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(dir_);
        engine::Paths::SetUserDataDir(dir_.string());
    }
    ~TempUserData() { brawlora_testing::RemoveUserData(dir_.string()); }
    TempUserData(const TempUserData&) = delete;
    TempUserData& operator=(const TempUserData&) = delete;

private:
    std::filesystem::path dir_;
};

} // namespace testing_ads
